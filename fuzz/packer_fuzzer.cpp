// libFuzzer target: the run-length channel packer, no platform. The input
// is the channel; what it packs into must fit the bound, unpack to the
// channel, and be no longer than an exhaustive search over every packing
// finds (for channels short enough to search).
#include <cstdlib>
#include <vector>

#include "codecs/channel_packer.h"
#include "codecs/channels.h"
#include "tests/support/fewest_packing.h"

using testing_support::FewestBytes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const ULONG count = ULONG(size);
    std::vector<UBYTE> packed(PackedChannelBound(count));
    std::vector<ULONG> scratch(ChannelPackerScratchBytes(count) / 4 + 1);
    const ULONG length = PackChannel(data, count, 1, packed.data(), scratch.data());
    if (length > packed.size() || (size <= 4096 && length != FewestBytes(data, size)))
        std::abort();
    // The same packing as red, green and blue, unpacked by the reader.
    std::vector<UBYTE> payload;
    for (int plane = 0; plane < 3; plane++)
        payload.insert(payload.end(), packed.begin(), packed.begin() + length);
    std::vector<UBYTE> pixels(size_t(count) * 4);
    if (UnpackChannels(payload.data(), LONG(payload.size()), pixels.data(), LONG(count)) != 0)
        std::abort();
    for (size_t i = 0; i < size; i++)
        if (pixels[i * 4 + 1] != data[i] || pixels[i * 4 + 3] != data[i])
            std::abort();
    return 0;
}
