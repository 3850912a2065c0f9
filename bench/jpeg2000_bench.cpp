// FillFromJpeg2000 with 1, 2, 4 threads and all cores, and the speed-up of
// each over one thread, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <thread>

#include "bench/pictures.h"
#include "class/class_base.h"
#include "class/decoders.h"
#include "standin/codec.h"
#include "standin/platform.h"

namespace {

std::map<int, double> oneThreadUs;  // by side

void BM_DecodeJpeg2000(benchmark::State &state)
{
    const int side = int(state.range(0));
    const int threads = state.range(1) ? int(state.range(1)) : int(std::thread::hardware_concurrency());
    std::vector<icns::Bytes> payloads;
    for (int i = 0; i < 4; i++) {
        payloads.push_back(icns::EncodeJp2FromArgb(side, side, bench::Draw(side, bench::Style::Photo, unsigned(i))));
    }

    standin::Boot();
    ExecIFace *IExec = standin::Exec();
    OpenJPEGBase = IExec->OpenLibrary("openjpeg.library", 52);
    IOpenJPEG = reinterpret_cast<OpenJPEGIFace *>(IExec->GetInterface(OpenJPEGBase, "main", 1, nullptr));
    standin::SetDecoderThreads(threads);
    std::vector<UBYTE> pixels(size_t(side) * side * 4);
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        icns::Bytes &payload = payloads[next++ % payloads.size()];
        ElementInfo info{};
        info.ei_Width = info.ei_Height = UWORD(side);
        info.ei_DataLength = ULONG(payload.size());
        info.ei_Data = payload.data();
        if (FillFromJpeg2000(nullptr, BNULL, &info, pixels.data(), ULONG(pixels.size() / 4)) != 0) {
            state.SkipWithError("decoding failed");
            break;
        }
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                      double(state.iterations());
    if (threads == 1)
        oneThreadUs[side] = us;
    if (oneThreadUs.count(side))
        state.counters["speedup"] = oneThreadUs[side] / us;
    state.counters["threads"] = threads;
    standin::SetDecoderThreads(0);
    IExec->DropInterface(IOpenJPEG);
    IExec->CloseLibrary(OpenJPEGBase);
    IOpenJPEG = nullptr;
    OpenJPEGBase = nullptr;
    standin::Shutdown();
}

// Threads 0: all cores.
BENCHMARK(BM_DecodeJpeg2000)->ArgsProduct({{16, 32, 64, 128, 256, 512}, {1, 2, 4, 0}})->Unit(benchmark::kMillisecond);

}  // namespace
