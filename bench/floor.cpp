// The least a converter of one icns picture must do, for bench/peers.sh to
// time emblem against: read the file, find the element, decode its PNG
// payload with libspng (or its run-length channels and 8-bit mask), and
// encode the pixels with libspng at the settings emblem had before it had
// an encoder of its own (zlib's fastest level, every row filtered "up").
// No checks beyond what keeps it from crashing on the bench's own files.
// Usage: floor FILE TYPE OUT.png
#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/big_endian.h"
#include "tests/support/icns_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The payload of the file's first element of the type, empty when none.
Bytes Payload(const Bytes &file, const char *type)
{
    for (const icns::Piece &element : icns::WalkElements(file))
        if (element.type == std::string(type, 4))
            return Bytes(file.begin() + long(element.data), file.begin() + long(element.data + element.length));
    return {};
}

// Run-length channels, red then green then blue, into RGBA.
bool UnpackChannels(const Bytes &payload, size_t start, size_t pixels, Bytes *rgba)
{
    size_t at = start;
    for (int channel = 0; channel < 3; channel++) {
        for (size_t i = 0; i < pixels;) {
            if (at >= payload.size())
                return false;
            const uint8_t control = payload[at++];
            const bool run = control & 0x80;
            const size_t count = run ? control - 125 : control + 1;
            if (i + count > pixels || at + (run ? 1 : count) > payload.size())
                return false;
            for (size_t k = 0; k < count; k++)
                (*rgba)[4 * (i + k) + size_t(channel)] = payload[run ? at : at + k];
            at += run ? 1 : count;
            i += count;
        }
    }
    return true;
}

bool Encode(uint32_t width, uint32_t height, Bytes &rgba, const char *out)
{
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    int windowBits = 9;
    while (windowBits < 15 && (size_t(1) << windowBits) < rgba.size() + height)
        windowBits++;
    spng_set_option(ctx, SPNG_IMG_WINDOW_BITS, windowBits);
    spng_set_option(ctx, SPNG_IMG_MEM_LEVEL, windowBits - 7 > 1 ? windowBits - 7 : 1);
    spng_ihdr ihdr = {};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int error = spng_set_ihdr(ctx, &ihdr);
    if (!error)
        error = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void *png = error ? nullptr : spng_get_png_buffer(ctx, &size, &error);
    spng_ctx_free(ctx);
    FILE *f = png ? std::fopen(out, "wb") : nullptr;
    bool written = f && std::fwrite(png, 1, size, f) == size;
    if (f)
        written &= std::fclose(f) == 0;
    std::free(png);
    return written;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor FILE TYPE OUT.png\n");
        return 2;
    }
    FILE *f = std::fopen(argv[1], "rb");
    if (!f)
        return 1;
    Bytes file;
    uint8_t buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        file.insert(file.end(), buffer, buffer + got);
    std::fclose(f);

    const Bytes payload = Payload(file, argv[2]);
    if (payload.size() < 8)
        return 1;
    uint32_t width = 0, height = 0;
    Bytes rgba;
    if (payload[0] == 0x89 && payload[1] == 'P') {
        spng_ctx *ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, payload.data(), payload.size());
        spng_ihdr ihdr = {};
        size_t size = 0;
        int error = spng_get_ihdr(ctx, &ihdr);
        if (!error)
            error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
        if (!error) {
            rgba.resize(size);
            error = spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        }
        spng_ctx_free(ctx);
        if (error)
            return 1;
        width = ihdr.width;
        height = ihdr.height;
    } else {
        // The classic run-length kinds: it32's channels after four zero bytes.
        const char *type = argv[2];
        width = height = std::strcmp(type, "it32") == 0 ? 128 : std::strcmp(type, "ih32") == 0 ? 48 : std::strcmp(type, "il32") == 0 ? 32 : 16;
        const size_t pixels = size_t(width) * height;
        rgba.assign(pixels * 4, 0xFF);
        if (!UnpackChannels(payload, std::strcmp(type, "it32") == 0 ? 4 : 0, pixels, &rgba))
            return 1;
        const char *maskType = std::strcmp(type, "it32") == 0 ? "t8mk" : std::strcmp(type, "ih32") == 0 ? "h8mk" : std::strcmp(type, "il32") == 0 ? "l8mk" : "s8mk";
        const Bytes mask = Payload(file, maskType);
        for (size_t i = 0; i < pixels && i < mask.size(); i++)
            rgba[4 * i + 3] = mask[i];
    }
    return Encode(width, height, rgba, argv[3]) ? 0 : 1;
}
