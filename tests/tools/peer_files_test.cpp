// icns files that other writers made of the project's drawing (made by
// tests/fixtures/make-peer-fixtures): every picture in them converts to the
// pixels of its reference, picture by picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/command_runner.h"
#include "tests/support/json.h"
#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

namespace {

using testing_support::Fnv1a;

struct Reference {
    std::string file, type;
    uint32_t width, height;
    std::string source, hash;
};

std::vector<Reference> References()
{
    std::vector<Reference> references;
    std::ifstream in(std::string(PEER_FIXTURES) + "/reference.txt");
    Reference r;
    while (in >> r.file >> r.type >> r.width >> r.height >> r.source >> r.hash)
        references.push_back(r);
    return references;
}

TEST(PeerFiles, EveryPictureConvertsToItsReference)
{
    const std::vector<Reference> references = References();
    ASSERT_GE(references.size(), 30u);
    std::map<std::string, std::vector<Reference>> byFile;
    for (const Reference &r : references)
        byFile[r.file].push_back(r);

    testing_support::TempDir dir;
    for (const auto &[file, expected] : byFile) {
        SCOPED_TRACE(file);
        const std::string path = std::string(PEER_FIXTURES) + "/" + file;
        testing_support::Outcome info = testing_support::RunEmblem(dir.Path(""), {"info", "--json", path});
        ASSERT_EQ(info.status, 0) << info.err;
        const json::Value report = json::Parse(info.out);
        ASSERT_EQ(report["pictures"].number, double(expected.size())) << "every image element is a picture";
        testing_support::Outcome convert = testing_support::RunEmblem(dir.Path(""), {"convert", "--numbered", "--all", "-o", file, path});
        ASSERT_EQ(convert.status, 0) << convert.err;
        const std::string stem = std::filesystem::path(file).stem().string();
        for (const json::Value &item : report["items"].items) {
            const auto match = std::find_if(expected.begin(), expected.end(),
                                            [&](const Reference &r) { return r.type == item["type"].text; });
            ASSERT_NE(match, expected.end()) << item["type"].text;
            SCOPED_TRACE(match->type + " against " + match->source);
            const int picture = int(item["picture"].number);
            testing_support::Png png = testing_support::ReadPng(dir.Path(file + "/" + stem + "-" + std::to_string(picture) + ".png"));
            EXPECT_EQ(png.width, match->width);
            EXPECT_EQ(png.height, match->height);
            EXPECT_EQ(Fnv1a(png.rgba), match->hash);
        }
    }
}

}  // namespace
