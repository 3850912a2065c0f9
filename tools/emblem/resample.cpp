#include "tools/emblem/resample.h"

#include <algorithm>
#include <cmath>

namespace emblem {
namespace {

const int PrecisionBits = 32 - 8 - 2;
const double Support = 3.0;

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

double Lanczos(double x)
{
    return -Support <= x && x < Support ? Sinc(x) * Sinc(x / Support) : 0.0;
}

// For each output position: the first input sample it takes and the
// fixed-point weights of those it takes.
struct Coefficients {
    std::vector<int> first;
    std::vector<std::vector<int32_t>> weights;
};

Coefficients Precompute(uint32_t in, uint32_t out)
{
    const double scale = double(in) / out;
    const double filterScale = std::max(scale, 1.0);
    const double support = Support * filterScale;
    Coefficients c;
    for (uint32_t o = 0; o < out; o++) {
        const double center = (o + 0.5) * scale;
        const int low = std::max(0, int(center - support + 0.5));
        const int high = std::min(int(in), int(center + support + 0.5));
        std::vector<double> w;
        double sum = 0;
        for (int x = low; x < high; x++) {
            w.push_back(Lanczos((x - center + 0.5) / filterScale));
            sum += w.back();
        }
        std::vector<int32_t> fixed;
        for (double weight : w) {
            const double normal = sum != 0.0 ? weight / sum : weight;
            fixed.push_back(int32_t(normal < 0 ? -0.5 + normal * (1 << PrecisionBits) : 0.5 + normal * (1 << PrecisionBits)));
        }
        c.first.push_back(low);
        c.weights.push_back(std::move(fixed));
    }
    return c;
}

uint8_t Clip8(int64_t sum)
{
    const int64_t v = sum >> PrecisionBits;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One pass along rows (step 4, stride of a row) or columns.
std::vector<uint8_t> Pass(const std::vector<uint8_t> &in, uint32_t width, uint32_t height, uint32_t outWidth,
                          uint32_t outHeight, bool horizontal)
{
    const Coefficients c = horizontal ? Precompute(width, outWidth) : Precompute(height, outHeight);
    std::vector<uint8_t> out(size_t(outWidth) * outHeight * 4);
    for (uint32_t y = 0; y < outHeight; y++)
        for (uint32_t x = 0; x < outWidth; x++) {
            const uint32_t o = horizontal ? x : y;
            for (int channel = 0; channel < 4; channel++) {
                int64_t sum = int64_t(1) << (PrecisionBits - 1);
                for (size_t k = 0; k < c.weights[o].size(); k++) {
                    const size_t sx = horizontal ? size_t(c.first[o]) + k : x, sy = horizontal ? y : size_t(c.first[o]) + k;
                    sum += int64_t(in[(sy * width + sx) * 4 + channel]) * c.weights[o][k];
                }
                out[(size_t(y) * outWidth + x) * 4 + channel] = Clip8(sum);
            }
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
        image = Pass(image, w, h, toWidth, h, true);
        w = toWidth;
    }
    if (toHeight != h) {
        image = Pass(image, w, h, w, toHeight, false);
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
