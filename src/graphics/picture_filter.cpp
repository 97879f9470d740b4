/*
 * Resizes a picture in two passes, one along the rows and one along the columns, each target pixel
 * being a weighted sum of source pixels. filter_taps works out the weights once per pass and
 * finish() turns the five sums into bytes. The second pass therefore starts from values already
 * rounded by the first.
 */
#include "graphics/picture_filter.h"

#include <algorithm>
#include <cmath>

namespace kv {

// The curve is symmetric, continuous at 1 (1/18 from both sides) and 0 from 2 on. It dips below 0
// between 1 and 2, so sums can leave 0 ... 255.
double mitchell_netravali(double t) {
    const double a = std::fabs(t);
    if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
    if (a < 2) return (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6;
    return 0;
}

// For target i the source indexes begin at first[i], with weights offset[i] up to but not
// including offset[i + 1]. Both n and m must be above 0.
FilterTaps filter_taps(int32_t n, int32_t m) {
    FilterTaps taps;
    taps.first.resize(static_cast<size_t>(m));
    taps.offset.resize(static_cast<size_t>(m) + 1);
    const double scale = static_cast<double>(m) / n;
    // Shrinking widens the curve so that no source pixel is skipped: 8 to 4 gives scale 0.5, f = 2
    // and a reach just over 4. Enlarging keeps f = 1.
    const double f = 1 / scale > 1 ? 1 / scale : 1;
    const double r = std::max(2 * f, 0.5) + 0.0000001;
    taps.weights.reserve(static_cast<size_t>(m) * static_cast<size_t>(2 * r + 3));
    for (int32_t i = 0; i < m; ++i) {
        const double c = i / scale;
        const auto lo = static_cast<int32_t>(std::max(std::nearbyint(c - r), 0.0));
        // `hi` is exclusive. With 8 to 4 and i = 1 the centre is 2, and the range runs from 0 to
        // 6.
        const auto hi = static_cast<int32_t>(std::min(std::nearbyint(c + r) + 1, double(n)));
        taps.first[i] = lo;
        taps.offset[i] = static_cast<int32_t>(taps.weights.size());
        double sum = 0;
        for (int32_t k = lo; k < hi; ++k) {
            const double w = mitchell_netravali((k - c) / f) / f;
            taps.weights.push_back(w);
            sum += w;
        }
        // Makes the weights add up to 1, so an even area keeps its value even at the borders,
        // where part of the curve is cut off.
        if (sum != 0 && sum != 1)
            for (size_t k = taps.offset[i]; k < taps.weights.size(); ++k)
                taps.weights[k] /= sum;
    }
    // The closing entry gives the last target its count.
    taps.offset[m] = static_cast<int32_t>(taps.weights.size());
    return taps;
}

namespace {

// Rounds to the nearest integer, halves to even (as the processor's default
// rounding does), and cuts to 0 ... 255. Adding and taking away 2^52 leaves
// the rounded value in a double without a call into the maths library.
uint8_t channel_byte(double v) {
    // Written this way so that not-a-number also becomes 0. Both cuts come before the cast, which
    // is undefined for values outside the byte's range.
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    constexpr double kShift = 4503599627370496.0;  // 2^52
    const double shifted = v + kShift;             // not folded away: that would change the value
    return static_cast<uint8_t>(shifted - kShift);
}

// A target pixel from its five weighted sums.
WorkingPixel finish(const double s[5]) {
    double blue = s[0], green = s[1], red = s[2];
    const double t = s[3] + s[4];
    // Makes up for the share taken by transparency and shadow: t = 191.25 leaves a quarter, so the
    // colours are doubled. The upper limit keeps the root away from a division by zero.
    if (t > 0.0001 && t < 254) {
        const double strength = std::sqrt(1 / (1 - t / 255));
        blue *= strength, green *= strength, red *= strength;
    }
    return {channel_byte(blue), channel_byte(green), channel_byte(red), channel_byte(s[3]),
            channel_byte(s[4])};
}

}  // namespace

WorkingPicture filter_rows(const WorkingPicture& in, int32_t width) {
    WorkingPicture out{width, in.height, {}};
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(in.height));
    const FilterTaps taps = filter_taps(in.width, width);
    for (int32_t y = 0; y < in.height; ++y) {
        const WorkingPixel* src = in.pixels.data() + static_cast<size_t>(y) * in.width;
        WorkingPixel* dst = out.pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t i = 0; i < width; ++i) {
            double s[5] = {0, 0, 0, 0, 0};
            const WorkingPixel* p = src + taps.first[i];
            const double* w = taps.weights.data() + taps.offset[i];
            const int32_t count = taps.offset[i + 1] - taps.offset[i];
            for (int32_t k = 0; k < count; ++k) {
                s[0] += w[k] * p[k].blue;
                s[1] += w[k] * p[k].green;
                s[2] += w[k] * p[k].red;
                s[3] += w[k] * p[k].transparency;
                s[4] += w[k] * p[k].shadow;
            }
            dst[i] = finish(s);
        }
    }
    return out;
}

WorkingPicture filter_columns(const WorkingPicture& in, int32_t height) {
    WorkingPicture out{in.width, height, {}};
    out.pixels.resize(static_cast<size_t>(in.width) * static_cast<size_t>(height));
    const FilterTaps taps = filter_taps(in.height, height);
    // Row by row of the target: the sums of a whole row are gathered from the
    // weighted source rows, which keeps every read sequential.
    const size_t row = static_cast<size_t>(in.width) * 5;
    std::vector<double> sums(row);
    for (int32_t i = 0; i < height; ++i) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const int32_t count = taps.offset[i + 1] - taps.offset[i];
        const double* w = taps.weights.data() + taps.offset[i];
        for (int32_t k = 0; k < count; ++k) {
            // Reads each pixel as five bytes in the order finish() expects, so WorkingPixel must
            // have no padding.
            const auto* src = reinterpret_cast<const uint8_t*>(
                in.pixels.data() + static_cast<size_t>(taps.first[i] + k) * in.width);
            const double wk = w[k];
            for (size_t c = 0; c < row; ++c)
                sums[c] += wk * src[c];
        }
        WorkingPixel* dst = out.pixels.data() + static_cast<size_t>(i) * in.width;
        for (int32_t x = 0; x < in.width; ++x)
            dst[x] = finish(&sums[static_cast<size_t>(x) * 5]);
    }
    return out;
}

WorkingPicture filter_resize(const WorkingPicture& in, int32_t width, int32_t height) {
    // Shrinking the height first leaves fewer rows for the other pass: 100 x 100 to 200 x 50 goes
    // through 100 x 50.
    if (height < in.height) return filter_rows(filter_columns(in, height), width);
    return filter_columns(filter_rows(in, width), height);
}

}  // namespace kv
