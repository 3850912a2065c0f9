// Every picture of a file of N elements through the class, as emblem info
// loads them: picture 0 with the count and the file's directory, every
// other one with that directory handed back. Beside it, the same loads
// without it, where each load walks the file again: N squared header reads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "format/emblem_attributes.h"
#include "standin/platform.h"
#include "standin/program.h"
#include "tests/support/icns_writer.h"

namespace {

std::string WriteFileOf(int64_t elements)
{
    icns::Writer writer;
    for (int64_t i = 0; i < elements; i++)
        writer.Element("ics#", icns::Bytes(64, uint8_t(i)));
    const icns::Bytes bytes = writer.Build();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("emblem-directory-bench-" + std::to_string(getpid()) + ".icns")).string();
    FILE *out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

void LoadEveryPicture(benchmark::State &state, bool handBack)
{
    const int64_t elements = state.range(0);
    const std::string path = WriteFileOf(elements);
    standin::Boot();
    {
        standin::ProgramInterfaces program;
        for (auto _ : state) {
            ULONG count = 0;
            EmblemDirectory *directory = nullptr;
            Object *first = program.IDataTypes->NewDTObject(path.c_str(), PDTA_GetNumPictures, &count,
                                                            EMBLEMA_GetDirectory, &directory, TAG_DONE);
            if (!first || count != ULONG(elements)) {
                state.SkipWithError("the first load failed");
                break;
            }
            program.IDataTypes->DisposeDTObject(first);
            for (ULONG i = 1; i < count; i++) {
                Object *o = program.IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, i, EMBLEMA_KnownDirectory,
                                                            handBack ? directory : nullptr, TAG_DONE);
                program.IDataTypes->DisposeDTObject(o);
            }
            program.IExec->FreeVec(directory);
        }
        state.SetComplexityN(elements);
        state.counters["pictures_per_s"] =
            benchmark::Counter(double(elements) * double(state.iterations()), benchmark::Counter::kIsRate);
    }
    standin::Shutdown();
    std::filesystem::remove(path);
}

void BM_EveryPictureWithTheDirectory(benchmark::State &state)
{
    LoadEveryPicture(state, true);
}

void BM_EveryPictureWalkingEachTime(benchmark::State &state)
{
    LoadEveryPicture(state, false);
}

BENCHMARK(BM_EveryPictureWithTheDirectory)
    ->RangeMultiplier(2)
    ->Range(1000, 64000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_EveryPictureWalkingEachTime)
    ->RangeMultiplier(2)
    ->Range(1000, 4000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNSquared);

}  // namespace
