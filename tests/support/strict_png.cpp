#include "tests/support/strict_png.h"

#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>

namespace testing_support {

icns::Bytes DecodePngStrictly(const uint8_t *bytes, size_t size, uint32_t *width, uint32_t *height, std::string *why)
{
    *width = *height = 0;
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, Signature, 8) != 0) {
        *why = "no PNG signature";
        return {};
    }
    size_t at = 8;
    bool ended = false, colourManaged = false;
    while (!ended) {
        if (size - at < 12) {
            *why = "no IEND";
            return {};
        }
        const uint32_t length = uint32_t(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
        const std::string type(reinterpret_cast<const char *>(bytes + at + 4), 4);
        if (length > size - at - 12) {
            *why = type + " runs past the end";
            return {};
        }
        const uint8_t *crc = bytes + at + 8 + length;
        if (uint32_t(crc[0] << 24 | crc[1] << 16 | crc[2] << 8 | crc[3]) != crc32(0, bytes + at + 4, 4 + length)) {
            *why = type + "'s CRC is wrong";
            return {};
        }
        if (type == "acTL" || type == "fcTL" || type == "fdAT") {
            *why = "an animation chunk, " + type;
            return {};
        }
        ended = type == "IEND";
        colourManaged |= type == "gAMA" || type == "cHRM" || type == "iCCP" || type == "sRGB" || type == "cICP";
        at += 12 + length;
    }
    if (at != size) {
        *why = std::to_string(size - at) + " bytes after IEND";
        return {};
    }
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_png_buffer(ctx, bytes, size);
    spng_ihdr ihdr = {};
    size_t decoded = 0;
    icns::Bytes rgba;
    int error = spng_get_ihdr(ctx, &ihdr);
    if (!error)
        error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &decoded);
    if (!error) {
        rgba.resize(decoded);
        error = spng_decode_image(ctx, rgba.data(), decoded, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    // The chunks after the image too, to IEND.
    if (!error)
        error = spng_decode_chunks(ctx);
    spng_ctx_free(ctx);
    if (error) {
        *why = std::string("libspng: ") + spng_strerror(error);
        return {};
    }
    // libpng's simplified reader, as most programs read PNG, takes it too.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    icns::Bytes again;
    if (png_image_begin_read_from_memory(&image, bytes, size)) {
        image.format = PNG_FORMAT_RGBA;
        again.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, again.data(), 0, nullptr))
            again.clear();
    }
    if (again.empty() || image.warning_or_error & PNG_IMAGE_ERROR) {
        *why = std::string("libpng: ") + image.message;
        png_image_free(&image);
        return {};
    }
    png_image_free(&image);
    // Its pixels too, where it has no colour space to convert from.
    if (ihdr.bit_depth == 8 && !colourManaged && again != rgba) {
        *why = "libpng and libspng decode it to other pixels";
        return {};
    }
    *width = ihdr.width;
    *height = ihdr.height;
    return rgba;
}

}  // namespace testing_support
