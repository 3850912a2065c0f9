// libFuzzer target: the run-length channel unpacker alone, no platform. The
// first byte picks the picture size and the plane count; the rest is the
// payload, in a block of exactly its size so that any read past it shows.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/channels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const LONG Sides[] = {16, 18, 32, 48, 128, 12, 1, 0};
    const LONG side = Sides[data[0] & 7];
    const bool argb = data[0] & 8;
    const size_t length = size - 1;
    auto *payload = static_cast<UBYTE *>(std::malloc(length ? length : 1));
    std::memcpy(payload, data + 1, length);
    std::vector<UBYTE> pixels(size_t(side) * side * 4, 0xEE);
    LONG missing = 0;
    const ULONG result = argb ? UnpackPlanes(payload, LONG(length), pixels.data(), side * side, 4, &missing)
                              : UnpackChannels(payload, LONG(length), pixels.data(), side * side);
    if ((result != 0 && result != DTERROR_INVALID_DATA) || missing < 0 || missing > 4 * side * side)
        std::abort();
    if (result == 0 && !argb) {
        for (size_t i = 0; i < pixels.size(); i += 4)
            if (pixels[i] != 0xFF)
                std::abort();
    }
    std::free(payload);
    return 0;
}
