// libFuzzer target: any bytes as an icns file, every picture index up to a
// few, through the class as a program loads it, then again with the
// directory its count stored handed back, altered by the input's own last
// bytes. Nothing may stay alive. The platform is booted without the tests'
// rig: no journal of library calls grows over a campaign of days.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "format/emblem_attributes.h"
#include "fuzz/class_platform.h"

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "load_fuzzer: %s\n", what);
        std::abort();
    }
}

void CheckNothingAlive()
{
    Check(standin::LiveCount(standin::Resource::Block) == 0, "a block was left alive");
    Check(standin::LiveCount(standin::Resource::BitMap) == 0, "a bitmap was left alive");
    Check(standin::LiveCount(standin::Resource::Raster) == 0, "a raster was left alive");
    Check(standin::LiveCount(standin::Resource::Object) == 0, "an object was left alive");
    Check(standin::LiveCount(standin::Resource::File) == 0, "a file was left open");
    Check(standin::LiveCount(standin::Resource::CodecObject) == 0, "a codec object was left alive");
}

// The file's directory as a count stores it, each of its bytes past the
// header changed by the input's last bytes in turn, handed back for every
// picture index: a directory that does not hold is refused or walked past,
// never followed.
void LoadWithAlteredDirectory(ClassPlatform &platform, const uint8_t *data, size_t size)
{
    ULONG count = 0;
    EmblemDirectory *made = nullptr;
    Object *o = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(), DTA_SourceType,
                                                         DTST_FILE, PDTA_GetNumPictures, &count, EMBLEMA_HeaderOnly, TRUE,
                                                         EMBLEMA_GetDirectory, &made, TAG_DONE);
    if (o)
        platform.program->IIntuition->DisposeObject(o);
    if (!made)
        return;
    std::basic_string<uint8_t> block(reinterpret_cast<uint8_t *>(made), made->ed_Size);
    platform.program->IExec->FreeVec(made);
    const size_t changes = size < 16 ? size : 16;
    for (size_t i = 0; i + 1 < changes; i += 2) {
        const size_t at = sizeof(EmblemDirectory) + data[size - 1 - i] * 7u % (block.size() - sizeof(EmblemDirectory) + 1);
        if (at < block.size())
            block[at] ^= data[size - 2 - i];
    }
    for (ULONG index = 0; index < 4; index++) {
        Object *known = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(),
                                                                 DTA_SourceType, DTST_FILE, PDTA_WhichPicture, index,
                                                                 EMBLEMA_KnownDirectory, block.data(), TAG_DONE);
        if (known)
            platform.program->IIntuition->DisposeObject(known);
        CheckNothingAlive();
    }
}

ClassPlatform *running = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    running = StartClassPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ClassPlatform &platform = *running;
    platform.WriteInput(data, size);
    for (ULONG index = 0; index < 4; index++) {
        ULONG count = 0, cause = 0;
        Object *o = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(), DTA_SourceType,
                                                             DTST_FILE, PDTA_WhichPicture, index, PDTA_GetNumPictures, &count,
                                                             EMBLEMA_GetInvalidCause, &cause, TAG_DONE);
        const LONG code = o ? 0 : platform.program->IDOS->IoErr();
        // Its header alone: whatever loads whole loads so, with the same
        // header; whatever fails whole fails so, with the same code, unless
        // the fault lies inside compressed data, which it does not decode.
        Object *header = platform.program->IIntuition->NewObject(platform.cl, nullptr, DTA_Name, platform.path.c_str(),
                                                                 DTA_SourceType, DTST_FILE, PDTA_WhichPicture, index,
                                                                 PDTA_GetNumPictures, &count, EMBLEMA_HeaderOnly, TRUE, TAG_DONE);
        const LONG headerCode = header ? 0 : platform.program->IDOS->IoErr();
        Check(!o || header, "a picture that loads whole does not load its header alone");
        if (!o && header) {
            IPTR format = 0;
            platform.program->IDataTypes->GetDTAttrs(header, EMBLEMA_PayloadFormat, &format, TAG_DONE);
            const bool inside = code == DTERROR_INVALID_DATA
                                    ? cause == EMBLEMIC_ChannelsDamaged || cause == EMBLEMIC_ArgbPlanesShort ||
                                          cause == EMBLEMIC_PngUndecodable || cause == EMBLEMIC_Jpeg2000Undecodable
                                    : format == EMBLEMPF_Png || format == EMBLEMPF_Jpeg2000;
            Check(inside, "a header-only load takes what the whole load refuses from the file's structure");
        }
        Check(o || header || headerCode == code, "a header-only load fails with another code than the whole load");
        if (o && header) {
            BitMapHeader *whole = nullptr, *alone = nullptr;
            platform.program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &whole, TAG_DONE);
            platform.program->IDataTypes->GetDTAttrs(header, PDTA_BitMapHeader, &alone, TAG_DONE);
            Check(whole->bmh_Width == alone->bmh_Width && whole->bmh_Height == alone->bmh_Height &&
                      whole->bmh_Depth == alone->bmh_Depth && whole->bmh_Masking == alone->bmh_Masking,
                  "a header-only load says another header than the whole load");
        }
        if (header)
            platform.program->IIntuition->DisposeObject(header);
        if (o) {
            pdtBlitPixelArray read = {PDTM_READPIXELARRAY, nullptr, PBPAFMT_RGBA, 0, 0, 0, 0, 0};
            BitMapHeader *header = nullptr;
            platform.program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
            std::basic_string<uint8_t> rgba(size_t(header->bmh_Width) * header->bmh_Height * 4, 0);
            read.pbpa_PixelData = rgba.data();
            read.pbpa_PixelArrayMod = ULONG(header->bmh_Width) * 4;
            read.pbpa_Width = header->bmh_Width;
            read.pbpa_Height = header->bmh_Height;
            Check(platform.program->IIntuition->IDoMethodA(o, &read) != 0, "a loaded picture gives no pixels back");
            platform.program->IIntuition->DisposeObject(o);
        }
        CheckNothingAlive();
    }
    LoadWithAlteredDirectory(platform, data, size);
    return 0;
}
