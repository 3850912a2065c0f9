// Lays PNG pictures side by side on a checkerboard, so that transparency
// shows: the contact sheet in the README.
#include <cstdio>
#include <spng.h>
#include <string>
#include <vector>

namespace {

// Four bytes a pixel, rows from the top with no padding between them.
struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Decodes to 8-bit RGBA whatever colour type the file uses. The context and the file are released
// on failure too, once the file is open.
bool ReadPng(const char *path, Image *image)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return false;
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_png_file(ctx, file);
    spng_ihdr ihdr;
    size_t size = 0;
    bool ok = spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        image->width = ihdr.width;
        image->height = ihdr.height;
        image->rgba.resize(size);
        ok = spng_decode_image(ctx, image->rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    spng_ctx_free(ctx);
    std::fclose(file);
    return ok;
}

}  // namespace

// Reads all the inputs before painting, because the sheet's size depends on every one of them.
int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: contact_sheet OUTPUT.png INPUT.png...\n");
        return 2;
    }
    std::vector<Image> images;
    const uint32_t gap = 12;
    // Pictures 32 and 64 wide make 12 + 44 + 76 = 132.
    uint32_t width = gap, height = 0;
    for (int i = 2; i < argc; i++) {
        Image image;
        if (!ReadPng(argv[i], &image)) {
            std::fprintf(stderr, "contact_sheet: cannot read %s\n", argv[i]);
            return 1;
        }
        width += image.width + gap;
        height = std::max(height, image.height);
        images.push_back(std::move(image));
    }
    height += 2 * gap;
    std::vector<uint8_t> sheet(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < width; x++) {
            // Squares of 8 x 8 pixels: (8, 0) is dark, (8, 8) light again.
            const uint8_t shade = ((x / 8 + y / 8) % 2) ? 0xDD : 0xF4;
            uint8_t *p = &sheet[(size_t(y) * width + x) * 4];
            p[0] = p[1] = p[2] = shade;
            p[3] = 0xFF;
        }
    uint32_t left = gap;
    for (const Image &image : images) {
        // Pictures stand on a common baseline: with a tallest of 64 the sheet is 88 high, so one
        // of 32 starts at 44 and ends at 76, a gap above the bottom edge.
        const uint32_t top = gap + (height - 2 * gap - image.height);
        for (uint32_t y = 0; y < image.height; y++)
            for (uint32_t x = 0; x < image.width; x++) {
                const uint8_t *s = &image.rgba[(size_t(y) * image.width + x) * 4];
                uint8_t *d = &sheet[(size_t(top + y) * width + left + x) * 4];
                // Straight alpha over an opaque background, so the sheet's own alpha stays 0xFF.
                // Black at alpha 128 over 0xF4 gives 244 * 127 / 255 = 121.
                for (int c = 0; c < 3; c++)
                    d[c] = uint8_t((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
            }
        left += image.width + gap;
    }
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    FILE *out = std::fopen(argv[1], "wb");
    if (!out)
        return 1;
    spng_set_png_file(ctx, out);
    spng_ihdr ihdr = {};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    // SPNG_FMT_PNG says the buffer is already in the header's format; the finalize flag ends the
    // file properly.
    const int result = spng_encode_image(ctx, sheet.data(), sheet.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    spng_ctx_free(ctx);
    std::fclose(out);
    return result == 0 ? 0 : 1;
}
