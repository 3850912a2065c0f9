// Run-length coded colour channels of the 32-bit elements:
//
//   [00 00 00 00]   optional leading word (it32 carries one)
//   red plane, green plane, blue plane, back to back (the ARGB kinds put an
//   alpha plane first); each a run of packets:
//     c < 0x80:  c + 1 literal values
//     c >= 0x80: one value repeated c - 125 times
//
// A packet that reaches past a plane's end is cut there; the next plane
// starts at the first byte not consumed.
#include "codecs/channels.h"

// Every fourth byte: the planes go straight into their places in the pixels.
static inline UBYTE *FillStrided(UBYTE *out, UBYTE value, LONG n)
{
    for (; n >= 4; n -= 4, out += 16) {
        out[0] = value;
        out[4] = value;
        out[8] = value;
        out[12] = value;
    }
    for (; n > 0; n--, out += 4)
        *out = value;
    return out;
}

static inline UBYTE *CopyStrided(UBYTE *out, const UBYTE *in, LONG n)
{
    for (; n >= 4; n -= 4, out += 16, in += 4) {
        out[0] = in[0];
        out[4] = in[1];
        out[8] = in[2];
        out[12] = in[3];
    }
    for (; n > 0; n--, out += 4)
        *out = *in++;
    return out;
}

ULONG UnpackPlanes(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount, int planes, LONG *missing)
{
    const UBYTE *in = payload;
    LONG remaining = payloadLength;
    *missing = 0;
    // Nothing to fill, and no pointer to move through it.
    if (pixelCount <= 0)
        return 0;

    for (int channel = 4 - planes; channel <= 3; channel++) {
        UBYTE *out = pixels + channel;
        LONG budget = pixelCount;
        while (budget > 0 && remaining > 0) {
            const UBYTE control = *in;
            if (control >= 0x80) {
                if (remaining < 2)
                    return DTERROR_INVALID_DATA;
                const UBYTE value = in[1];
                in += 2;
                remaining -= 2;
                LONG n = control - 125;
                if (n > budget)
                    n = budget;
                budget -= n;
                out = FillStrided(out, value, n);
            } else {
                in++;
                remaining--;
                LONG n = control + 1;
                if (n > budget)
                    n = budget;
                if (n > remaining)
                    n = remaining;
                budget -= n;
                remaining -= n;
                out = CopyStrided(out, in, n);
                in += n;
            }
        }
        *missing += budget;
    }

    if (planes == 3) {
        for (LONG i = 0; i < pixelCount; i++)
            pixels[4 * i] = 0xFF;
    }
    return 0;
}

ULONG UnpackChannels(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount)
{
    if (payloadLength >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 0 && payload[3] == 0) {
        payload += 4;
        payloadLength -= 4;
        if (payloadLength <= 0)
            return DTERROR_INVALID_DATA;
    }
    LONG missing;
    return UnpackPlanes(payload, payloadLength, pixels, pixelCount, 3, &missing);
}
