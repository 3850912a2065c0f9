#include "tests/support/platform_test.h"

#include <fstream>
#include <unistd.h>

namespace testing_support {

LiveCounts CountLive()
{
    using standin::LiveCount;
    using standin::Resource;
    // The values are matched to the fields of LiveCounts by position, and all are long, so a wrong
    // order would still compile.
    return LiveCounts{LiveCount(Resource::Block),  LiveCount(Resource::BitMap), LiveCount(Resource::Raster),
                      LiveCount(Resource::Object), LiveCount(Resource::File),   LiveCount(Resource::CodecObject),
                      LiveCount(Resource::CodecNullRelease)};
}

std::ostream &operator<<(std::ostream &out, const LiveCounts &c)
{
    return out << "{blocks " << c.blocks << ", bitmaps " << c.bitmaps << ", rasters " << c.rasters << ", objects "
               << c.objects << ", files " << c.files << ", codec objects " << c.codecObjects << ", codec NULL releases "
               << c.codecNullReleases << "}";
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "emblem-test-XXXXXX").string();
    // mkdtemp writes the real name over the six X characters, so pattern holds the folder's path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Path(const std::string &name) const
{
    return (path_ / name).string();
}

std::string TempDir::Write(const std::string &name, const icns::Bytes &bytes) const
{
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

void PlatformTest::SetUp()
{
    standin::Boot();
    program = std::make_unique<standin::ProgramInterfaces>();
    ASSERT_TRUE(program->ok());
}

void PlatformTest::TearDown()
{
    // Released before counting, so that what the program itself holds does not show up as a leak.
    program.reset();
    EXPECT_EQ(CountLive(), NothingAlive);
    EXPECT_TRUE(standin::Shutdown()) << "a library was left open";
}

void PlatformTest::Reboot(const standin::BootOptions &options)
{
    program.reset();
    EXPECT_TRUE(standin::Shutdown());
    standin::Boot(options);
    program = std::make_unique<standin::ProgramInterfaces>();
}

}  // namespace testing_support
