#include "tools/emblem/png_check.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "format/big_endian.h"
#include "format/payload_format.h"

namespace emblem {
namespace {

bool TypeIs(const uint8_t *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

// Four letters; the third upper case, as no PNG defines another yet.
bool PlausibleType(const uint8_t *type)
{
    for (int i = 0; i < 4; i++)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return (type[2] & 0x20) == 0;
}

bool Critical(const uint8_t *type)
{
    return (type[0] & 0x20) == 0;
}

// The zlib stream of the IDAT chunks, fed a chunk at a time and inflated
// a window at a time, so that checking a picture's rows costs no block of
// their size: whether it makes exactly the filtered rows (each row's filter
// byte one PNG knows), its Adler-32 right, ending where the chunks end. The
// deflate data is inflated raw and the Adler-32 taken by libdeflate, which
// sums several times faster than zlib.
class RowStream {
public:
    RowStream(uint32_t width, uint32_t height) : rowBytes_(1 + uint64_t(width) * 4), wanted_(rowBytes_ * height)
    {
        ok_ = inflateInit2(&z_, -15) == Z_OK;
    }
    ~RowStream() { inflateEnd(&z_); }
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    bool Feed(const uint8_t *data, size_t length)
    {
        for (; ok_ && length > 0 && header_.size() < 2; data++, length--)
            header_.push_back(*data);
        if (ok_ && header_.size() == 2 && !headerChecked_) {
            headerChecked_ = true;
            // Deflate, a window PNG allows, no preset dictionary.
            ok_ = (header_[0] & 0x0F) == 8 && (header_[0] >> 4) <= 7 && (header_[0] << 8 | header_[1]) % 31 == 0 &&
                  !(header_[1] & 0x20);
        }
        z_.next_in = const_cast<Bytef *>(data);
        z_.avail_in = uInt(length);
        while (ok_ && !ended_ && z_.avail_in > 0) {
            uint8_t window[65536];
            z_.next_out = window;
            z_.avail_out = sizeof window;
            const int status = inflate(&z_, Z_NO_FLUSH);
            const size_t made = sizeof window - z_.avail_out;
            if ((status != Z_OK && status != Z_STREAM_END) || made > wanted_ - produced_)
                return ok_ = false;
            for (uint64_t row = (produced_ + rowBytes_ - 1) / rowBytes_ * rowBytes_; row < produced_ + made; row += rowBytes_)
                if (window[row - produced_] > 4)
                    return ok_ = false;
            adler_ = libdeflate_adler32(adler_, window, made);
            produced_ += made;
            ended_ = status == Z_STREAM_END;
        }
        if (ended_) {
            trailer_.insert(trailer_.end(), z_.next_in, z_.next_in + z_.avail_in);
            z_.avail_in = 0;
            ok_ = ok_ && trailer_.size() <= 4;
        }
        return ok_;
    }

    bool Whole() const { return ok_ && ended_ && produced_ == wanted_ && trailer_.size() == 4 && ReadBigEndian32(trailer_.data()) == adler_; }

private:
    z_stream z_{};
    uint64_t rowBytes_, wanted_, produced_ = 0;
    uint32_t adler_ = 1;
    std::vector<uint8_t> header_, trailer_;
    bool ok_ = false, headerChecked_ = false, ended_ = false;
};

}  // namespace

bool IsWholeRgba8Png(std::span<const uint8_t> bytes, uint32_t width, uint32_t height)
{
    if (bytes.size() < sizeof PngSignature || !std::equal(PngSignature, PngSignature + 8, bytes.begin()) || width == 0 ||
        height == 0)
        return false;
    RowStream rows(width, height);
    enum { BeforeImage, InImage, AfterImage } stage = BeforeImage;
    size_t at = sizeof PngSignature;
    bool first = true;
    while (bytes.size() - at >= 12) {
        const uint8_t *chunk = bytes.data() + at;
        const uint32_t length = ReadBigEndian32(chunk);
        const uint8_t *type = chunk + 4, *data = chunk + 8;
        if (length > 0x7FFFFFFF || length > bytes.size() - at - 12 || !PlausibleType(type))
            return false;
        if (ReadBigEndian32(data + length) != libdeflate_crc32(0, type, 4 + size_t(length)))
            return false;
        at += 12 + size_t(length);
        if (first != TypeIs(type, "IHDR"))
            return false;
        if (first) {
            first = false;
            if (length != 13 || ReadBigEndian32(data) != width || ReadBigEndian32(data + 4) != height || data[8] != 8 ||
                data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
        } else if (TypeIs(type, "IDAT")) {
            if (stage == AfterImage || !rows.Feed(data, length))
                return false;
            stage = InImage;
        } else if (TypeIs(type, "IEND")) {
            return length == 0 && at == bytes.size() && stage != BeforeImage && rows.Whole();
        } else if (TypeIs(type, "PLTE")) {
            // A suggested palette, which only precedes the image.
            if (stage != BeforeImage)
                return false;
        } else if (TypeIs(type, "acTL") || TypeIs(type, "fcTL") || TypeIs(type, "fdAT") || Critical(type)) {
            return false;
        } else if (stage == InImage) {
            stage = AfterImage;
        }
    }
    return false;
}

}  // namespace emblem
