// The start-up code of a program written for the platform: before its main
// the platform is booted and exec's, dos's, intuition's and the datatypes
// library's interfaces are opened into the globals its proto headers name,
// as the platform's start-up code and its automatic library opening give
// them; after main they are closed, and whatever the program left behind
// (a block, an object, an open file) is said and fails the program.
// Linked with -Wl,--wrap=main, so the program's own main runs inside.
#include <cstdio>

#include "standin/faults.h"
#include "standin/program.h"

standin::ExecProgramIFace *IExec = nullptr;
standin::DOSProgramIFace *IDOS = nullptr;
standin::IntuitionProgramIFace *IIntuition = nullptr;
standin::DataTypesProgramIFace *IDataTypes = nullptr;

extern "C" int __real_main(int argc, char **argv);

namespace {

const int ReturnFail = 20;

// Each kind of thing a program can hold, and what it is called.
const struct {
    standin::Resource resource;
    const char *name;
} Held[] = {
    {standin::Resource::Block, "blocks"},   {standin::Resource::BitMap, "bitmaps"},
    {standin::Resource::Raster, "rasters"}, {standin::Resource::Object, "objects"},
    {standin::Resource::File, "files"},     {standin::Resource::CodecObject, "codec objects"},
};

int RunMain(int argc, char **argv)
{
    standin::ProgramInterfaces program;
    if (!program.ok()) {
        std::fprintf(stderr, "%s: the platform's libraries did not open\n", argv[0]);
        return ReturnFail;
    }
    IExec = program.IExec;
    IDOS = program.IDOS;
    IIntuition = program.IIntuition;
    IDataTypes = program.IDataTypes;
    const int result = __real_main(argc, argv);
    IExec = nullptr;
    IDOS = nullptr;
    IIntuition = nullptr;
    IDataTypes = nullptr;
    return result;
}

}  // namespace

extern "C" int __wrap_main(int argc, char **argv)
{
    standin::BootOptions options;
    options.testRig = false;
    standin::Boot(options);
    int result = RunMain(argc, argv);
    for (const auto &held : Held)
        if (const long count = standin::LiveCount(held.resource)) {
            std::fprintf(stderr, "%s: left behind at its end: %ld %s\n", argv[0], count, held.name);
            result = ReturnFail;
        }
    if (!standin::Shutdown()) {
        std::fprintf(stderr, "%s: a library was left open\n", argv[0]);
        result = ReturnFail;
    }
    return result;
}
