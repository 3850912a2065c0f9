#include "tools/emblem/png_check.h"

#include <libdeflate.h>
#include <zlib.h>

#include <vector>

#include "format/big_endian.h"
#include "format/png_layout.h"

namespace emblem {
namespace {

// The zlib stream of the image data, fed a chunk at a time and inflated
// a window at a time, so that checking a picture's rows costs no block of
// their size: whether it makes exactly the filtered rows (each row's filter
// byte one PNG knows), its Adler-32 right, ending where the chunks end. The
// deflate data is inflated raw and the Adler-32 taken by libdeflate, which
// sums several times faster than zlib.
class RowStream {
public:
    RowStream(uint32_t width, uint32_t height)
    {
        BeginPngRowsCheck(&rows_, width, height);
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
            ok_ = ZlibHeaderFits(header_[0], header_[1]);
            // A window shorter than the rows: kept to look for a reference
            // beyond it, which a reader that sizes its window so refuses.
            smallWindow_ = ok_ && (UQUAD(1) << ZlibWindowBits(header_[0])) < rows_.prc_Expected;
        }
        if (smallWindow_)
            deflated_.insert(deflated_.end(), data, data + length);
        z_.next_in = const_cast<Bytef *>(data);
        z_.avail_in = uInt(length);
        while (ok_ && !ended_ && z_.avail_in > 0) {
            uint8_t window[65536];
            z_.next_out = window;
            z_.avail_out = sizeof window;
            const int status = inflate(&z_, Z_NO_FLUSH);
            const size_t made = sizeof window - z_.avail_out;
            if ((status != Z_OK && status != Z_STREAM_END) || !CheckPngRows(&rows_, window, ULONG(made)))
                return ok_ = false;
            adler_ = libdeflate_adler32(adler_, window, made);
            ended_ = status == Z_STREAM_END;
        }
        if (ended_) {
            trailer_.insert(trailer_.end(), z_.next_in, z_.next_in + z_.avail_in);
            z_.avail_in = 0;
            ok_ = ok_ && trailer_.size() <= 4;
        }
        return ok_;
    }

    bool Whole()
    {
        if (!(ok_ && ended_ && PngRowsComplete(&rows_) && trailer_.size() == 4 && ReadBigEndian32(trailer_.data()) == adler_))
            return false;
        if (!smallWindow_)
            return true;
        header_.insert(header_.end(), deflated_.begin(), deflated_.end());
        return ZlibStreamFits(header_.data(), ULONG(header_.size()), rows_.prc_Expected);
    }

private:
    z_stream z_{};
    PngRowsCheck rows_;
    uint32_t adler_ = 1;
    std::vector<uint8_t> header_, trailer_, deflated_;
    bool ok_ = false, headerChecked_ = false, ended_ = false, smallWindow_ = false;
};

// How long a compressed chunk's zlib stream inflates to, a window at a
// time, stopping past limit.
LONG InflatedLength(PngChunkReader *, const UBYTE *data, ULONG length, ULONG limit)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(length);
    uint64_t made = 0;
    int status = Z_OK;
    while (status == Z_OK && made <= limit) {
        uint8_t window[65536];
        z.next_out = window;
        z.avail_out = sizeof window;
        status = inflate(&z, Z_NO_FLUSH);
        made += sizeof window - z.avail_out;
    }
    const bool whole = status == Z_STREAM_END && z.avail_in == 0 && made <= limit;
    inflateEnd(&z);
    return whole ? LONG(made) : -1;
}

}  // namespace

// The chunks walked by the system's rules, their CRCs taken by libdeflate,
// the image data fed to the row stream.
struct StreamingReader : PngChunkReader {
    RowStream *rows;
};

bool IsWholeRgba8Png(std::span<const uint8_t> bytes, uint32_t width, uint32_t height)
{
    if (bytes.size() > 0xFFFFFFFFu)
        return false;
    RowStream rows(width, height);
    StreamingReader reader;
    reader.pcr_Crc32 = [](PngChunkReader *, ULONG crc, const UBYTE *data, ULONG length) {
        return ULONG(libdeflate_crc32(crc, data, length));
    };
    reader.pcr_ImageData = [](PngChunkReader *self, const UBYTE *data, ULONG length) -> BOOL {
        return static_cast<StreamingReader *>(self)->rows->Feed(data, length);
    };
    reader.pcr_InflatedLength = InflatedLength;
    reader.rows = &rows;
    return WalkRgba8Png(bytes.data(), ULONG(bytes.size()), width, height, &reader) && rows.Whole();
}

}  // namespace emblem
