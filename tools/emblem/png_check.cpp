#include "tools/emblem/png_check.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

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

// The zlib stream of the IDAT chunks, fed a chunk at a time and inflated a
// window at a time: whether it makes exactly the filtered rows and ends
// where the chunks end.
class RowStream {
public:
    RowStream(uint32_t width, uint32_t height) : rowBytes_(1 + uint64_t(width) * 4), wanted_(rowBytes_ * height)
    {
        ok_ = inflateInit(&z_) == Z_OK;
    }
    ~RowStream() { inflateEnd(&z_); }
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    bool Feed(const uint8_t *data, uint32_t length)
    {
        z_.next_in = const_cast<Bytef *>(data);
        z_.avail_in = length;
        while (ok_ && z_.avail_in > 0) {
            if (ended_)
                return ok_ = false;  // bytes after the stream's end
            uint8_t window[65536];
            z_.next_out = window;
            z_.avail_out = sizeof window;
            const int status = inflate(&z_, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END)
                return ok_ = false;
            ended_ = status == Z_STREAM_END;
            const size_t made = sizeof window - z_.avail_out;
            if (made > wanted_ - produced_)
                return ok_ = false;
            for (uint64_t row = (produced_ + rowBytes_ - 1) / rowBytes_ * rowBytes_; row < produced_ + made; row += rowBytes_)
                if (window[row - produced_] > 4)
                    return ok_ = false;
            produced_ += made;
            if (status == Z_OK && made == 0 && z_.avail_in > 0)
                return ok_ = false;
        }
        return ok_;
    }

    bool Whole() const { return ok_ && ended_ && produced_ == wanted_; }

private:
    z_stream z_{};
    uint64_t rowBytes_, wanted_, produced_ = 0;
    bool ok_ = false, ended_ = false;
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
