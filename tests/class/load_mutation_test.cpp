// Damaged files and failing allocations, byte by byte: every load ends with
// a code of the error table, and nothing is left alive.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "format/emblem_attributes.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;

// 0 belongs to the set, so a mutation that the load survives passes too. A code that is not listed
// fails the sweep even when the load cleaned up after itself.
const std::set<LONG> ErrorTable = {0, 103, 116, 212, 236, 2000, 2006, 2007, 2008, 2009};

// Whether a whole load's failure lies inside compressed data, which a
// header-only load does not decode: damaged channels or planes, or what the
// PNG datatype or the codec says of their payload.
bool InsideCompressedData(const testing_support::Picture &whole, const testing_support::Picture &header)
{
    // Header causes such as EMBLEMIC_PngHeader are left out on purpose: a header-only load can see
    // those itself, so both loads have to report them alike.
    if (whole.code == DTERROR_INVALID_DATA)
        return whole.cause == EMBLEMIC_ChannelsDamaged || whole.cause == EMBLEMIC_ArgbPlanesShort ||
               whole.cause == EMBLEMIC_PngUndecodable || whole.cause == EMBLEMIC_Jpeg2000Undecodable;
    // For other codes the cause does not help, so the format found by the header-only load
    // decides. Only PNG and JPEG 2000 payloads excuse a difference here; run-length channels do
    // not.
    return header.payloadFormat == EMBLEMPF_Png || header.payloadFormat == EMBLEMPF_Jpeg2000;
}

// If offsets is given, it receives where each element's header starts, which the header sweep uses
// to aim its changes.
Bytes ClassicFile(std::vector<uint32_t> *offsets = nullptr)
{
    // The fixed seed makes every call build identical bytes, so a position named in a failure
    // message can be found again.
    std::mt19937 random(1);
    Bytes indexes(256), argb(256 * 4);
    for (auto &b : indexes)
        b = uint8_t(random() % 16);
    // Colour bytes are 0, 50, 100 or 150. With so few values neighbours are often equal, which
    // mixes repeats with changing bytes in the run-length channels.
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = uint8_t(i % 4 == 0 ? 0xFF : random() % 4 * 50);
    Writer writer;
    // The 128 x 128 picture is one flat value so that its channels pack small. Size matters, since
    // each byte of the file costs up to four mutations of twelve loads each, 48 in all.
    writer.Element("ics#", Bytes(64, 0x3C))
        .Element("ics4", icns::PackNibbles(indexes))
        .Element("is32", icns::EncodeChannels(argb, false))
        .Element("s8mk", Bytes(256, 0x80))
        .Element("it32", icns::EncodeChannels(Bytes(128 * 128 * 4, 0x40), true));
    if (offsets)
        *offsets = writer.Offsets();
    return writer.Build();
}

// The newer types and payloads, small enough to sweep byte by byte.
Bytes ModernFile(std::vector<uint32_t> *offsets = nullptr)
{
    std::mt19937 random(3);
    // The generator is captured by reference and moves on with each call, so the three 16 x 16
    // pictures differ from one another.
    auto draw = [&](int side) {
        Bytes argb(size_t(side) * side * 4);
        for (size_t i = 0; i < argb.size(); i++)
            argb[i] = uint8_t(random() % 3 * 100);
        return argb;
    };
    Writer writer;
    writer.Element("TOC ", Bytes(16, 0))
        .Element("ic04", icns::EncodeArgbPayload(draw(16)))
        .Element("icp4", icns::EncodePngFromArgb(16, 16, draw(16)))
        .Element("is32", icns::EncodeChannels(draw(16), false))
        .Element("icsb", icns::EncodeArgbPayload(draw(18)))
        .Element("ic11", icns::EncodePngFromArgb(32, 32, draw(32)));
    if (offsets)
        *offsets = writer.Offsets();
    return writer.Build();
}

// What was read later: channels in icp4, a PNG of its own size, sb24, and a
// nested family with its own mask.
Bytes LaterFile(std::vector<uint32_t> *offsets = nullptr)
{
    auto stripes = [](int width, int height) {
        Bytes argb(size_t(width) * height * 4);
        // i / 4 is the pixel number: of every seven pixels three are 0x30 and four are 0xC0, alpha
        // included. Since 16 is no multiple of 7, the stripes shift from row to row.
        for (size_t i = 0; i < argb.size(); i++)
            argb[i] = uint8_t(i / 4 % 7 < 3 ? 0x30 : 0xC0);
        return argb;
    };
    // Built as a complete file, then embedded without its first 8 bytes, the file header, so the
    // nested payload starts directly at the is32 element.
    const Bytes dark = Writer().Element("is32", icns::EncodeChannels(stripes(16, 16), false)).Element("s8mk", Bytes(256, 0x90)).Build();
    Writer writer;
    writer.Element("icp4", icns::EncodeChannels(stripes(16, 16), false))
        .Element("s8mk", Bytes(256, 0x40))
        .Element("ic07", icns::EncodePngFromArgb(20, 10, stripes(20, 10)))
        .Element("sb24", icns::EncodePngFromArgb(24, 24, stripes(24, 24)))
        .Element("\xFD\xD9\x2F\xA8", Bytes(dark.begin() + 8, dark.end()));
    // These are the outer elements only. The headers inside the nested family are reached by the
    // byte sweep, not by the header sweep.
    if (offsets)
        *offsets = writer.Offsets();
    return writer.Build();
}

Bytes JpegFile()
{
    std::vector<icns::Jp2Component> components(4);
    // Each component is a vertical ramp, offset by 40 from the one before: component 1 starts at
    // 40 in row 0 and wraps to 0 in row 216.
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < 256 * 256; i++)
            components[size_t(k)].samples.push_back((i / 256 + k * 40) % 256);
    return Writer().Element("ic08", icns::EncodeJp2(256, 256, components)).Build();
}

// An ASSERT inside LoadAll returns from LoadAll alone, so after a failed mutation the sweep goes
// on to the next one.
class LoadMutationTest : public PlatformTest {
protected:
    // Loads every picture the file may hold, and one past them, whole and
    // its header alone: the header-only load refuses what the whole one
    // refuses from the file's structure and headers, and takes what it takes.
    void LoadAll(const Bytes &file, const std::string &what)
    {
        const std::string path = Write("m.icns", file);
        for (ULONG index = 0; index < 6; index++) {
            testing_support::Picture picture = testing_support::ReadPicture(*program, path, index);
            ASSERT_TRUE(ErrorTable.count(picture.code)) << what << ": picture " << index << " gave " << picture.code;
            const testing_support::Picture header = testing_support::ReadPicture(*program, path, index, true);
            if (picture.object) {
                ASSERT_TRUE(header.object) << what << ": picture " << index << " gave " << header.code << " alone";
            } else if (!header.object || !InsideCompressedData(picture, header)) {
                // This also catches a header-only load that succeeds where the whole load failed
                // on structure, because the two codes then differ.
                ASSERT_EQ(header.code, picture.code) << what << ": picture " << index << ", cause " << picture.cause;
            }
            // Either load may have succeeded, so this relies on ReadPicture disposing of its
            // object before it returns. The object pointer serves only as a sign of success and
            // must not be used.
            ASSERT_EQ(CountLive(), NothingAlive) << what << ": picture " << index;
        }
    }
};

TEST_F(LoadMutationTest, EveryByteFlippedZeroedAndFilledAndEveryLengthCut)
{
    for (const Bytes &file : {ClassicFile(), ModernFile(), LaterFile()}) {
        for (size_t at = 0; at < file.size(); at++) {
            const std::string where = "byte " + std::to_string(at);
            for (auto [change, what] : {std::pair{0, " flipped"}, std::pair{1, " set to 00"}, std::pair{2, " set to FF"}}) {
                Bytes changed = file;
                // A byte that already is 00 or FF comes out unchanged from one of these, and that
                // copy is skipped.
                changed[at] = change == 0 ? uint8_t(~file[at]) : change == 1 ? 0x00 : 0xFF;
                if (changed != file)
                    LoadAll(changed, where + what);
            }
            // The cuts run from an empty file to one that lacks just its last byte.
            LoadAll(Bytes(file.begin(), file.begin() + long(at)), "cut to " + std::to_string(at));
        }
    }
}

TEST_F(LoadMutationTest, EveryHeaderBitFlippedAndEveryLengthMovedByOne)
{
    for (auto make : {ClassicFile, ModernFile, LaterFile}) {
        std::vector<uint32_t> offsets;
        const Bytes file = make(&offsets);
        for (uint32_t element : offsets) {
            // Bits 0 to 31 are the type and 32 to 63 the big-endian length, highest bit first.
            for (uint32_t bit = 0; bit < 64; bit++) {
                Bytes flipped = file;
                flipped[element + bit / 8] ^= uint8_t(0x80 >> (bit % 8));
                LoadAll(flipped, "header at " + std::to_string(element) + ", bit " + std::to_string(bit));
            }
            // The casts come before the shifts because a byte promotes to int, where a value of
            // 0x80 or more shifted by 24 would not fit.
            const uint32_t length = (uint32_t(file[element + 4]) << 24) | (uint32_t(file[element + 5]) << 16) |
                                    (uint32_t(file[element + 6]) << 8) | file[element + 7];
            // Borrows and carries reach lengths that no single flipped bit does: the 72 of ics#,
            // 0x48, becomes 0x47, four bits away.
            for (uint32_t moved : {length - 1, length + 1}) {
                Bytes changed = file;
                for (int i = 0; i < 4; i++)
                    changed[element + 4 + size_t(i)] = uint8_t(moved >> (24 - 8 * i));
                LoadAll(changed, "length at " + std::to_string(element) + " set to " + std::to_string(moved));
            }
        }
    }
}

TEST_F(LoadMutationTest, DamagedJpegPayloads)
{
    const Bytes file = JpegFile();
    std::mt19937 random(2);
    for (int round = 0; round < 150; round++) {
        Bytes damaged = file;
        // The first 16 bytes, file header and element header, are spared so that damage lands in
        // the payload.
        const size_t at = 16 + random() % (file.size() - 16);
        // The mask is 1 to 255, never 0, so the byte really changes.
        damaged[at] ^= uint8_t(1 + random() % 255);
        LoadAll(damaged, "byte " + std::to_string(at) + " changed");
    }
    // Roughly forty cuts stand in for one per byte, the first leaving an element header with no
    // payload behind it.
    for (size_t keep = 16; keep < file.size(); keep += file.size() / 40)
        LoadAll(Bytes(file.begin(), file.begin() + long(keep)), "cut to " + std::to_string(keep));
}

TEST_F(LoadMutationTest, EveryAllocationFailedInTurn)
{
    using standin::Allocation;
    const std::string classic = Write("classic.icns", ClassicFile());
    const std::string jpeg = Write("jpeg.icns", JpegFile());
    const std::string modern = Write("modern.icns", ModernFile());
    const std::string later = Write("later.icns", LaterFile());
    for (Allocation kind : {Allocation::AllocVec, Allocation::AllocBitMap, Allocation::AllocRaster, Allocation::NewObject,
                            Allocation::Decompressor, Allocation::Stream, Allocation::PngDecoder}) {
        for (const std::string &path : {classic, jpeg, modern, later}) {
            // The JPEG file has a single element, so its higher indexes exercise failures on the
            // way to refusing an absent picture.
            for (ULONG index = 0; index < 5; index++) {
                // A load making three allocations of this kind fails at k = 1, 2 and 3; at k = 4
                // the count of 3 ends the loop. A kind the load does not use ends at k = 1.
                for (unsigned k = 1;; k++) {
                    // The previous round may have left its failure armed, and the allocation count
                    // has to start again from zero for the comparison with k.
                    standin::ClearFaults();
                    standin::FailAllocation(kind, k);
                    testing_support::Picture picture = testing_support::ReadPicture(*program, path, index);
                    ASSERT_TRUE(ErrorTable.count(picture.code)) << picture.code;
                    ASSERT_EQ(CountLive(), NothingAlive);
                    if (standin::AllocationsMade(kind) < k)
                        break;  // the load made fewer allocations than that: all have failed once
                    EXPECT_EQ(picture.object, nullptr) << "allocation " << k << " failed unnoticed";
                }
            }
        }
    }
}

}  // namespace
