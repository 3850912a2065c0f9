// The whole load of each 32-bit kind through the class, beside the time of
// UnpackChannels alone on the same payloads: what the container walk, the
// mask search and the superclass copy add.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/pictures.h"
#include "codecs/channels.h"
#include "standin/codec.h"
#include "standin/platform.h"
#include "standin/program.h"

namespace {

struct Kind {
    const char *type, *mask;
    int side;
};
const Kind Kinds[] = {{"is32", "s8mk", 16}, {"il32", "l8mk", 32}, {"ih32", "h8mk", 48}, {"it32", "t8mk", 128},
                      {"ic08", nullptr, 256}, {"ic09", nullptr, 512}};

std::string WriteFile(const std::filesystem::path &dir, const std::string &name, const icns::Bytes &bytes)
{
    const std::string path = (dir / name).string();
    FILE *out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

double MicrosecondsSince(std::chrono::steady_clock::time_point start, int64_t count)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / double(count);
}

void BM_LoadThroughClass(benchmark::State &state)
{
    const Kind &kind = Kinds[state.range(0)];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("emblem-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    std::vector<icns::Bytes> payloads;
    for (int i = 0; i < bench::Rotation; i++) {
        const icns::Bytes argb = bench::Draw(kind.side, bench::Style::Photo, unsigned(i));
        icns::Writer writer;
        writer.Element("ics#", icns::Bytes(64, 0));
        if (kind.mask) {
            payloads.push_back(icns::EncodeChannels(argb, kind.side == 128));
            writer.Element(kind.type, payloads.back()).Element(kind.mask, icns::Bytes(size_t(kind.side) * kind.side, 0x80));
        } else {
            writer.Element(kind.type, icns::EncodeJp2FromArgb(kind.side, kind.side, argb));
        }
        paths.push_back(WriteFile(dir, std::to_string(i) + ".icns", writer.Build()));
    }

    standin::Boot();
    {
        standin::ProgramInterfaces program;
        // Held open, so that each load is a load and not a library start.
        Library *library = program.IExec->OpenLibrary("datatypes/emblem.datatype", 52);
        size_t next = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            Object *o = program.IDataTypes->NewDTObject(paths[next++ % paths.size()].c_str(), PDTA_WhichPicture, 1, TAG_DONE);
            if (!o) {
                state.SkipWithError("the load failed");
                break;
            }
            program.IDataTypes->DisposeDTObject(o);
        }
        const double loadUs = MicrosecondsSince(start, int64_t(state.iterations()));
        state.counters["load_us"] = loadUs;
        if (kind.mask) {
            std::vector<UBYTE> pixels(size_t(kind.side) * kind.side * 4);
            const int rounds = 2000;
            const auto unpackStart = std::chrono::steady_clock::now();
            for (int r = 0; r < rounds; r++) {
                const icns::Bytes &payload = payloads[size_t(r) % payloads.size()];
                benchmark::DoNotOptimize(UnpackChannels(payload.data(), LONG(payload.size()), pixels.data(), kind.side * kind.side));
            }
            const double unpackUs = MicrosecondsSince(unpackStart, rounds);
            state.counters["unpack_us"] = unpackUs;
            state.counters["unpack_share"] = unpackUs / loadUs;
        }
        program.IExec->CloseLibrary(library);
    }
    standin::Shutdown();
    std::filesystem::remove_all(dir);
    state.SetLabel(kind.type);
}

BENCHMARK(BM_LoadThroughClass)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The modern kinds: PNG payloads through the platform's PNG datatype (the
// inner object, its decode and the read-back), and ARGB planes.
struct ModernKind {
    const char *type;
    int side;
    bool png;
};
const ModernKind ModernKinds[] = {{"ic04", 16, false}, {"ic05", 32, false}, {"ic11", 32, true},   {"ic12", 64, true},
                                  {"ic07", 128, true},  {"ic13", 256, true}, {"ic14", 512, true}, {"ic10", 1024, true}};

void BM_LoadModernKind(benchmark::State &state)
{
    const ModernKind &kind = ModernKinds[state.range(0)];
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("emblem-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> paths;
    size_t payloadBytes = 0;
    for (int i = 0; i < bench::Rotation; i++) {
        const icns::Bytes argb = bench::Draw(kind.side, bench::Style::Photo, unsigned(i));
        const icns::Bytes payload = kind.png ? icns::EncodePngFromArgb(kind.side, kind.side, argb) : icns::EncodeArgbPayload(argb);
        payloadBytes += payload.size();
        paths.push_back(WriteFile(dir, std::to_string(i) + "-modern.icns", icns::Writer().Element(kind.type, payload).Build()));
    }
    standin::Boot();
    {
        standin::ProgramInterfaces program;
        Library *library = program.IExec->OpenLibrary("datatypes/emblem.datatype", 52);
        size_t next = 0;
        for (auto _ : state) {
            Object *o = program.IDataTypes->NewDTObject(paths[next++ % paths.size()].c_str(), TAG_DONE);
            if (!o) {
                state.SkipWithError("the load failed");
                break;
            }
            program.IDataTypes->DisposeDTObject(o);
        }
        state.counters["pixels_per_s"] =
            benchmark::Counter(double(kind.side) * kind.side * double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["payload_bytes"] = double(payloadBytes) / bench::Rotation;
        program.IExec->CloseLibrary(library);
    }
    standin::Shutdown();
    std::filesystem::remove_all(dir);
    state.SetLabel(std::string(kind.type) + (kind.png ? " PNG" : " ARGB"));
}

BENCHMARK(BM_LoadModernKind)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
