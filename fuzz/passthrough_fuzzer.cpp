// libFuzzer target: any bytes as an icns file (its PNG payloads' chunk CRCs
// mended), and for each picture the command's own decision, from the header and payload alone, whether its
// PNG payload is written as it is. What it would write is then read as
// strictly as the strictest viewer reads it (every CRC to IEND, nothing
// after, no animation; libspng and libpng to IEND), by the platform's PNG
// datatype and by Pillow, and must load whole in each and show the class's
// pixels. Nothing may stay alive.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include "format/big_endian.h"
#include "format/emblem_attributes.h"
#include "fuzz/class_platform.h"
#include "tests/support/icns_walk.h"
#include "tests/support/strict_png.h"
#include "tools/emblem/png_check.h"

namespace {

ClassPlatform *running = nullptr;

// Pillow, running beside the campaign (fuzz/pillow_reader.py), Debian's for
// Debian's interpreter; where it is not installed the oracle says so once
// and reads without it.
bool pillowInstalled = false;
FILE *toPillow = nullptr, *fromPillow = nullptr;
pid_t pillow = 0;

void StartPillow()
{
    if (toPillow) {
        std::fclose(toPillow);
        std::fclose(fromPillow);
        waitpid(pillow, nullptr, 0);
    }
    int requests[2], answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0)
        std::abort();
    pillow = fork();
    if (pillow == 0) {
        dup2(requests[0], 0);
        dup2(answers[1], 1);
        close(requests[1]);
        close(answers[0]);
        execl("/usr/bin/python3", "python3", EMBLEM_SOURCE_DIR "/fuzz/pillow_reader.py", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(requests[0]);
    close(answers[1]);
    toPillow = fdopen(requests[1], "wb");
    fromPillow = fdopen(answers[0], "rb");
}

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "passthrough_fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    running = StartClassPlatform();
    // A reader gone leaves a write to its pipe failing, not the campaign.
    signal(SIGPIPE, SIG_IGN);
    pillowInstalled = std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") == 0;
    if (pillowInstalled)
        StartPillow();
    else
        std::fprintf(stderr, "passthrough_fuzzer: Pillow (python3-pil) is not installed: no reading with it\n");
    return 0;
}

// An object's pixels read back as RGBA; empty when there is no object, it
// is of another size, or it gives none.
std::basic_string<uint8_t> PixelsOf(ClassPlatform &platform, Object *o, ULONG width, ULONG height)
{
    std::basic_string<uint8_t> pixels;
    if (!o)
        return pixels;
    BitMapHeader *header = nullptr;
    platform.program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
    if (header->bmh_Width == width && header->bmh_Height == height) {
        pixels.resize(size_t(width) * height * 4);
        pdtBlitPixelArray read = {PDTM_READPIXELARRAY, pixels.data(), PBPAFMT_RGBA, width * 4, 0, 0, width, height};
        if (!platform.program->IIntuition->IDoMethodA(o, &read))
            pixels.clear();
    }
    return pixels;
}

// The picture's pixels as a whole load gives them, read back as RGBA;
// empty when it does not load.
std::basic_string<uint8_t> WholePixels(ClassPlatform &platform, ULONG index, ULONG width, ULONG height)
{
    Object *o = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(), DTA_SourceType,
                                                         DTST_FILE, PDTA_WhichPicture, index, TAG_DONE);
    const std::basic_string<uint8_t> pixels = PixelsOf(platform, o, width, height);
    platform.program->IIntuition->DisposeObject(o);
    return pixels;
}

// One request and its answer; false when the reader is gone.
bool AskPillow(std::span<const uint8_t> png, std::basic_string<uint8_t> *rgba)
{
    const uint8_t head[4] = {uint8_t(png.size() >> 24), uint8_t(png.size() >> 16), uint8_t(png.size() >> 8),
                             uint8_t(png.size())};
    uint8_t answer[4] = {};
    if (std::fwrite(head, 1, 4, toPillow) != 4 || std::fwrite(png.data(), 1, png.size(), toPillow) != png.size() ||
        std::fflush(toPillow) != 0 || std::fread(answer, 1, 4, fromPillow) != 4)
        return false;
    rgba->assign(size_t(ReadBigEndian32(answer)), 0);
    return std::fread(rgba->data(), 1, rgba->size(), fromPillow) == rgba->size();
}

// The PNG's pixels as Pillow shows them; empty when it refuses it. A reader
// gone is started again once: gone twice on one PNG, it died of it.
std::basic_string<uint8_t> PillowPixels(std::span<const uint8_t> png)
{
    std::basic_string<uint8_t> rgba;
    if (AskPillow(png, &rgba))
        return rgba;
    StartPillow();
    Check(AskPillow(png, &rgba), "Pillow's reader died reading a payload passed on");
    return rgba;
}

// The PNG's pixels as the platform's PNG datatype loads them, from memory.
std::basic_string<uint8_t> DatatypePixels(ClassPlatform &platform, std::span<const uint8_t> png, ULONG width, ULONG height)
{
    Object *o = platform.program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress,
                                                           png.data(), DTA_SourceSize, png.size(), TAG_DONE);
    const std::basic_string<uint8_t> pixels = PixelsOf(platform, o, width, height);
    platform.program->IDataTypes->DisposeDTObject(o);
    return pixels;
}

// Every whole chunk of every PNG payload given its right CRC, so that a
// mutation reaches the chunk and zlib rules behind the CRC check rather
// than stopping at it.
std::basic_string<uint8_t> WithCrcsMended(const uint8_t *data, size_t size)
{
    std::basic_string<uint8_t> file(data, size);
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const icns::Piece &element : icns::WalkElements(file.data(), 8, file.size()))
        if (element.length >= 8 && std::equal(Signature, Signature + 8, file.begin() + long(element.data)))
            for (const icns::Piece &chunk : icns::WalkPngChunks(&file[element.data], element.length))
                WriteBigEndian32(&file[element.data + chunk.data + chunk.length],
                                 ULONG(crc32(0, &file[element.data + chunk.at + 4], uInt(4 + chunk.length))));
    return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ClassPlatform &platform = *running;
    const std::basic_string<uint8_t> mended = WithCrcsMended(data, size);
    platform.WriteInput(mended.data(), mended.size());
    for (ULONG index = 0; index < 4; index++) {
        // As the command decides: the header and the payload alone.
        UBYTE *payload = nullptr;
        Object *o = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(), DTA_SourceType,
                                                             DTST_FILE, PDTA_WhichPicture, index, EMBLEMA_HeaderOnly, TRUE,
                                                             EMBLEMA_GetPayload, &payload, TAG_DONE);
        if (!o) {
            Check(payload == nullptr, "a failed load handed out a payload");
            continue;
        }
        IPTR format = 0;
        BitMapHeader *header = nullptr;
        const EmblemElement *element = nullptr;
        platform.program->IDataTypes->GetDTAttrs(o, EMBLEMA_PayloadFormat, &format, PDTA_BitMapHeader, &header,
                                                 EMBLEMA_Element, &element, TAG_DONE);
        const ULONG width = header->bmh_Width, height = header->bmh_Height;
        const std::span<const uint8_t> bytes(payload, payload ? element->ee_Length - 8 : 0);
        if (format == EMBLEMPF_Png && emblem::IsWholeRgba8Png(bytes, width, height)) {
            uint32_t strictWidth = 0, strictHeight = 0;
            std::string why;
            const icns::Bytes strict = testing_support::DecodePngStrictly(bytes.data(), bytes.size(), &strictWidth, &strictHeight, &why);
            Check(!strict.empty(), "a payload passed on as it is is refused by a strict reader");
            Check(strictWidth == width && strictHeight == height, "a payload passed on is of another size");
            const std::basic_string<uint8_t> pixels = WholePixels(platform, index, width, height);
            Check(!pixels.empty(), "a payload passed on as it is does not load whole");
            Check(std::equal(strict.begin(), strict.end(), pixels.begin(), pixels.end()),
                  "a payload passed on shows other pixels than the class's");
            Check(DatatypePixels(platform, bytes, width, height) == pixels,
                  "a payload passed on is refused by the PNG datatype, or shows other pixels there");
            Check(!pillowInstalled || PillowPixels(bytes) == pixels,
                  "a payload passed on is refused by Pillow, or shows other pixels there");
        }
        platform.program->IExec->FreeVec(payload);
        platform.program->IIntuition->DisposeObject(o);
        Check(standin::LiveCount(standin::Resource::Block) == 0, "a block was left alive");
        Check(standin::LiveCount(standin::Resource::Object) == 0, "an object was left alive");
        Check(standin::LiveCount(standin::Resource::File) == 0, "a file was left open");
    }
    return 0;
}
