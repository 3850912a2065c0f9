// What the fuzz targets that load through the class share: the platform
// booted once, before the inputs, without the tests' rig (no journal grows
// over a campaign of days), the class opened, and a file each input is
// written to.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "standin/faults.h"
#include "standin/platform.h"
#include "standin/program.h"

struct ClassPlatform {
    ClassPlatform()
    {
        standin::BootOptions options;
        options.testRig = false;
        standin::Boot(options);
        program = new standin::ProgramInterfaces;
        library = program->IExec->OpenLibrary("datatypes/emblem.datatype", 52);
        auto main = reinterpret_cast<DTClassIFace *>(program->IExec->GetInterface(library, "main", 1, nullptr));
        cl = main->ObtainEngine();
        program->IExec->DropInterface(main);
        char name[] = "/tmp/emblem-fuzz-XXXXXX";
        close(mkstemp(name));
        path = name;
    }
    ~ClassPlatform()
    {
        program->IExec->CloseLibrary(library);
        delete program;
        standin::Shutdown();
        unlink(path.c_str());
    }
    void WriteInput(const uint8_t *data, size_t size) const
    {
        FILE *file = std::fopen(path.c_str(), "wb");
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

    standin::ProgramInterfaces *program;
    Library *library;
    Class *cl;
    std::string path;
};

// Booted once, before the inputs, so that it counts as no input's leak.
inline ClassPlatform *StartClassPlatform()
{
    static ClassPlatform *running = nullptr;
    running = new ClassPlatform;
    std::atexit([] { delete running; });
    return running;
}
