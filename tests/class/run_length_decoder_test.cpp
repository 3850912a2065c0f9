/*
 * Tests the 32-bit icons whose colours are run-length channels and whose alpha comes from a
 * separate mask element. Most tests write a file and load it whole, which takes it through reading
 * the payload, unpacking the pixels, searching the file for the mask and merging it as alpha. The
 * failure test breaks these steps one at a time and expects the fitting error code, and one test
 * calls DecodeRunLength directly to see what becomes of its arguments.
 */
#include <gtest/gtest.h>

#include <random>

#include "class/class_base.h"
#include "class/decoders.h"
#include "standin/services.h"
#include "tests/support/catalogue_kinds.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadPicture;

using Kind = testing_support::CatalogueKind;
// The run-length kinds, the ones with an 8-bit mask element, smallest first.
const std::vector<Kind> ChannelKinds = testing_support::CatalogueKinds(
    [](const CatalogueEntry &e) { return e.ce_IsImage && e.ce_Depth == 32 && e.ce_MaskType; }, true);

// Colours with alpha 255, and a mask of other values.
struct Drawing {
    // Four bytes per pixel, alpha first; mask has one byte per pixel in the same order.
    Bytes argb;
    Bytes mask;
};

// The mask values come from the same generator as green, one draw each per pixel, so side and seed
// fix the whole drawing.
Drawing Draw(int side, unsigned seed)
{
    std::mt19937 random(seed);
    Drawing d;
    for (int i = 0; i < side * side; i++) {
        d.argb.insert(d.argb.end(), {0xFF, uint8_t(i / side * 4), uint8_t(random() % 4 * 60), uint8_t(i % side * 2)});
        d.mask.push_back(uint8_t(random()));
    }
    return d;
}

// Ignores the alpha stored in argb and takes it from the mask; a null mask means fully opaque.
Bytes Rgba(const Bytes &argb, const Bytes *mask)
{
    Bytes out;
    for (size_t i = 0; i < argb.size() / 4; i++)
        out.insert(out.end(), {argb[4 * i + 1], argb[4 * i + 2], argb[4 * i + 3], mask ? (*mask)[i] : uint8_t(0xFF)});
    return out;
}

// The flag sets it32 apart, whose data in the icns format begins with four extra zero bytes.
Bytes Channels(const Kind &kind, const Drawing &d)
{
    return icns::EncodeChannels(d.argb, std::string(kind.type) == "it32");
}

class RunLengthTest : public PlatformTest {};

TEST_F(RunLengthTest, ChannelKindsTakeTheirMaskFromAnywhereInTheFile)
{
    for (const Kind &kind : ChannelKinds) {
        const Drawing d = Draw(kind.width, 3);
        for (bool maskFirst : {false, true}) {
            SCOPED_TRACE(std::string(kind.type) + (maskFirst ? ", mask first" : ", mask after"));
            Writer writer;
            if (maskFirst)
                writer.Element(kind.mask, d.mask);
            writer.Element("ics#", Bytes(64, 0)).Element(kind.type, Channels(kind, d));
            if (!maskFirst)
                writer.Element(kind.mask, d.mask);
            // Picture 1 in both orders: the ics# element is picture 0, and a mask element is not
            // counted even when it comes first.
            testing_support::Picture picture = ReadPicture(*program, Write("tc.icns", writer.Build()), 1);
            ASSERT_NE(picture.object, nullptr) << picture.code;
            EXPECT_EQ(picture.header.bmh_Width, kind.width);
            EXPECT_EQ(picture.header.bmh_Depth, 32);
            EXPECT_EQ(picture.header.bmh_Masking, mskHasAlpha);
            EXPECT_EQ(picture.numColors, 0u);
            EXPECT_EQ(picture.state.pixelFormat, PBPAFMT_ARGB);
            // One write means that colours and alpha were merged before the pixels reached the
            // object.
            EXPECT_EQ(picture.state.pixelWrites, 1u);
            EXPECT_EQ(picture.rgba, Rgba(d.argb, &d.mask));
        }
    }
}

TEST_F(RunLengthTest, MasksMissingTwiceOrShort)
{
    // The list runs from smallest to largest, so index 0 is the 16-pixel kind, 1 the 32-pixel one
    // and 3 the 128-pixel one. The sides passed to Draw have to match.
    const Kind &kind = ChannelKinds[1];
    const Drawing d = Draw(32, 4);
    const Bytes other(1024, 0x33);

    testing_support::Picture alone = ReadPicture(*program, Write("a.icns", Writer().Element("il32", Channels(kind, d)).Build()));
    EXPECT_EQ(alone.rgba, Rgba(d.argb, nullptr));

    testing_support::Picture two = ReadPicture(
        *program, Write("b.icns", Writer().Element("l8mk", d.mask).Element("il32", Channels(kind, d)).Element("l8mk", other).Build()));
    EXPECT_EQ(two.rgba, Rgba(d.argb, &d.mask)) << "the first mask in file order wins";

    // A short s8mk followed by other elements: refused, never read on into them.
    const Kind &small = ChannelKinds[0];
    const Drawing s = Draw(16, 5);
    // The mask lacks 156 of its 256 bytes. The elements after it hold more than that, so a read
    // running past the mask would succeed and go unnoticed without a check of the element's size.
    const Bytes shortMask(s.mask.begin(), s.mask.begin() + 100);
    const Bytes file = Writer().Element("is32", Channels(small, s)).Element("s8mk", shortMask)
                           .Element("ics#", Bytes(64, 0x77)).Element("abcd", Bytes(200, 0x99)).Build();
    EXPECT_EQ(ReadPicture(*program, Write("c.icns", file)).code, LONG(DTERROR_INVALID_DATA));
    EXPECT_EQ(CountLive(), NothingAlive);

    // A t8mk cut short by the end of the file.
    const Kind &large = ChannelKinds[3];
    const Drawing l = Draw(128, 6);
    // Here the header promises all 16384 mask bytes plus its own 8, but only 9000 follow. The size
    // is right and the file ends too soon, hence a different code from the short mask above.
    const Bytes cut = Writer().Element("it32", Channels(large, l)).Header("t8mk", 16384 + 8)
                          .Raw(Bytes(l.mask.begin(), l.mask.begin() + 9000)).Build();
    EXPECT_EQ(ReadPicture(*program, Write("d.icns", cut)).code, LONG(DTERROR_NOT_ENOUGH_DATA));
}

TEST_F(RunLengthTest, FailuresEndTheLoadWithNothingLeft)
{
    const Kind &kind = ChannelKinds[1];
    const Drawing d = Draw(32, 7);
    Writer goodWriter;
    goodWriter.Element("il32", Channels(kind, d)).Element("l8mk", d.mask);
    const std::string good = Write("good.icns", goodWriter.Build());
    // Offsets of the two elements' headers; their data starts 8 bytes later.
    const int64_t image = goodWriter.Offsets()[0], mask = goodWriter.Offsets()[1];

    // A code of 0x80 or more repeats the next byte code - 125 times, so 0x80 stands for 3. The
    // stream gives two such runs and then a third code with no value after it.
    const std::string invalid = Write("bad.icns", Writer().Element("il32", {0x80, 1, 0x80, 2, 0x80}).Element("l8mk", d.mask).Build());
    standin::ClearFaults();
    EXPECT_EQ(ReadPicture(*program, invalid).code, LONG(DTERROR_INVALID_DATA));
    // The two are the payload and the pixels; the mask buffer would be the third, as the table of
    // allocations below shows.
    EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 2u) << "no mask buffer: no mask search";

    for (auto [number, expected] : {std::pair{5150L, 5150L}, std::pair{0L, long(ERROR_NO_FREE_STORE)}}) {
        standin::ClearFaults();
        standin::RefuseAttributes(LONG(number));
        EXPECT_EQ(ReadPicture(*program, good).code, expected);
    }
    standin::ClearFaults();

    struct {
        const char *site;
        unsigned allocation;
    } allocations[] = {{"payload", 1}, {"pixels", 2}, {"mask", 3}};
    for (const auto &a : allocations) {
        SCOPED_TRACE(a.site);
        standin::FailAllocation(standin::Allocation::AllocVec, a.allocation);
        EXPECT_EQ(ReadPicture(*program, good).code, LONG(ERROR_NO_FREE_STORE));
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    standin::ClearFaults();

    // Offsets are absolute positions in the good file, and isRead selects whether the read or the
    // seek there fails. The entries follow the order of the load, and 5151 has to come back
    // unchanged from each.
    struct {
        const char *site;
        bool isRead;
        int64_t offset;
    } sites[] = {
        {"the payload", true, image + 8 + 200},  // past the 64 bytes that recognition reads
        {"the mask search's skip", false, mask},
        {"the mask's header", true, mask + 2},
        {"the mask", true, mask + 8 + 1000},
    };
    for (const auto &site : sites) {
        SCOPED_TRACE(site.site);
        standin::ClearFaults();
        site.isRead ? standin::FailReadAt(site.offset, 5151) : standin::FailSeekTo(site.offset, 5151);
        // A failed header read is no end of the file: the search cannot
        // tell whether there is a mask, so the picture fails.
        EXPECT_EQ(ReadPicture(*program, good).code, 5151);
    }
    standin::ClearFaults();
    // An element's length includes its 8-byte header, so 3 is impossible. The il32 element itself
    // is good, and a file that simply ended after it would load as opaque.
    const std::string badAfter = Write("e.icns", Writer().Element("il32", Channels(kind, d)).Header("zzzz", 3).Build());
    EXPECT_EQ(ReadPicture(*program, badAfter).code, LONG(DTERROR_INVALID_DATA)) << "the mask search meets it";
}

// Called directly, for what only the decoder's own arguments can show.
class RunLengthDecoderTest : public PlatformTest {};

// Below 256 x 256 the classic 32-bit kinds hold run-length channels (the
// payload format's own test shows the choice); the decoder frees the
// payload before it looks for the mask.
TEST_F(RunLengthDecoderTest, AHeaderWithASideBelow256TakesTheChannelPath)
{
    testing_support::WiredClass wired(*program);
    // 0xFF repeats the next byte 255 - 125 = 130 times, so two pairs give 260. The stream stops
    // after a complete run, which is accepted, unlike a run code without its value.
    const Bytes plane = {0xFF, 0x20, 0xFF, 0x20};  // red for 260 of the 32768 pixels, then the end
    const std::string path = Write("y.icns", Writer().Build());
    BPTR fh = program->IDOS->Open(path.c_str(), MODE_OLDFILE);
    BitMapHeader *header = nullptr;
    Object *o = wired.NewPicture(path, 256, 128, &header);
    // Comes from AllocVec because the decoder frees the payload itself.
    auto payload = static_cast<UBYTE *>(program->IExec->AllocVec(ULONG(plane.size()), MEMF_ANY));
    std::copy(plane.begin(), plane.end(), payload);
    ElementInfo info = testing_support::ElementWithPayload(MAKE_ID('i', 'c', '0', '8'), payload, ULONG(plane.size()));
    EXPECT_EQ(DecodeRunLength(&wired.cl, o, fh, header, &info), 0u);
    EXPECT_EQ(info.ei_Data, nullptr) << "the channel path frees the payload";
    std::vector<uint8_t> rgba = testing_support::ReadRgba(*program, o, *header);
    EXPECT_EQ(rgba[0], 0x20);
    EXPECT_EQ(rgba[1], 0) << "pixels the stream never reaches are black";
    EXPECT_EQ(rgba[3], 0xFF);
    // Red of pixel 300, beyond the 260 that the stream sets.
    EXPECT_EQ(rgba[4 * 300], 0);
    program->IIntuition->DisposeObject(o);
    program->IDOS->Close(fh);
}

// "icp4" and "icp5" may hold is32-style channels too, masked by "s8mk" and
// "l8mk" as is32 and il32 are; a JP2 or PNG payload still goes its own way.
TEST_F(RunLengthTest, TheSmallPngKindsMayHoldChannels)
{
    for (auto [type, mask, side] : {std::tuple{"icp4", "s8mk", 16}, std::tuple{"icp5", "l8mk", 32}}) {
        SCOPED_TRACE(type);
        const Drawing d = Draw(side, 11);
        const std::string path =
            Write("icp.icns", Writer().Element(type, icns::EncodeChannels(d.argb, false)).Element(mask, d.mask).Build());
        testing_support::Picture picture = ReadPicture(*program, path);
        ASSERT_NE(picture.object, nullptr) << picture.code;
        // The type alone does not settle the format, as these kinds also hold PNG; this confirms
        // that the channels were recognised from the payload.
        EXPECT_EQ(picture.payloadFormat, EMBLEMPF_RunLength);
        EXPECT_EQ(picture.rgba, Rgba(d.argb, &d.mask));
    }
}

}  // namespace
