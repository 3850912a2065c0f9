#include "format/jpeg2000_header.h"

#include "format/big_endian.h"

namespace {

constexpr ULONG BoxSignature = MAKE_ID('j', 'P', ' ', ' ');
constexpr ULONG BoxHeader = MAKE_ID('j', 'p', '2', 'h');
constexpr ULONG BoxImageHeader = MAKE_ID('i', 'h', 'd', 'r');
constexpr ULONG BoxPalette = MAKE_ID('p', 'c', 'l', 'r');
constexpr ULONG BoxComponentMapping = MAKE_ID('c', 'm', 'a', 'p');
constexpr ULONG BoxCodestream = MAKE_ID('j', 'p', '2', 'c');

constexpr UWORD MarkerSOC = 0xFF4F;
constexpr UWORD MarkerSIZ = 0xFF51;
constexpr ULONG SizFixedBytes = 38;  // Lsiz to Csiz
constexpr ULONG ChannelsOfAnIcon = 4;
// One tile per 64 x 64 pixels at most: real icons use one.
constexpr ULONG PixelsPerTile = 4096;

ULONG ReadBigEndian16(const UBYTE *bytes)
{
    return (ULONG(bytes[0]) << 8) | ULONG(bytes[1]);
}

// A box within [at, end): its type and content. False when it does not fit.
struct Box {
    ULONG type;
    const UBYTE *content;
    const UBYTE *end;
};

bool NextBox(const UBYTE *&at, const UBYTE *end, Box *box)
{
    if (end - at < 8)
        return false;
    const UQUAD left = UQUAD(end - at);
    UQUAD length = ReadBigEndian32(at);
    box->type = ReadBigEndian32(at + 4);
    UQUAD headerLength = 8;
    if (length == 1) {
        if (left < 16)
            return false;
        length = (UQUAD(ReadBigEndian32(at + 8)) << 32) | ReadBigEndian32(at + 12);
        headerLength = 16;
    } else if (length == 0) {
        length = left;  // the last box runs to the end
    }
    if (length < headerLength || length > left)
        return false;
    box->content = at + headerLength;
    box->end = at + length;
    at = box->end;
    return true;
}

struct Claims {
    bool haveImageHeader = false;
    ULONG width = 0, height = 0, components = 0;
    bool havePalette = false;
    ULONG mappedChannels = 0;
};

bool ReadHeaderBox(const Box &jp2h, Claims *claims)
{
    const UBYTE *at = jp2h.content;
    Box box;
    while (at < jp2h.end) {
        if (!NextBox(at, jp2h.end, &box))
            return false;
        const ULONG size = ULONG(box.end - box.content);
        if (box.type == BoxImageHeader && !claims->haveImageHeader) {
            if (size < 14)
                return false;
            claims->haveImageHeader = true;
            claims->height = ReadBigEndian32(box.content);
            claims->width = ReadBigEndian32(box.content + 4);
            claims->components = ReadBigEndian16(box.content + 8);
        } else if (box.type == BoxPalette) {
            claims->havePalette = true;
        } else if (box.type == BoxComponentMapping) {
            claims->mappedChannels = size / 4;
        }
    }
    return true;
}

bool SizFits(const UBYTE *codestream, ULONG length, const Claims &claims, ULONG width, ULONG height)
{
    if (length < 4 + SizFixedBytes || ReadBigEndian16(codestream) != MarkerSOC ||
        ReadBigEndian16(codestream + 2) != MarkerSIZ)
        return false;
    const UBYTE *siz = codestream + 4;
    const ULONG components = ReadBigEndian16(siz + 36);
    const ULONG sizLength = ReadBigEndian16(siz);
    if (components == 0 || sizLength != SizFixedBytes + 3 * components || length - 4 < sizLength)
        return false;
    // A palette makes its channels from the codestream's components; without
    // one the components are the channels.
    if (claims.havePalette ? claims.mappedChannels != ChannelsOfAnIcon : components != ChannelsOfAnIcon)
        return false;
    if (claims.components != components)
        return false;

    const UQUAD xEnd = ReadBigEndian32(siz + 4), yEnd = ReadBigEndian32(siz + 8);
    const UQUAD xOrigin = ReadBigEndian32(siz + 12), yOrigin = ReadBigEndian32(siz + 16);
    const UQUAD tileWidth = ReadBigEndian32(siz + 20), tileHeight = ReadBigEndian32(siz + 24);
    const UQUAD tileX = ReadBigEndian32(siz + 28), tileY = ReadBigEndian32(siz + 32);
    if (xOrigin >= xEnd || yOrigin >= yEnd || xEnd - xOrigin != width || yEnd - yOrigin != height)
        return false;
    for (ULONG k = 0; k < components; k++) {
        const UBYTE *component = siz + SizFixedBytes + 3 * k;
        if (component[1] != 1 || component[2] != 1)
            return false;
    }
    // The tile grid must cover the image from its origin.
    if (tileWidth == 0 || tileHeight == 0 || tileX > xOrigin || tileY > yOrigin || tileX + tileWidth <= xOrigin ||
        tileY + tileHeight <= yOrigin)
        return false;
    const UQUAD tiles = ((xEnd - tileX + tileWidth - 1) / tileWidth) * ((yEnd - tileY + tileHeight - 1) / tileHeight);
    const UQUAD allowed = UQUAD(width) * height / PixelsPerTile;
    return tiles <= (allowed > 0 ? allowed : 1);
}

}  // namespace

bool Jpeg2000HeaderSize(const UBYTE *payload, ULONG length, ULONG *width, ULONG *height)
{
    const UBYTE *at = payload, *end = payload + length;
    Box box;
    if (!payload || !NextBox(at, end, &box) || box.type != BoxSignature)
        return false;
    Claims claims;
    while (NextBox(at, end, &box)) {
        if (box.type == BoxHeader) {
            if (claims.haveImageHeader || !ReadHeaderBox(box, &claims))
                return false;
        } else if (box.type == BoxCodestream) {
            // The codec reads the header box before the codestream.
            if (!claims.haveImageHeader ||
                !SizFits(box.content, ULONG(box.end - box.content), claims, claims.width, claims.height))
                return false;
            *width = claims.width;
            *height = claims.height;
            return true;
        }
    }
    return false;
}
