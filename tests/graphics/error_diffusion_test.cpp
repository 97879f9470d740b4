/*
 * Checks how true-colour and working pixels become palette indexes, with the rounding error of
 * each pixel spread to its neighbours. Some tests compare against indexes worked out by hand for
 * one or two rows; others convert the same picture along two paths and ask for identical output.
 * The whole-image functions take all rows at once, while an ErrorDiffusion object takes one row
 * per call and carries the error down between calls, so its rows must come in order. The palette
 * tables must exist before any conversion, which the shared fixture sees to.
 */
#include "graphics/error_diffusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

namespace kv {
namespace {

class ErrorDiffusionTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, since the tests compare against palette
    // entries and nearest colours from their first line on.
    static void SetUpTestSuite() { ensure_palette_tables(); }
};

// Rows are packed without padding, so the matching stride is width * 3, such as 9 bytes for a
// width of 3.
std::vector<uint8_t> flat_bgr(int width, int height, Rgb c) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.insert(pixels.end(), {c.blue, c.green, c.red});
    return pixels;
}

TEST_F(ErrorDiffusionTest, FlatColourOutsideThePaletteBecomesAMixture) {
    const Rgb colour{180, 100, 60};  // between the palette's oranges and browns
    // Precondition: a colour that is itself in the palette would leave no error to spread, and one
    // index would fill the whole picture.
    ASSERT_NE(kPalette[nearest_index(colour)], colour);
    const int w = 64, h = 64;
    const auto pixels = flat_bgr(w, h, colour);
    std::vector<uint8_t> indexes(w * h);
    true_colour_to_indexes(pixels.data(), w, h, w * 3, TrueColourLayout::kBgr24, indexes.data());

    const std::set<uint8_t> used(indexes.begin(), indexes.end());
    EXPECT_GE(used.size(), 2u);
    // The mixture averages out far closer to the colour than its nearest
    // palette colour alone (43 apart in the sum of channel differences).
    double sum[3] = {};
    // Adds up each channel of the chosen palette colours; divided by the 4096 pixels this gives
    // the mean colour that the eye sees from afar.
    for (uint8_t i : indexes) {
        sum[0] += kPalette[i].red;
        sum[1] += kPalette[i].green;
        sum[2] += kPalette[i].blue;
    }
    auto apart = [&](double r, double g, double b) {
        return std::abs(r - colour.red) + std::abs(g - colour.green) + std::abs(b - colour.blue);
    };
    const Rgb nearest = kPalette[nearest_index(colour)];
    const double n = w * h;
    EXPECT_LT(apart(sum[0] / n, sum[1] / n, sum[2] / n), 16);
    EXPECT_GT(apart(nearest.red, nearest.green, nearest.blue), 40);
}

TEST_F(ErrorDiffusionTest, ErrorGoesToTheRightAndDown) {
    // A dark red of 20: its nearest colour is 7 (red 43), an error of +23;
    // the next pixel is corrected by 23 * 5 / 8 = 14 to red 6, whose nearest is
    // black (error -20); the third by -12 to red 32, which is 7 again.
    ASSERT_EQ(nearest_index(0, 0, 20), 7);
    ASSERT_EQ(nearest_index(0, 0, 6), 223);
    ASSERT_EQ(nearest_index(0, 0, 32), 7);
    const auto pixels = flat_bgr(3, 2, {20, 0, 0});
    std::vector<uint8_t> indexes(6);
    true_colour_to_indexes(pixels.data(), 3, 2, 9, TrueColourLayout::kBgr24, indexes.data());
    EXPECT_EQ(indexes[0], 7);
    EXPECT_EQ(indexes[1], 223);
    EXPECT_EQ(indexes[2], 7);
    // Second row, first pixel: above +23, above-right -20, no left: 20 - 1 = 19.
    EXPECT_EQ(indexes[3], nearest_index(0, 0, 19));
}

TEST_F(ErrorDiffusionTest, TransparentAndShadowColoursKeepNoError) {
    struct Case {
        TrueColourLayout layout;
        // Each near miss is an ordinary colour: one channel is off by one, or, for kRgb24, the
        // transparent colour has red and blue exchanged. The fourth byte of the 32-bit layouts
        // takes differing values because it must not affect the match.
        std::vector<uint8_t> transparent, shadow, near_miss;
    } cases[] = {
        {TrueColourLayout::kBgr24, {140, 34, 149}, {111, 30, 97}, {140, 34, 148}},
        {TrueColourLayout::kBgrx32, {140, 34, 149, 77}, {111, 30, 97, 0}, {141, 34, 149, 0}},
        {TrueColourLayout::kRgb24, {149, 34, 140}, {97, 30, 111}, {140, 34, 149}},
        {TrueColourLayout::kRgbx32, {149, 34, 140, 0}, {97, 30, 111, 255}, {97, 31, 111, 0}},
    };
    for (const Case& c : cases) {
        const int n = bytes_per_pixel(c.layout);
        // All bytes start at zero and only the red one is set to 20: byte 0 where red comes first,
        // byte 2 where blue does.
        std::vector<uint8_t> dark_red(n, 0);
        dark_red[c.layout == TrueColourLayout::kRgb24 || c.layout == TrueColourLayout::kRgbx32
                     ? 0
                     : 2] = 20;
        // dark red, transparent, dark red, shadow, dark red, near miss
        std::vector<uint8_t> row;
        const std::vector<uint8_t>& red = dark_red;
        // A dark red follows each special pixel to reveal leaked error. Had the +23 of the first
        // one passed over the transparent pixel, the next dark red would be corrected from 20 to 6
        // and become 223 instead of 7.
        for (const auto* p : {&red, &c.transparent, &red, &c.shadow, &red, &c.near_miss})
            row.insert(row.end(), p->begin(), p->end());
        ErrorDiffusion diffusion(6);
        uint8_t indexes[6];
        diffusion.convert_row(row.data(), c.layout, indexes);
        const int layout = static_cast<int>(c.layout);
        EXPECT_EQ(indexes[1], kTransparentIndex) << layout;
        EXPECT_EQ(indexes[3], kShadowIndex) << layout;
        // Nothing carries over the transparent and shadow pixels.
        EXPECT_EQ(indexes[2], 7) << layout;
        EXPECT_EQ(indexes[4], 7) << layout;
        EXPECT_GE(indexes[5], kFirstColourIndex) << layout;
    }
}

TEST_F(ErrorDiffusionTest, SixteenBitPixelsAreWidened) {
    struct Case {
        // The expected values equal five * 8 + five / 4 in whole numbers: 17 gives 136 + 4 = 140,
        // and 31 gives 248 + 7 = 255, so full intensity stays full.
        int five, eight;
    } widen[] = {{0, 0}, {1, 8}, {4, 33}, {16, 132}, {17, 140}, {31, 255}};
    for (const Case& c : widen)
        EXPECT_EQ(widen_5_bits(c.five), c.eight) << c.five;

    // White, black, pure red and pure blue; the top bit is not looked at.
    const uint16_t words[] = {0x7FFF, 0x0000, 0xFC00, 0x801F};
    uint8_t row[8];
    for (int i = 0; i < 4; ++i) {
        // The low byte goes first, as the layout stores it: 0xFC00 becomes 00 FC. Its top bit is
        // set on purpose, and the five bits below it are red.
        row[i * 2] = static_cast<uint8_t>(words[i]);
        row[i * 2 + 1] = static_cast<uint8_t>(words[i] >> 8);
    }
    ErrorDiffusion diffusion(4);
    uint8_t indexes[4];
    diffusion.convert_row(row, TrueColourLayout::kBgr555, indexes);
    EXPECT_EQ(indexes[0], 212);
    EXPECT_EQ(indexes[1], 223);
    EXPECT_EQ(indexes[2], 2);
    EXPECT_EQ(indexes[3], 134);
}

TEST_F(ErrorDiffusionTest, WorkingFormOfIndexes) {
    struct Case {
        uint8_t index;
        // The fields run blue, green, red, transparency, shadow. Indexes 0 and 1 become black with
        // one of the last two at 255; the colour indexes leave both at zero.
        WorkingPixel pixel;
    } cases[] = {
        {0, {0, 0, 0, 255, 0}},   {1, {0, 0, 0, 0, 255}},       {7, {0, 0, 43, 0, 0}},
        {134, {255, 0, 0, 0, 0}}, {212, {255, 255, 255, 0, 0}}, {240, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(working_pixel_of(c.index), c.pixel) << int(c.index);
}

TEST_F(ErrorDiffusionTest, WorkingFormBackToIndexes) {
    // The limit is 129. Transparency is tested first, so 200+200 gives 0. Otherwise transparency
    // and shadow are added: 100 + 29 = 129 makes a shadow, while 100 + 28 = 128 leaves the colour,
    // here white.
    struct Case {
        WorkingPixel pixel;
        uint8_t index;
    } cases[] = {
        {{255, 255, 255, 129, 0}, 0},  {{255, 255, 255, 128, 0}, 212},
        {{255, 255, 255, 100, 29}, 1}, {{255, 255, 255, 100, 28}, 212},
        {{0, 0, 0, 0, 129}, 1},        {{0, 0, 0, 200, 200}, 0},
    };
    for (bool diffuse : {false, true}) {
        for (const Case& c : cases) {
            uint8_t index;
            working_to_indexes(&c.pixel, 1, 1, diffuse, &index);
            EXPECT_EQ(index, c.index)
                << diffuse << " " << int(c.pixel.transparency) << "+" << int(c.pixel.shadow);
        }
    }
}

TEST_F(ErrorDiffusionTest, PaletteImagesSurviveTheWorkingForm) {
    // 16 * 14 is 224, so indexes 0 to 223 each occur once. A higher one such as 240 could not
    // survive, because it becomes plain black, which converts back to 223.
    std::vector<uint8_t> indexes(16 * 14);
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = static_cast<uint8_t>(i);
    std::vector<WorkingPixel> working(indexes.size());
    indexes_to_working(indexes.data(), indexes.size(), working.data());
    for (bool diffuse : {false, true}) {
        std::vector<uint8_t> back(indexes.size());
        working_to_indexes(working.data(), 16, 14, diffuse, back.data());
        EXPECT_EQ(back, indexes) << diffuse;  // palette colours leave no error to spread
    }
}

TEST_F(ErrorDiffusionTest, DiffusedWorkingFormMixesLikeTrueColour) {
    const Rgb colour{180, 100, 60};
    std::vector<WorkingPixel> working(32 * 32,
                                      WorkingPixel{colour.blue, colour.green, colour.red, 0, 0});
    const auto pixels = flat_bgr(32, 32, colour);
    std::vector<uint8_t> from_working(working.size()), from_true(working.size()),
        nearest(working.size());
    working_to_indexes(working.data(), 32, 32, true, from_working.data());
    working_to_indexes(working.data(), 32, 32, false, nearest.data());
    true_colour_to_indexes(pixels.data(), 32, 32, 32 * 3, TrueColourLayout::kBgr24,
                           from_true.data());
    EXPECT_EQ(from_working, from_true);
    // Without diffusion each pixel is converted by itself, so a flat picture gives a single index.
    EXPECT_EQ(std::set<uint8_t>(nearest.begin(), nearest.end()).size(), 1u);
}

TEST_F(ErrorDiffusionTest, SeveralRowsAtOnceGiveTheRowByRowResult) {
    // Random colours with transparent and shadow pixels among them, in every
    // layout, and heights that leave rows over after groups of four.
    uint32_t state = 12345;
    // The fixed seed repeats the same pixels on every run. The unsigned state wraps around, and
    // bits 16 to 23 are taken because the lowest bits of such a generator repeat after few steps.
    auto next = [&] { return state = state * 1103515245 + 12345, (state >> 16) & 255; };
    for (const TrueColourLayout layout : {TrueColourLayout::kBgr24, TrueColourLayout::kBgrx32,
                                          TrueColourLayout::kRgb24, TrueColourLayout::kBgr555}) {
        const int w = 37, h = 11, bytes = bytes_per_pixel(layout);
        // Rounds the row up to a multiple of four bytes: 37 pixels of 3 bytes are 111, giving a
        // stride of 112. The padding byte shows whether the stride is respected.
        const std::ptrdiff_t stride = (w * bytes + 3) / 4 * 4;
        std::vector<uint8_t> pixels(size_t(stride) * h);
        for (uint8_t& p : pixels)
            p = static_cast<uint8_t>(next());
        for (int i = 0; i < 20; ++i) {
            uint8_t* p = pixels.data() + (next() % h) * stride + (next() % w) * bytes;
            if (bytes >= 3) p[0] = 140, p[1] = 34, p[2] = 149;
        }
        std::vector<uint8_t> together(size_t(w) * h), apart(size_t(w) * h);
        true_colour_to_indexes(pixels.data(), w, h, stride, layout, together.data());
        // One object serves all rows of a layout, since it holds the error passed down; a new one
        // per row would lose it. Each layout starts with a fresh one.
        ErrorDiffusion one(w);
        for (int y = 0; y < h; ++y)
            one.convert_row(pixels.data() + y * stride, layout, apart.data() + y * w);
        EXPECT_EQ(together, apart) << static_cast<int>(layout);
    }
}

TEST_F(ErrorDiffusionTest, WorkingRowsAtOnceGiveTheRowByRowResult) {
    uint32_t state = 777;
    auto next = [&] { return state = state * 1103515245 + 12345, (state >> 16) & 255; };
    // 13 rows are three groups of four and one row over.
    const int w = 29, h = 13;
    std::vector<WorkingPixel> pixels(size_t(w) * h);
    for (WorkingPixel& p : pixels) {
        p = {uint8_t(next()), uint8_t(next()), uint8_t(next()), 0, 0};
        // About 20 in 256 pixels get a random transparency, and as many a shadow, so values on
        // both sides of the limit of 129 can occur, even together in one pixel.
        if (next() < 20) p.transparency = static_cast<uint8_t>(next());
        if (next() < 20) p.shadow = static_cast<uint8_t>(next());
    }
    std::vector<uint8_t> together(size_t(w) * h), apart(size_t(w) * h);
    working_to_indexes(pixels.data(), w, h, true, together.data());
    ErrorDiffusion one(w);
    for (int y = 0; y < h; ++y)
        one.convert_working_row(pixels.data() + y * w, apart.data() + y * w);
    EXPECT_EQ(together, apart);
}

}  // namespace
}  // namespace kv
