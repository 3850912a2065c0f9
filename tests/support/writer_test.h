// Tests of the class's writer: a picture object of given pixels, and a
// write through SaveDTObjectA with what it says of itself.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "format/emblem_attributes.h"
#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

namespace testing_support {

// Booted as a real machine is, with none of the optional libraries: a
// write needs only the platform's own.
class WriterTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        Reboot(PlatformsOwnLibraries());
    }
    static standin::BootOptions PlatformsOwnLibraries()
    {
        standin::BootOptions options;
        options.libraryVersions["openjpeg.library"] = 0;
        return options;
    }

    struct Saved {
        ULONG result;
        LONG code;
        ULONG cause;
        ULONG leftOut;
        icns::Bytes file;  // empty when no file is there
    };

    Saved Save(Object *o, std::vector<TagItem> tags = {}, const std::string &name = "out.icns")
    {
        Saved saved{};
        const std::string path = dir.Path(name);
        saved.cause = saved.leftOut = 0xDEAD;
        tags.push_back({EMBLEMW_GetCause, TagValue(&saved.cause)});
        tags.push_back({EMBLEMW_GetLeftOut, TagValue(&saved.leftOut)});
        tags.push_back({TAG_DONE, 0});
        program->IDOS->SetIoErr(0);
        saved.result = program->IDataTypes->SaveDTObjectA(o, nullptr, nullptr, path.c_str(), DTWM_RAW, FALSE, tags.data());
        saved.code = program->IDOS->IoErr();
        if (std::filesystem::exists(path))
            saved.file = testing_support::ReadFileBytes(path);
        return saved;
    }

    // save() refused each block in turn fails with ERROR_NO_FREE_STORE and
    // no file, until so many blocks are given that it makes whole's file;
    // it makes more than fewest.
    void ExpectEveryBlockRefusedInTurn(const std::function<Saved()> &save, const Saved &whole, unsigned fewest)
    {
        for (unsigned k = 1;; k++) {
            SCOPED_TRACE("block " + std::to_string(k) + " refused");
            standin::FailAllocation(standin::Allocation::AllocVec, k);
            const Saved saved = save();
            standin::ClearFaults();
            if (saved.result == 1) {
                EXPECT_EQ(saved.file, whole.file);
                EXPECT_GT(k, fewest) << "the write makes blocks";
                break;
            }
            EXPECT_EQ(saved.code, LONG(ERROR_NO_FREE_STORE));
            EXPECT_TRUE(saved.file.empty());
        }
    }

    // The pictures alone, written by a writer of its own.
    Saved SaveList(const std::vector<EmblemPicture> &pictures, std::vector<TagItem> more = {})
    {
        Object *writer =
            program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
        EXPECT_NE(writer, nullptr);
        std::vector<EmblemPicture> list = pictures;
        list.push_back({});
        more.insert(more.end(), {{EMBLEMW_OwnPicture, FALSE}, {EMBLEMW_Pictures, TagValue(list.data())}});
        const Saved saved = Save(writer, more);
        program->IDataTypes->DisposeDTObject(writer);
        return saved;
    }

    // A PNG given alone, as the picture itself.
    static EmblemPicture Alone(const icns::Bytes &png, ULONG scale = 1)
    {
        return {nullptr, scale, png.data(), ULONG(png.size())};
    }

    Object *Picture(ULONG size, unsigned seed = 1)
    {
        Object *o = testing_support::NewArgbPicture(*program, size, size, testing_support::IconPixels(size, size, seed));
        EXPECT_NE(o, nullptr);
        return o;
    }
};

}  // namespace testing_support
