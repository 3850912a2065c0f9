// Tests boot the stand-in platform, act as a program on it, and leave
// nothing behind: after each test no block, bitmap, raster, object, file or
// codec object is alive and no library is open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "standin/faults.h"
#include "standin/platform.h"
#include "standin/program.h"
#include "tests/support/icns_writer.h"

namespace testing_support {

struct LiveCounts {
    long blocks, bitmaps, rasters, objects, files, codecObjects, codecNullReleases;
    bool operator==(const LiveCounts &) const = default;
};
LiveCounts CountLive();
std::ostream &operator<<(std::ostream &out, const LiveCounts &counts);
inline constexpr LiveCounts NothingAlive = {0, 0, 0, 0, 0, 0, 0};

class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string Write(const std::string &name, const icns::Bytes &bytes) const;
    std::string Path(const std::string &name) const;

private:
    std::filesystem::path path_;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts again with other boot options.
    void Reboot(const standin::BootOptions &options);

    std::string Write(const std::string &name, const icns::Bytes &bytes) { return dir.Write(name, bytes); }

    TempDir dir;
    std::unique_ptr<standin::ProgramInterfaces> program;
};

}  // namespace testing_support
