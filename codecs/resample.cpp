#include "codecs/resample.h"

#include <cmath>  // M_PI

namespace {

const int PrecisionBits = 32 - 8 - 2;
const double Support = 3.0;

// sin(pi t) for |t| <= 3, by its series after reducing t to [-1/2, 1/2]:
// the C library's sin is not used, since on some PowerPC systems it takes
// an instruction their CPU lacks. It agrees with it to the last bit or two,
// far below the 22 bits of the weights.
double SinPi(double t)
{
    while (t > 1.0)
        t -= 2.0;
    while (t < -1.0)
        t += 2.0;
    if (t > 0.5)
        t = 1.0 - t;
    else if (t < -0.5)
        t = -1.0 - t;
    const double x = t * M_PI, xx = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 12; k++) {
        term *= -xx / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    return SinPi(x) / (x * M_PI);
}

double Lanczos(double x)
{
    return -Support <= x && x < Support ? Sinc(x) * Sinc(x / Support) : 0.0;
}

double Larger(double a, double b)
{
    return a > b ? a : b;
}

// How many input samples one output sample of a pass may take.
ULONG StrideOf(ULONG in, ULONG out)
{
    // No ceil: the instruction it becomes on some CPUs is missing on others.
    return ULONG(Support * Larger(double(in) / out, 1.0)) * 2 + 3;
}

// One pass's filter: for each output position the first input sample it
// takes, how many, and their fixed-point weights, stride apart.
struct Pass {
    LONG *p_First;
    LONG *p_Count;
    LONG *p_Weights;
    ULONG p_Stride;
};

void Precompute(Pass *pass, ULONG in, ULONG out, double *w)
{
    const double scale = double(in) / out;
    const double filterScale = Larger(scale, 1.0);
    const double support = Support * filterScale;
    for (ULONG o = 0; o < out; o++) {
        const double center = (o + 0.5) * scale;
        const LONG low = LONG(center - support + 0.5) > 0 ? LONG(center - support + 0.5) : 0;
        const LONG high = LONG(center + support + 0.5) < LONG(in) ? LONG(center + support + 0.5) : LONG(in);
        double sum = 0;
        for (LONG x = low; x < high; x++)
            sum += w[x - low] = Lanczos((x - center + 0.5) / filterScale);
        LONG *weights = pass->p_Weights + o * pass->p_Stride;
        for (LONG x = low; x < high; x++) {
            const double normal = sum != 0.0 ? w[x - low] / sum : w[x - low];
            weights[x - low] = LONG(normal < 0 ? -0.5 + normal * (1 << PrecisionBits) : 0.5 + normal * (1 << PrecisionBits));
        }
        pass->p_First[o] = low;
        pass->p_Count[o] = high - low;
    }
}

UBYTE Clip8(LONG sum)
{
    const LONG v = sum >> PrecisionBits;
    return UBYTE(v < 0 ? 0 : v > 255 ? 255 : v);
}

UBYTE Premultiply(ULONG value, ULONG alpha)
{
    const ULONG t = value * alpha + 128;
    return UBYTE(((t >> 8) + t) >> 8);
}

// Where a resize taking its source a row at a time has got to.
struct State {
    UBYTE *s_Out;
    ULONG s_Width, s_Height, s_ToWidth, s_ToHeight, s_AlphaAt;
    ULONG s_Made;  // source rows taken
    ULONG s_Next;  // the output row to make next
};

// The work space's parts, in the order it holds them.
struct Layout {
    UQUAD l_State;
    UQUAD l_Weights;  // doubles, then both passes' first, count and weights
    UQUAD l_Ring;     // rows of the horizontal pass the vertical one takes
    UQUAD l_Sums;
    UQUAD l_Source;   // one source row, premultiplied
    UQUAD l_Total;
    ULONG l_RingRows;
};

Layout LayoutOf(ULONG width, ULONG height, ULONG toWidth, ULONG toHeight)
{
    const ULONG strideH = StrideOf(width, toWidth), strideV = StrideOf(height, toHeight);
    const UQUAD larger = strideH > strideV ? strideH : strideV;
    Layout l;
    l.l_RingRows = toHeight != height ? strideV : 1;
    l.l_State = (sizeof(State) + 7) / 8 * 8;
    l.l_Weights = l.l_State + 8 * larger;
    l.l_Ring = l.l_Weights + 4 * (2 * UQUAD(toWidth) + UQUAD(strideH) * toWidth + 2 * UQUAD(toHeight) + UQUAD(strideV) * toHeight);
    l.l_Sums = (l.l_Ring + UQUAD(l.l_RingRows) * toWidth * 4 + 3) / 4 * 4;
    l.l_Source = l.l_Sums + 4 * 4 * UQUAD(toWidth);
    l.l_Total = l.l_Source + 4 * UQUAD(width);
    return l;
}

// The four channels of a pixel as one vector, so that a sample's weight
// multiplies them at once.
typedef LONG Channels __attribute__((vector_size(16)));
typedef LONG Pairs __attribute__((vector_size(32)));

// Where the compiler can target AVX2 too, the hot loops are built for it
// beside the plain ones, chosen as the program starts: the same integer sums.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define HOT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define HOT_LOOP
#endif

// Each output pixel of a row the weighted sum of its source samples.
HOT_LOOP void WeighSamples(const UBYTE *source, ULONG toWidth, const Pass &pass, UBYTE *row)
{
    const LONG half = 1 << (PrecisionBits - 1);
    for (ULONG x = 0; x < toWidth; x++) {
        const LONG *k = pass.p_Weights + x * pass.p_Stride;
        const UBYTE *sample = source + ULONG(pass.p_First[x]) * 4;
        // Two samples at a time, each in half of a vector of eight.
        Pairs pairs = {half, half, half, half, 0, 0, 0, 0};
        const LONG count = pass.p_Count[x];
        LONG n = 0;
        for (; n + 2 <= count; n += 2, sample += 8) {
            const Pairs value = {sample[0], sample[1], sample[2], sample[3], sample[4], sample[5], sample[6], sample[7]};
            const Pairs weight = {k[n], k[n], k[n], k[n], k[n + 1], k[n + 1], k[n + 1], k[n + 1]};
            pairs += value * weight;
        }
        Channels sums = {pairs[0] + pairs[4], pairs[1] + pairs[5], pairs[2] + pairs[6], pairs[3] + pairs[7]};
        if (n < count) {
            const Channels value = {sample[0], sample[1], sample[2], sample[3]};
            sums += value * k[n];
        }
        for (ULONG c = 0; c < 4; c++)
            row[x * 4 + c] = Clip8(sums[c]);
    }
}

// A row of the horizontal pass, from a source row premultiplied.
void HorizontalRow(const UBYTE *premultiplied, ULONG width, ULONG toWidth, const Pass &pass, UBYTE *row)
{
    if (toWidth != width) {
        WeighSamples(premultiplied, toWidth, pass, row);
        return;
    }
    for (ULONG i = 0; i < width * 4; i++)
        row[i] = premultiplied[i];
}

// sums += row * weight, byte by byte.
HOT_LOOP void Accumulate(LONG *sums, const UBYTE *row, ULONG length, LONG weight)
{
    for (ULONG i = 0; i < length; i++)
        sums[i] += LONG(row[i]) * weight;
}

// Undoes the premultiplication of a finished row.
void Unpremultiply(UBYTE *row, ULONG width, ULONG alphaAt)
{
    for (ULONG x = 0; x < width; x++, row += 4) {
        const ULONG alpha = row[alphaAt];
        if (alpha == 0 || alpha == 255)
            continue;
        for (ULONG c = 0; c < 4; c++)
            if (c != alphaAt) {
                const ULONG value = 255 * ULONG(row[c]) / alpha;
                row[c] = UBYTE(value > 255 ? 255 : value);
            }
    }
}

}  // namespace

void PremultiplyRow(const UBYTE *in, ULONG width, ULONG alphaAt, UBYTE *out)
{
    for (ULONG x = 0; x < width; x++, in += 4, out += 4) {
        const ULONG alpha = in[alphaAt];
        // Exact at both ends, and what icons hold most.
        if (alpha == 255) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3];
            continue;
        }
        for (ULONG c = 0; c < 4; c++)
            out[c] = c == alphaAt ? UBYTE(alpha) : alpha ? Premultiply(in[c], alpha) : 0;
    }
}

ULONG ResizeScratchBytes(ULONG width, ULONG height, ULONG toWidth, ULONG toHeight)
{
    if (width == 0 || height == 0 || toWidth == 0 || toHeight == 0)
        return 0;
    const UQUAD total = LayoutOf(width, height, toWidth, toHeight).l_Total;
    return total > 0xFFFFFFF0u ? 0 : ULONG(total);
}

namespace {

// The passes' filters, at their places in the work space.
void PassesOf(UBYTE *base, const Layout &l, const State &state, Pass *horizontal, Pass *vertical)
{
    LONG *longs = reinterpret_cast<LONG *>(base + l.l_Weights);
    *horizontal = {longs, longs + state.s_ToWidth, longs + 2 * state.s_ToWidth, StrideOf(state.s_Width, state.s_ToWidth)};
    longs = horizontal->p_Weights + horizontal->p_Stride * state.s_ToWidth;
    *vertical = {longs, longs + state.s_ToHeight, longs + 2 * state.s_ToHeight, StrideOf(state.s_Height, state.s_ToHeight)};
}

}  // namespace

void ResizeBegin(ULONG width, ULONG height, UBYTE *out, ULONG toWidth, ULONG toHeight, ULONG alphaAt, APTR scratch)
{
    UBYTE *base = static_cast<UBYTE *>(scratch);
    State &state = *reinterpret_cast<State *>(base);
    state = {out, width, height, toWidth, toHeight, alphaAt, 0, 0};
    const Layout l = LayoutOf(width, height, toWidth, toHeight);
    Pass horizontal, vertical;
    PassesOf(base, l, state, &horizontal, &vertical);
    double *w = reinterpret_cast<double *>(base + l.l_State);
    if (toWidth != width)
        Precompute(&horizontal, width, toWidth, w);
    if (toHeight != height)
        Precompute(&vertical, height, toHeight, w);
}

// Each output row is the weighted sum of the horizontal rows its filter
// takes, which are made once each, in order, into a ring of them: made as
// the source rows come, each output row as soon as its last one has.
void ResizeTakeRow(const UBYTE *premultiplied, APTR scratch)
{
    UBYTE *base = static_cast<UBYTE *>(scratch);
    State &state = *reinterpret_cast<State *>(base);
    const Layout l = LayoutOf(state.s_Width, state.s_Height, state.s_ToWidth, state.s_ToHeight);
    Pass horizontal, vertical;
    PassesOf(base, l, state, &horizontal, &vertical);
    const ULONG rowBytes = state.s_ToWidth * 4;
    if (state.s_ToHeight == state.s_Height) {
        UBYTE *row = state.s_Out + UQUAD(state.s_Made++) * rowBytes;
        HorizontalRow(premultiplied, state.s_Width, state.s_ToWidth, horizontal, row);
        Unpremultiply(row, state.s_ToWidth, state.s_AlphaAt);
        return;
    }
    UBYTE *ring = base + l.l_Ring;
    HorizontalRow(premultiplied, state.s_Width, state.s_ToWidth, horizontal, ring + (state.s_Made % l.l_RingRows) * rowBytes);
    state.s_Made++;
    LONG *sums = reinterpret_cast<LONG *>(base + l.l_Sums);
    for (; state.s_Next < state.s_ToHeight; state.s_Next++) {
        const ULONG y = state.s_Next;
        const ULONG first = ULONG(vertical.p_First[y]), count = ULONG(vertical.p_Count[y]);
        if (first + count > state.s_Made)
            return;
        for (ULONG i = 0; i < rowBytes; i++)
            sums[i] = 1 << (PrecisionBits - 1);
        const LONG *k = vertical.p_Weights + y * vertical.p_Stride;
        for (ULONG n = 0; n < count; n++)
            Accumulate(sums, ring + ((first + n) % l.l_RingRows) * rowBytes, rowBytes, k[n]);
        UBYTE *target = state.s_Out + UQUAD(y) * rowBytes;
        for (ULONG i = 0; i < rowBytes; i++)
            target[i] = Clip8(sums[i]);
        Unpremultiply(target, state.s_ToWidth, state.s_AlphaAt);
    }
}

void ResizePixels(const UBYTE *in, ULONG width, ULONG height, UBYTE *out, ULONG toWidth, ULONG toHeight, ULONG alphaAt,
                  APTR scratch)
{
    const Layout l = LayoutOf(width, height, toWidth, toHeight);
    UBYTE *source = static_cast<UBYTE *>(scratch) + l.l_Source;
    ResizeBegin(width, height, out, toWidth, toHeight, alphaAt, scratch);
    for (ULONG y = 0; y < height; y++) {
        PremultiplyRow(in + UQUAD(y) * width * 4, width, alphaAt, source);
        ResizeTakeRow(source, scratch);
    }
}
