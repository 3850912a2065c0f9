#include "tools/emblem/resample.h"

#include <algorithm>
#include <cmath>  // M_PI

namespace emblem {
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

// For each output position: the first input sample it takes, how many,
// and their fixed-point weights (count apart, laid out in one block).
struct Coefficients {
    std::vector<int> first, count;
    std::vector<int32_t> weights;
    size_t stride = 0;
};

Coefficients Precompute(uint32_t in, uint32_t out)
{
    const double scale = double(in) / out;
    const double filterScale = std::max(scale, 1.0);
    const double support = Support * filterScale;
    Coefficients c;
    // No ceil: the instruction it becomes on some CPUs is missing on others.
    c.stride = size_t(support) * 2 + 3;
    c.weights.assign(c.stride * out, 0);
    std::vector<double> w(c.stride);
    for (uint32_t o = 0; o < out; o++) {
        const double center = (o + 0.5) * scale;
        const int low = std::max(0, int(center - support + 0.5));
        const int high = std::min(int(in), int(center + support + 0.5));
        double sum = 0;
        for (int x = low; x < high; x++)
            sum += w[size_t(x - low)] = Lanczos((x - center + 0.5) / filterScale);
        for (int x = low; x < high; x++) {
            const double normal = sum != 0.0 ? w[size_t(x - low)] / sum : w[size_t(x - low)];
            c.weights[o * c.stride + size_t(x - low)] =
                int32_t(normal < 0 ? -0.5 + normal * (1 << PrecisionBits) : 0.5 + normal * (1 << PrecisionBits));
        }
        c.first.push_back(low);
        c.count.push_back(high - low);
    }
    return c;
}

uint8_t Clip8(int64_t sum)
{
    const int64_t v = sum >> PrecisionBits;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Along rows: each output pixel from the run of input pixels its filter
// takes, the four channels at once. 32-bit sums, as Pillow keeps them.
std::vector<uint8_t> Horizontal(const std::vector<uint8_t> &in, uint32_t width, uint32_t height, uint32_t outWidth)
{
    const Coefficients c = Precompute(width, outWidth);
    std::vector<uint8_t> out(size_t(outWidth) * height * 4);
    for (uint32_t y = 0; y < height; y++)
        for (uint32_t x = 0; x < outWidth; x++) {
            const int32_t *k = &c.weights[x * c.stride];
            const uint8_t *sample = in.data() + (size_t(y) * width + size_t(c.first[x])) * 4;
            int32_t sums[4] = {1 << (PrecisionBits - 1), 1 << (PrecisionBits - 1), 1 << (PrecisionBits - 1),
                               1 << (PrecisionBits - 1)};
            for (int n = 0; n < c.count[x]; n++, sample += 4)
                for (int channel = 0; channel < 4; channel++)
                    sums[channel] += int32_t(sample[channel]) * k[n];
            uint8_t *pixel = &out[(size_t(y) * outWidth + x) * 4];
            for (int channel = 0; channel < 4; channel++)
                pixel[channel] = Clip8(sums[channel]);
        }
    return out;
}

// Along columns: each output row the weighted sum of the input rows its
// filter takes, a whole row at a time.
std::vector<uint8_t> Vertical(const std::vector<uint8_t> &in, uint32_t width, uint32_t height, uint32_t outHeight)
{
    const Coefficients c = Precompute(height, outHeight);
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> out(rowBytes * outHeight);
    std::vector<int32_t> sums(rowBytes);
    for (uint32_t y = 0; y < outHeight; y++) {
        std::fill(sums.begin(), sums.end(), 1 << (PrecisionBits - 1));
        const int32_t *k = &c.weights[y * c.stride];
        for (int n = 0; n < c.count[y]; n++) {
            const uint8_t *row = in.data() + (size_t(c.first[y]) + size_t(n)) * rowBytes;
            const int32_t weight = k[n];
            for (size_t i = 0; i < rowBytes; i++)
                sums[i] += int32_t(row[i]) * weight;
        }
        uint8_t *target = &out[size_t(y) * rowBytes];
        for (size_t i = 0; i < rowBytes; i++)
            target[i] = Clip8(sums[i]);
    }
    return out;
}

uint8_t Premultiply(unsigned value, unsigned alpha)
{
    const unsigned t = value * alpha + 128;
    return uint8_t(((t >> 8) + t) >> 8);
}

}  // namespace

std::vector<uint8_t> ResizeRgba(const std::vector<uint8_t> &rgba, uint32_t width, uint32_t height, uint32_t toWidth,
                                uint32_t toHeight)
{
    std::vector<uint8_t> image(rgba.size());
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        for (int c = 0; c < 3; c++)
            image[i + c] = Premultiply(rgba[i + c], alpha);
        image[i + 3] = uint8_t(alpha);
    }
    uint32_t w = width, h = height;
    if (toWidth != w) {
        image = Horizontal(image, w, h, toWidth);
        w = toWidth;
    }
    if (toHeight != h) {
        image = Vertical(image, w, h, toHeight);
        h = toHeight;
    }
    for (size_t i = 0; i < image.size(); i += 4) {
        const unsigned alpha = image[i + 3];
        if (alpha != 0 && alpha != 255)
            for (int c = 0; c < 3; c++)
                image[i + c] = uint8_t(std::min(255u, 255u * image[i + c] / alpha));
    }
    return image;
}

}  // namespace emblem
