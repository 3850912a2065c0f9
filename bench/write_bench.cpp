// Writing one picture of each size through SaveDTObjectA in the "every"
// profile: the time, and the bytes of the file against the raw pixels.
// The channel packer alone beside it, on the 128 x 128 picture's channels.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "bench/pictures.h"
#include "codecs/channel_packer.h"
#include "format/emblem_attributes.h"
#include "standin/platform.h"
#include "standin/program.h"

namespace {

const int Sides[] = {16, 32, 48, 128, 256, 512, 1024};

void BM_WriteEveryProfile(benchmark::State &state)
{
    const int side = Sides[state.range(0)];
    const auto style = bench::Style(state.range(1));
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("emblem-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "out.icns").string();
    standin::Boot();
    {
        standin::ProgramInterfaces program;
        Library *library = program.IExec->OpenLibrary("datatypes/emblem.datatype", 52);
        std::vector<Object *> pictures;
        for (int i = 0; i < bench::Rotation; i++) {
            const icns::Bytes argb = bench::Draw(side, style, unsigned(i));
            Object *o = program.IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
            BitMapHeader *header = nullptr;
            program.IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
            header->bmh_Width = header->bmh_Height = UWORD(side);
            header->bmh_Depth = 32;
            pdtBlitPixelArray write = {PDTM_WRITEPIXELARRAY, const_cast<uint8_t *>(argb.data()), PBPAFMT_ARGB,
                                       ULONG(side) * 4, 0, 0, ULONG(side), ULONG(side)};
            program.IIntuition->IDoMethodA(o, &write);
            pictures.push_back(o);
        }
        size_t next = 0;
        for (auto _ : state) {
            if (!program.IDataTypes->SaveDTObject(pictures[next++ % pictures.size()], nullptr, nullptr, path.c_str(),
                                                  DTWM_RAW, FALSE, TAG_DONE)) {
                state.SkipWithError("the write failed");
                break;
            }
        }
        state.counters["file_bytes"] = double(std::filesystem::file_size(path));
        state.counters["of_raw"] = double(std::filesystem::file_size(path)) / (double(side) * side * 4);
        for (Object *o : pictures)
            program.IDataTypes->DisposeDTObject(o);
        program.IExec->CloseLibrary(library);
    }
    standin::Shutdown();
    std::filesystem::remove_all(dir);
    state.SetLabel(std::to_string(side) + " " + bench::NameOf(style));
}

BENCHMARK(BM_WriteEveryProfile)->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_PackChannel(benchmark::State &state)
{
    const icns::Bytes argb = bench::Draw(128, bench::Style(state.range(0)), 1);
    std::vector<UBYTE> out(PackedChannelBound(128 * 128));
    std::vector<ULONG> scratch(ChannelPackerScratchBytes(128 * 128) / 4 + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(PackChannel(argb.data() + 1, 128 * 128, 4, out.data(), scratch.data()));
    state.counters["samples_per_s"] = benchmark::Counter(128.0 * 128 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(bench::NameOf(bench::Style(state.range(0))));
}

BENCHMARK(BM_PackChannel)->DenseRange(0, 2);

}  // namespace
