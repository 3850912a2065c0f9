/*
 * Builds icns files and their payloads in memory as byte vectors. Writer collects framed elements
 * in one body, and Build puts the eight-byte file header in front of it; the free functions turn
 * pixels into payloads for Element or Raw. Run-length payloads all pass through EncodePlane, one
 * plane at a time. JP2 payloads come from OpenJPEG, which writes through callbacks into a Sink,
 * and a finished JP2 file can then be patched by searching it for box names and markers.
 */
#include "tests/support/icns_writer.h"

#include <cstring>
#include <openjpeg.h>
#include <stdexcept>

namespace icns {

void AppendBigEndian32(Bytes &out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

static void AppendType(Bytes &out, const std::string &type)
{
    // Holding the type to four characters keeps each header at eight bytes, which the 8 in
    // Element, Header and Build counts on.
    if (type.size() != 4)
        throw std::invalid_argument("an element type has four characters");
    out.insert(out.end(), type.begin(), type.end());
}

Writer &Writer::Element(const std::string &type, const Bytes &payload)
{
    // The length field counts the header too, so a 10-byte payload is written with length 18.
    Header(type, uint32_t(payload.size() + 8));
    return Raw(payload);
}

Writer &Writer::Header(const std::string &type, uint32_t length)
{
    // Taken before the header is appended, while body_.size() is still where it will start; the 8
    // is the file header that Build adds. The first element gets 8, and after a 10-byte payload
    // the next gets 26.
    offsets_.push_back(uint32_t(8 + body_.size()));
    AppendType(body_, type);
    AppendBigEndian32(body_, length);
    return *this;
}

Writer &Writer::Raw(const Bytes &bytes)
{
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes Writer::Build() const
{
    return Build(uint32_t(body_.size() + 8));
}

Bytes Writer::Build(uint32_t lengthField) const
{
    // body_ is only copied, so more elements can be added and the file built again.
    Bytes file;
    AppendType(file, "icns");
    AppendBigEndian32(file, lengthField);
    file.insert(file.end(), body_.begin(), body_.end());
    return file;
}

// Runs of three or more equal values become run packets, the rest literals.
Bytes EncodePlane(const Bytes &values)
{
    // The control byte's top bit tells the packets apart: 0 to 127 announces 1 to 128 literals,
    // 128 to 255 a run of 3 to 130. The values 5 5 5 7 8 become 128 5, then 1 7 8.
    Bytes out;
    size_t i = 0;
    while (i < values.size()) {
        size_t run = 1;
        // The cap of 130 gives run + 125 = 255, the largest control byte.
        while (i + run < values.size() && values[i + run] == values[i] && run < 130)
            run++;
        if (run >= 3) {
            out.push_back(uint8_t(run + 125));
            out.push_back(values[i]);
            i += run;
            continue;
        }
        size_t start = i;
        size_t length = 0;
        while (i < values.size() && length < 128) {
            // A literal ends where three equal values begin, so that the outer loop codes them as
            // a run. Two equal values stay in the literal, since a run packet needs at least
            // three.
            if (i + 2 < values.size() && values[i] == values[i + 1] && values[i] == values[i + 2])
                break;
            i++;
            length++;
        }
        // length is at least 1 here: run was below 3, so the loop above could not stop at its
        // first value, and length - 1 cannot wrap.
        out.push_back(uint8_t(length - 1));
        out.insert(out.end(), values.begin() + long(start), values.begin() + long(start + length));
    }
    return out;
}

Bytes EncodeArgbPayload(const Bytes &argb)
{
    Bytes out = {'A', 'R', 'G', 'B'};
    Bytes alpha(argb.size() / 4);
    for (size_t p = 0; p < alpha.size(); p++)
        alpha[p] = argb[4 * p];
    // Alpha goes first and is coded here because EncodeChannels takes only bytes 1 to 3 of each
    // pixel; false keeps its four zero bytes out from between the planes.
    const Bytes planes = EncodePlane(alpha), colours = EncodeChannels(argb, false);
    out.insert(out.end(), planes.begin(), planes.end());
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
}

Bytes EncodeChannels(const Bytes &argb, bool leadingWord)
{
    Bytes out(leadingWord ? 4 : 0, 0);
    const size_t pixels = argb.size() / 4;
    for (int channel = 1; channel <= 3; channel++) {
        Bytes plane(pixels);
        for (size_t p = 0; p < pixels; p++)
            plane[p] = argb[4 * p + size_t(channel)];
        // Each plane is packed on its own, so no packet crosses from one channel into the next.
        Bytes coded = EncodePlane(plane);
        out.insert(out.end(), coded.begin(), coded.end());
    }
    return out;
}

Bytes OneBitPlanes(int width, int height, const Bytes &picture, const Bytes &mask)
{
    // Rounded up to whole bytes: a width of 12 takes 2 bytes per row, and the four unused low bits
    // stay zero.
    const int rowLength = (width + 7) / 8;
    Bytes out(size_t(2 * rowLength * height), 0);
    for (int plane = 0; plane < 2; plane++) {
        const Bytes &bits = plane == 0 ? picture : mask;
        uint8_t *base = out.data() + plane * rowLength * height;
        // The leftmost pixel is the high bit of its byte, so x = 10 sets 0x20 in the row's second
        // byte.
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (bits[size_t(y * width + x)])
                    base[y * rowLength + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return out;
}

Bytes PackNibbles(const Bytes &indexes)
{
    // An odd index at the end is dropped. Both indexes are cut to their low four bits, the left
    // one by the cast, so 0x13 and 0x25 give 0x35.
    Bytes out(indexes.size() / 2);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = uint8_t((indexes[2 * i] << 4) | (indexes[2 * i + 1] & 0x0F));
    return out;
}

namespace {

// The growing file OpenJPEG writes into. position is kept apart from bytes.size() because the
// encoder may seek back to fill in a length it learns late.
struct Sink {
    Bytes bytes;
    size_t position = 0;
};

OPJ_SIZE_T WriteSink(void *buffer, OPJ_SIZE_T length, void *user)
{
    auto sink = static_cast<Sink *>(user);
    // Grows only when the write passes the end; after a seek back, bytes are overwritten in place
    // and those behind them stay.
    if (sink->position + length > sink->bytes.size())
        sink->bytes.resize(sink->position + length);
    std::memcpy(sink->bytes.data() + sink->position, buffer, length);
    sink->position += length;
    return length;
}

OPJ_OFF_T SkipSink(OPJ_OFF_T length, void *user)
{
    auto sink = static_cast<Sink *>(user);
    sink->position += size_t(length);
    // Skipped bytes must exist in the file, so the gap is filled with zeros.
    if (sink->position > sink->bytes.size())
        sink->bytes.resize(sink->position);
    return length;
}

OPJ_BOOL SeekSink(OPJ_OFF_T position, void *user)
{
    static_cast<Sink *>(user)->position = size_t(position);
    return OPJ_TRUE;
}

void Quiet(const char *, void *) {}

}  // namespace

Bytes EncodeJp2(int width, int height, const std::vector<Jp2Component> &components)
{
    std::vector<opj_image_cmptparm_t> parameters(components.size());
    for (size_t k = 0; k < components.size(); k++) {
        opj_image_cmptparm_t &p = parameters[k];
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = OPJ_UINT32(components[k].subsampling);
        // Rounded up, so a width of 5 with subsampling 2 has 3 samples per row.
        p.w = OPJ_UINT32((width + components[k].subsampling - 1) / components[k].subsampling);
        p.h = OPJ_UINT32((height + components[k].subsampling - 1) / components[k].subsampling);
        p.prec = OPJ_UINT32(components[k].precision);
        p.sgnd = components[k].isSigned ? 1 : 0;
    }
    const OPJ_COLOR_SPACE space = components.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t *image = opj_image_create(OPJ_UINT32(parameters.size()), parameters.data(), space);
    if (!image)
        throw std::runtime_error("opj_image_create failed");
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (size_t k = 0; k < components.size(); k++) {
        const size_t n = size_t(parameters[k].w) * parameters[k].h;
        // The copy below reads exactly n samples, counted at the component's subsampled size.
        if (components[k].samples.size() != n)
            throw std::invalid_argument("a component needs one sample per pixel");
        std::memcpy(image->comps[k].data, components[k].samples.data(), n * sizeof(int32_t));
        // The fourth component is marked as opacity, which is why EncodeJp2FromArgb puts alpha
        // last.
        if (k == 3)
            image->comps[k].alpha = 1;
    }

    opj_cparameters_t coding;
    opj_set_default_encoder_parameters(&coding);
    coding.tcp_numlayers = 1;
    coding.tcp_rates[0] = 0;  // lossless
    coding.cp_disto_alloc = 1;
    // Selects the reversible wavelet; together with the zero rate above it, the samples come back
    // exactly.
    coding.irreversible = 0;
    // No colour transform, which would need the first three components to share one size.
    coding.tcp_mct = 0;
    coding.numresolution = 4;

    opj_codec_t *codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    Sink sink;
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, WriteSink);
    opj_stream_set_skip_function(stream, SkipSink);
    opj_stream_set_seek_function(stream, SeekSink);
    // The chain stops at the first step that fails; the stream, codec and image are released
    // either way before the result is looked at.
    bool ok = opj_setup_encoder(codec, &coding, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        throw std::runtime_error("JP2 encoding failed");
    return sink.bytes;
}

Bytes EncodeJp2FromArgb(int width, int height, const Bytes &argb)
{
    std::vector<Jp2Component> components(4);
    // Where each component's byte lies in an ARGB pixel: red, green and blue at 1 to 3, alpha at
    // 0.
    const size_t byteOf[4] = {1, 2, 3, 0};
    for (size_t k = 0; k < 4; k++)
        for (size_t i = 0; i < argb.size() / 4; i++)
            components[k].samples.push_back(argb[4 * i + byteOf[k]]);
    return EncodeJp2(width, height, components);
}

static uint32_t BigEndianAt(const Bytes &bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) | bytes[at + 3];
}

static void PutBigEndian(Bytes &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

static size_t FindBytes(const Bytes &bytes, const std::string &what, size_t from = 0)
{
    // Gives the offset of the match's first byte and throws when there is none, so callers can add
    // to the result without a check.
    for (size_t i = from; i + what.size() <= bytes.size(); i++)
        if (std::memcmp(bytes.data() + i, what.data(), what.size()) == 0)
            return i;
    throw std::runtime_error("not in the JP2 file: " + what);
}

Bytes ClaimJp2Size(Bytes jp2, uint32_t width, uint32_t height)
{
    // Steps over the box name to its contents, where height comes before width.
    const size_t ihdr = FindBytes(jp2, "ihdr") + 4;
    PutBigEndian(jp2, ihdr, height);
    PutBigEndian(jp2, ihdr + 4, width);
    // The search starts at the codestream box so that the same two bytes in an earlier box are not
    // taken for the marker. siz then points at the segment's own length field, from which the
    // offsets below are counted.
    const size_t siz = FindBytes(jp2, std::string("\xFF\x51", 2), FindBytes(jp2, "jp2c")) + 2;
    PutBigEndian(jp2, siz + 4, width);       // Xsiz
    PutBigEndian(jp2, siz + 8, height);      // Ysiz
    PutBigEndian(jp2, siz + 20, width);      // XTsiz
    PutBigEndian(jp2, siz + 24, height);     // YTsiz
    return jp2;
}

Bytes AddJp2Palette(const Bytes &jp2, int channels, int bits)
{
    const int entries = 256;
    const int bytesPerValue = (bits + 7) / 8;
    Bytes pclr;
    // A placeholder for the box length, filled in once the whole box has been built.
    AppendBigEndian32(pclr, 0);
    pclr.insert(pclr.end(), {'p', 'c', 'l', 'r', uint8_t(entries >> 8), uint8_t(entries & 0xFF), uint8_t(channels)});
    for (int c = 0; c < channels; c++)
        pclr.push_back(uint8_t(bits - 1));
    // Values are big-endian in bytesPerValue bytes: with 16 bits, entry 200 is 00 C8. Bytes above
    // the fourth are written as zero, as a 32-bit value cannot be shifted that far.
    for (int e = 0; e < entries; e++)
        for (int c = 0; c < channels; c++)
            for (int b = bytesPerValue - 1; b >= 0; b--)
                pclr.push_back(b < 4 ? uint8_t(uint32_t(e) >> (8 * b)) : 0);
    PutBigEndian(pclr, 0, uint32_t(pclr.size()));
    Bytes cmap;
    AppendBigEndian32(cmap, uint32_t(8 + 4 * channels));
    cmap.insert(cmap.end(), {'c', 'm', 'a', 'p'});
    // One entry per channel: component 0 in two bytes, 1 for mapping through the palette, then the
    // palette column.
    for (int c = 0; c < channels; c++)
        cmap.insert(cmap.end(), {0, 0, 1, uint8_t(c)});

    const size_t jp2h = FindBytes(jp2, "jp2h") - 4;
    const uint32_t oldLength = BigEndianAt(jp2, jp2h);
    Bytes out(jp2.begin(), jp2.begin() + long(jp2h + oldLength));
    out.insert(out.end(), pclr.begin(), pclr.end());
    out.insert(out.end(), cmap.begin(), cmap.end());
    out.insert(out.end(), jp2.begin() + long(jp2h + oldLength), jp2.end());
    // Both boxes were inserted at the end of the jp2h box, so its length must grow by their sizes
    // or a reader would look for them outside it.
    PutBigEndian(out, jp2h, uint32_t(oldLength + pclr.size() + cmap.size()));
    return out;
}

}  // namespace icns
