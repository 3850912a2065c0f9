// The library's life on the platform: loaded from its file by the resident
// tag, opened, closed and expunged.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <link.h>
#include <sstream>

#include "standin/services.h"
#include "tests/support/platform_test.h"

namespace {

using testing_support::PlatformTest;

const char LibraryPath[] = EMBLEM_LIBS_DIR "/datatypes/emblem.datatype";
const char LibraryName[] = "datatypes/emblem.datatype";

bool ModuleLoaded()
{
    void *module = dlopen(LibraryPath, RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

std::vector<std::string> EntriesAbout(const std::vector<std::string> &journal, const std::string &word)
{
    std::vector<std::string> found;
    for (const std::string &entry : journal)
        if (entry.find(word) != std::string::npos)
            found.push_back(entry);
    return found;
}

class LibraryTest : public PlatformTest {
protected:
    Library *Open(ULONG version = 52) { return program->IExec->OpenLibrary(LibraryName, version); }
    LibraryManagerInterface *Manager(Library *library)
    {
        return reinterpret_cast<LibraryManagerInterface *>(program->IExec->GetInterface(library, "__library", 1, nullptr));
    }
};

TEST_F(LibraryTest, TheFileCarriesItsIdentity)
{
    std::ifstream file(LibraryPath, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string image = bytes.str();
    EXPECT_NE(image.find(std::string("$VER: emblem.datatype 52.3 (26.7.2008)") + '\0'), std::string::npos);
    EXPECT_NE(image.find(std::string("emblem.datatype 52.3 (26.7.2008)\r\n") + '\0'), std::string::npos);

    // Only the C/C++ runtime, whatever the build.
    FILE *pipe = popen((std::string("readelf -d ") + LibraryPath).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string entry(line);
        if (entry.find("(NEEDED)") == std::string::npos)
            continue;
        bool runtime = false;
        for (const char *allowed : {"libc.so", "libstdc++.so", "libm.so", "libgcc_s.so", "libasan.so", "libubsan.so"})
            runtime = runtime || entry.find(allowed) != std::string::npos;
        EXPECT_TRUE(runtime) << entry;
    }
    pclose(pipe);
}

TEST_F(LibraryTest, RunAsAProgramItReturns100)
{
    void *module = dlopen(LibraryPath, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr);
    link_map *map = nullptr;
    ASSERT_EQ(dlinfo(module, RTLD_DI_LINKMAP, &map), 0);
    std::ifstream file(LibraryPath, std::ios::binary);
    ElfW(Ehdr) header;
    file.read(reinterpret_cast<char *>(&header), sizeof header);
    auto start = reinterpret_cast<int (*)()>(map->l_addr + header.e_entry);
    EXPECT_EQ(start(), 100);
    dlclose(module);
}

TEST_F(LibraryTest, OpenCloseAndExpunge)
{
    ASSERT_FALSE(ModuleLoaded());
    Library *library = Open(0);
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(ModuleLoaded());
    EXPECT_STREQ(library->lib_Node.ln_Name, "emblem.datatype");
    EXPECT_EQ(library->lib_Node.ln_Type, NT_LIBRARY);
    EXPECT_EQ(library->lib_Version, 52);
    EXPECT_EQ(library->lib_Revision, 3);
    EXPECT_STREQ(library->lib_IdString, "emblem.datatype 52.3 (26.7.2008)\r\n");
    EXPECT_EQ(library->lib_Flags, LIBF_SUMUSED | LIBF_CHANGED);
    EXPECT_EQ(library->lib_OpenCnt, 1);
    EXPECT_EQ(Open(52), library);
    EXPECT_EQ(library->lib_OpenCnt, 2);
    EXPECT_EQ(Open(53), nullptr);

    // The library's own Open refuses what is newer than it, unsigned.
    LibraryManagerInterface *manager = Manager(library);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->vExpunge, nullptr);
    EXPECT_EQ(manager->vClone, nullptr);
    EXPECT_EQ(manager->vGetInterface, nullptr);
    EXPECT_EQ(manager->Open(53), nullptr);
    EXPECT_EQ(manager->Open(0xFFFFFFFF), nullptr);
    EXPECT_EQ(library->lib_OpenCnt, 2);

    // Expunge while open only marks the library.
    EXPECT_FALSE(program->IExec->RemLibrary(library));
    EXPECT_EQ(library->lib_Flags & LIBF_DELEXP, LIBF_DELEXP);
    EXPECT_EQ(program->IExec->CloseLibrary(library), nullptr);
    EXPECT_EQ(program->IExec->CloseLibrary(library), nullptr);  // to 0, with LIBF_DELEXP set: stays
    EXPECT_EQ(library->lib_OpenCnt, 0);
    EXPECT_TRUE(ModuleLoaded());
    program->IExec->DropInterface(manager);

    // At count 0 the expunge hands the segment list back and the file goes.
    EXPECT_TRUE(program->IExec->RemLibrary(library));
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(standin::FindPublicClass("emblem.datatype"), nullptr);
}

TEST_F(LibraryTest, InterfacesCountTheirOwnReferences)
{
    Library *library = Open();
    auto main = reinterpret_cast<DTClassIFace *>(program->IExec->GetInterface(library, "main", 1, nullptr));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Data.RefCount, 1u);
    EXPECT_EQ(main->Data.LibBase, library);
    EXPECT_EQ(main->Obtain(), 1u);
    EXPECT_EQ(main->Data.RefCount, 2u);
    EXPECT_EQ(main->Release(), 2u);
    EXPECT_EQ(main->Data.RefCount, 1u);

    Class *cl = main->ObtainEngine();
    EXPECT_EQ(cl, standin::FindPublicClass("emblem.datatype"));
    EXPECT_STREQ(cl->cl_Super->cl_ID, "picture.datatype");
    EXPECT_EQ(reinterpret_cast<Library *>(cl->cl_UserData), library);
    EXPECT_EQ(main->Data.RefCount, 1u) << "ObtainEngine changes no count";
    EXPECT_EQ(library->lib_OpenCnt, 1);

    program->IExec->DropInterface(main);
    program->IExec->CloseLibrary(library);
}

TEST_F(LibraryTest, AClassInUseKeepsTheLibrary)
{
    Library *library = Open();
    auto main = reinterpret_cast<DTClassIFace *>(program->IExec->GetInterface(library, "main", 1, nullptr));
    Class *cl = main->ObtainEngine();
    program->IExec->DropInterface(main);
    const std::string path = Write("a.icns", icns::Writer().Element("ics#", icns::Bytes(64, 0)).Build());
    Object *o = program->IIntuition->NewObject(cl, nullptr, DTA_Name, path.c_str(), TAG_DONE);
    ASSERT_NE(o, nullptr);
    program->IExec->CloseLibrary(library);

    EXPECT_FALSE(program->IExec->RemLibrary(library));
    EXPECT_EQ(library->lib_Flags & LIBF_DELEXP, LIBF_DELEXP);
    EXPECT_EQ(standin::FindPublicClass("emblem.datatype"), cl);
    EXPECT_TRUE(ModuleLoaded());

    program->IIntuition->DisposeObject(o);
    EXPECT_TRUE(program->IExec->RemLibrary(library));
    EXPECT_FALSE(ModuleLoaded());
}

TEST_F(LibraryTest, ShutDownInReverseOrder)
{
    Library *library = Open();
    ASSERT_NE(library, nullptr);
    program->IExec->CloseLibrary(library);
    standin::ClearJournal();
    ASSERT_TRUE(program->IExec->RemLibrary(library));
    const std::vector<std::string> expected = {
        "RemLibrary emblem.datatype",
        "CloseLibrary picture.datatype",
        "DropInterface openjpeg.library", "CloseLibrary openjpeg.library",
        "DropInterface graphics.library", "CloseLibrary graphics.library",
        "DropInterface datatypes.library", "CloseLibrary datatypes.library",
        "DropInterface utility.library", "CloseLibrary utility.library",
        "DropInterface intuition.library", "CloseLibrary intuition.library",
        "DropInterface dos.library", "CloseLibrary dos.library",
    };
    EXPECT_EQ(standin::Journal(), expected);
}

TEST_F(LibraryTest, StartsWithoutTheCodec)
{
    for (bool interfaceMissing : {false, true}) {
        SCOPED_TRACE(interfaceMissing);
        standin::BootOptions options;
        if (interfaceMissing)
            options.openJpegInterfaceVersion = 0;
        else
            options.libraryVersions["openjpeg.library"] = 0;
        Reboot(options);
        Library *library = Open();
        ASSERT_NE(library, nullptr);
        const auto codec = EntriesAbout(standin::Journal(), "openjpeg");
        if (interfaceMissing)
            EXPECT_EQ(codec, (std::vector<std::string>{"OpenLibrary openjpeg.library", "CloseLibrary openjpeg.library"}));
        else
            EXPECT_EQ(codec, (std::vector<std::string>{"OpenLibrary openjpeg.library failed"}));
        program->IExec->CloseLibrary(library);
    }
}

TEST_F(LibraryTest, AFailedStartClosesWhatItOpened)
{
    standin::BootOptions noGraphics;
    noGraphics.libraryVersions["graphics.library"] = 0;
    Reboot(noGraphics);
    standin::ClearJournal();
    EXPECT_EQ(Open(), nullptr);
    const std::vector<std::string> expected = {
        "OpenLibrary dos.library", "GetInterface dos.library",
        "OpenLibrary intuition.library", "GetInterface intuition.library",
        "OpenLibrary utility.library", "GetInterface utility.library",
        "OpenLibrary datatypes.library", "GetInterface datatypes.library",
        "OpenLibrary graphics.library failed",
        "DropInterface datatypes.library", "CloseLibrary datatypes.library",
        "DropInterface utility.library", "CloseLibrary utility.library",
        "DropInterface intuition.library", "CloseLibrary intuition.library",
        "DropInterface dos.library", "CloseLibrary dos.library",
        "OpenLibrary datatypes/emblem.datatype failed",
    };
    EXPECT_EQ(standin::Journal(), expected);
    EXPECT_FALSE(ModuleLoaded());

    standin::BootOptions oldSuperclass;
    oldSuperclass.libraryVersions["datatypes/picture.datatype"] = 51;
    Reboot(oldSuperclass);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(EntriesAbout(standin::Journal(), "picture.datatype"),
              (std::vector<std::string>{"OpenLibrary datatypes/picture.datatype failed"}));
    EXPECT_FALSE(ModuleLoaded());

    Reboot(standin::BootOptions());
    standin::FailAllocation(standin::Allocation::MakeClass, 1);
    EXPECT_EQ(Open(), nullptr);
    EXPECT_EQ(EntriesAbout(standin::Journal(), "picture.datatype"),
              (std::vector<std::string>{"OpenLibrary datatypes/picture.datatype", "CloseLibrary picture.datatype"}));
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(standin::FindPublicClass("emblem.datatype"), nullptr);
}

}  // namespace
