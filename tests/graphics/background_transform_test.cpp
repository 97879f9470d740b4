#include "graphics/background_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/palette.h"
#include "graphics/picture_filter.h"

namespace kv {
namespace {

constexpr double kPi = std::numbers::pi;

class BackgroundTransformTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
};

// A picture whose every pixel tells where it came from.
Background numbered(int32_t w, int32_t h) {
    Background b = new_background(w, h);
    for (int32_t i = 0; i < w * h; ++i)
        b->data[i] = static_cast<uint8_t>(2 + (i * 7) % 220);
    return b;
}
uint8_t at(const Background& b, int32_t x, int32_t y) {
    return pixels(b)[size_t(y) * b->width + x];
}

TEST_F(BackgroundTransformTest, QuarterTurnsMovePixelsExactly) {
    const Background src = numbered(64, 32);
    const Background left = rotate_background(src, kPi / 2, true, true);  // smoothing ignored
    ASSERT_EQ(left->width, 32);
    ASSERT_EQ(left->height, 64);
    // Counter-clockwise: the source's top row becomes the left column, its
    // left column the bottom row read from the top down.
    for (int32_t r = 0; r < 64; ++r)
        for (int32_t j = 0; j < 32; ++j)
            ASSERT_EQ(at(left, j, r), at(src, r, 31 - j));
    const Background right = rotate_background(src, -kPi / 2, false, false);
    for (int32_t r = 0; r < 64; ++r)
        for (int32_t j = 0; j < 32; ++j)
            ASSERT_EQ(at(right, j, r), at(src, 63 - r, j));
    // A half turn reverses all pixels; the record shared with `src` is not changed.
    const Background half = rotate_background(src, kPi, false, false);
    EXPECT_EQ(at(half, 0, 0), at(src, 63, 31));
    EXPECT_EQ(at(half, 10, 3), at(src, 53, 28));
    EXPECT_EQ(at(src, 0, 0), 2);
    // A whole turn (within the tolerance) is the same record.
    EXPECT_TRUE(rotate_background(src, 2 * kPi - 0.00005, false, false).same_record(src));
}

TEST_F(BackgroundTransformTest, OtherAnglesSampleTheSourceIntoALargerPicture) {
    // 45 degrees of a 40 x 20 picture: d = 44.72, A = atan2(20, 40).
    const Background src = numbered(40, 20);
    const Background out = rotate_background(src, kPi / 4, false, false);
    const double d = std::sqrt(40.0 * 40 + 20 * 20), a = std::atan2(20.0, 40.0);
    EXPECT_EQ(out->width, std::lround(d * std::cos(kPi / 4 - a) + 0.4));
    EXPECT_EQ(out->height, std::lround(d * std::sin(kPi / 4 + a) + 0.4));
    // The centre maps to the centre; the corners lie outside and are transparent.
    EXPECT_EQ(at(out, out->width / 2, out->height / 2), at(src, 20, 10));
    EXPECT_EQ(at(out, 0, 0), 0);
    EXPECT_EQ(at(out, out->width - 1, out->height - 1), 0);
    // Smoothing doubles, rotates and shrinks back: the same size (within one).
    const Background smooth = rotate_background(src, kPi / 4, true, false);
    EXPECT_NEAR(smooth->width, out->width, 1);
    EXPECT_NEAR(smooth->height, out->height, 1);
}

TEST_F(BackgroundTransformTest, BrightnessTableAndFactorOne) {
    Background b = new_background(4, 1);
    b->data[0] = kWhiteIndex, b->data[1] = 0, b->data[2] = 1, b->data[3] = 240;
    const Background same = b;
    brighten_background(b, 1, false);
    EXPECT_TRUE(b.same_record(same));
    brighten_background(b, -0.5, false);  // the magnitude counts
    EXPECT_FALSE(b.same_record(same));
    // 255 * 0.5 = 127.5 rounds to the even 128.
    EXPECT_EQ(b->data[0], nearest_index(128, 128, 128));
    EXPECT_EQ(b->data[1], 0);
    EXPECT_EQ(b->data[2], 1);
    EXPECT_EQ(b->data[3], kBlackIndex);
    EXPECT_EQ(pixels(same)[0], kWhiteIndex);

    // Dithered: exact channels, error-diffused; white doubled stays white.
    Background w = new_background(8, 8);
    std::fill(w->data, w->data + 64, kWhiteIndex);
    w->data[0] = 0;
    brighten_background(w, 2, true);
    EXPECT_EQ(w->data[0], 0);
    for (int i = 1; i < 64; ++i)
        ASSERT_EQ(w->data[i], kWhiteIndex);
}

TEST_F(BackgroundTransformTest, ResizeMirrorsANegativeSideAndKeepsProportions) {
    const Background src = numbered(32, 16);
    // Width -2 tiles (-64 pixels), height not given: 64 x 32, mirrored.
    const Background out = resize_background(src, -64, 64e6, false, true);
    ASSERT_EQ(out->width, 64);
    ASSERT_EQ(out->height, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(at(out, x, y), at(src, 31 - x / 2, y / 2));
    // Shrinking with a negative height mirrors after scaling.
    const Background small = resize_background(src, 16, -8, false, true);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(at(small, x, y), at(src, 2 * x, 2 * (7 - y)));
    EXPECT_TRUE(resize_background(src, 1e9, -1e9, true, true).same_record(src));
    EXPECT_TRUE(resize_background(src, 0, 10, false, true).is_empty_value());
}

TEST_F(BackgroundTransformTest,
       SmoothResizeKeepsFlatColoursAndStrengthensColoursNextToTransparency) {
    const uint8_t red = 2;  // 255, 0, 0
    Background b = new_background(16, 16);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            b->data[y * 16 + x] = x < 8 ? red : 0;
    for (const auto& [w, h] : {std::pair{40, 24}, std::pair{9, 7}}) {
        const Background out = resize_background(b, w, h, true, false);
        ASSERT_EQ(out->width, w);
        ASSERT_EQ(out->height, h);
        EXPECT_EQ(at(out, 0, 0), red);
        EXPECT_EQ(at(out, w - 1, h - 1), 0);
    }
    // Halving red, red, transparent, transparent: the first target pixel
    // weighs the sources 0.615385, 0.370192, 0.038462 and -0.024038, so red is
    // 251.32 with a transparency of 3.678, which the colour correction of
    // sqrt(1 / (1 - 3.678 / 255)) lifts to 253.15.
    WorkingPicture row{4, 1, {}};
    row.pixels = {{0, 0, 255, 0, 0}, {0, 0, 255, 0, 0}, {0, 0, 0, 255, 0}, {0, 0, 0, 255, 0}};
    const WorkingPicture half = filter_rows(row, 2);
    EXPECT_EQ(half.pixels[0], (WorkingPixel{0, 0, 253, 4, 0}));
}

TEST_F(BackgroundTransformTest, FilterWeightsFollowTheCubic) {
    EXPECT_NEAR(mitchell_netravali(0), 8.0 / 9, 1e-12);
    EXPECT_NEAR(mitchell_netravali(1), 1.0 / 18, 1e-12);
    EXPECT_NEAR(mitchell_netravali(-2), 0, 1e-12);
    // Halving: four taps around the centre 2 of target 1 (k = 0 ... 5 minus
    // the ends at 0 weight), normalised to a sum of 1.
    const FilterTaps taps = filter_taps(8, 4);
    ASSERT_EQ(taps.first.size(), 4u);
    EXPECT_EQ(taps.first[1], 0);
    double sum = 0;
    for (int k = taps.offset[1]; k < taps.offset[2]; ++k)
        sum += taps.weights[k];
    EXPECT_NEAR(sum, 1, 1e-12);
    const double centre = taps.weights[taps.offset[1] + 2];
    const double next = taps.weights[taps.offset[1] + 3];
    EXPECT_NEAR(next / centre, mitchell_netravali(0.5) / mitchell_netravali(0), 1e-12);
}

TEST_F(BackgroundTransformTest, MirrorsMasksAndMadeFromTilesAndMaps) {
    Background b = numbered(3, 2);
    const Background original = b;
    flip_horizontal(b);
    EXPECT_EQ(at(b, 0, 0), at(original, 2, 0));
    EXPECT_EQ(at(b, 2, 1), at(original, 0, 1));
    flip_vertical(b);
    EXPECT_EQ(at(b, 0, 0), at(original, 2, 1));

    Background shape = new_background(2, 1);
    shape->data[0] = 0, shape->data[1] = 9;
    Background m = original;
    m->state = kStateOpaque;
    mask_background(m, shape);
    EXPECT_EQ(at(m, 0, 0), 0);                   // under a transparent pixel
    EXPECT_EQ(at(m, 1, 0), at(original, 1, 0));  // kept
    EXPECT_EQ(at(m, 2, 0), 0);                   // beyond the shape's width
    EXPECT_EQ(at(m, 1, 1), 0);                   // beyond its height
    EXPECT_EQ(m->state, kStateDecoded);

    Map map = new_map(2, 1);
    Picture p = new_picture();
    for (int i = 0; i < kTilePixels; ++i)
        p->data[i] = static_cast<uint8_t>(i % 200 + 2);
    map->cells[1].picture = p;
    const Background laid = background_from_map(map);
    ASSERT_EQ(laid->width, 64);
    ASSERT_EQ(laid->height, 32);
    EXPECT_EQ(at(laid, 5, 3), 0);
    EXPECT_EQ(at(laid, 32 + 5, 3), p->data[3 * 32 + 5]);
    EXPECT_EQ(at(background_from_picture(p), 7, 31), p->data[31 * 32 + 7]);
}

}  // namespace
}  // namespace kv
