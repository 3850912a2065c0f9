// UnpackChannels in MB/s of ARGB output, each round over several pictures.
#include <benchmark/benchmark.h>

#include "bench/pictures.h"
#include "codecs/channels.h"

namespace {

void BM_UnpackChannels(benchmark::State &state)
{
    const int side = int(state.range(0));
    const auto style = bench::Style(state.range(1));
    std::vector<icns::Bytes> payloads;
    for (int i = 0; i < bench::Rotation; i++)
        payloads.push_back(icns::EncodeChannels(bench::Draw(side, style, unsigned(i)), side == 128));
    std::vector<UBYTE> pixels(size_t(side) * side * 4);
    size_t next = 0;
    for (auto _ : state) {
        const icns::Bytes &payload = payloads[next++ % payloads.size()];
        benchmark::DoNotOptimize(UnpackChannels(payload.data(), LONG(payload.size()), pixels.data(), side * side));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
    state.SetLabel(bench::NameOf(style));
}

BENCHMARK(BM_UnpackChannels)->ArgsProduct({{16, 32, 48, 128}, {0, 1, 2}});

}  // namespace
