#include "graphics/drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "graphics/palette.h"

namespace kv {
namespace {

// A layer with the rectangles it was marked with.
struct Layer {
    Layer(int32_t w, int32_t h, uint8_t fill = kBlackIndex) : pixels(size_t(w) * h, fill) {
        canvas = {pixels.data(), w, h, &Layer::record, this};
    }
    static void record(void* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        static_cast<Layer*>(self)->marks.push_back({x1, y1, x2, y2});
    }
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * canvas.width + x]; }
    std::set<std::pair<int, int>> painted(uint8_t colour) const {
        std::set<std::pair<int, int>> s;
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                if (at(x, y) == colour) s.insert({x, y});
        return s;
    }
    std::vector<uint8_t> pixels;
    Canvas canvas;
    std::vector<std::array<int32_t, 4>> marks;
};

constexpr uint8_t kPen = 80;

class DrawingTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
};

TEST_F(DrawingTest, DotsHaveTheirShapesAndLargeOnesAreDiscs) {
    Layer l(64, 64);
    draw_dot(l.canvas, 20, 20, 4, kPen);
    const std::set<std::pair<int, int>> four = {{20, 19}, {21, 19}, {19, 20}, {20, 20},
                                                {21, 20}, {22, 20}, {19, 21}, {20, 21},
                                                {21, 21}, {22, 21}, {20, 22}, {21, 22}};
    EXPECT_EQ(l.painted(kPen), four);
    EXPECT_FALSE(l.marks.empty());
    for (int w : {10, 11, 17}) {
        Layer d(64, 64);
        draw_dot(d.canvas, 30, 30, w, kPen);
        std::set<std::pair<int, int>> disc;
        for (int dy = -(w - 1) / 2; dy <= w / 2; ++dy)
            for (int dx = -(w - 1) / 2; dx <= w / 2; ++dx)
                if (4 * dx * dx + 4 * dy * dy <= w * w) disc.insert({30 + dx, 30 + dy});
        EXPECT_EQ(d.painted(kPen), disc) << "width " << w;
    }
    // Outside the area nothing is written; a width of 0 draws nothing.
    Layer e(8, 8);
    draw_dot(e.canvas, -2, 3, 9, kPen);
    draw_dot(e.canvas, 4, 4, 0, 7);
    EXPECT_EQ(e.at(0, 3), kPen);
    EXPECT_EQ(e.at(3, 3), kBlackIndex);
    EXPECT_TRUE(e.painted(7).empty());
}

TEST_F(DrawingTest, LinesAreStrandsWithRoundEnds) {
    Layer l(100, 10);
    draw_line(l.canvas, 0, 0, 64, 0, 1, kPen);
    std::set<std::pair<int, int>> row;
    for (int x = 0; x <= 64; ++x)
        row.insert({x, 0});
    EXPECT_EQ(l.painted(kPen), row);
    ASSERT_EQ(l.marks.size(), 1u);
    EXPECT_EQ(l.marks[0], (std::array<int32_t, 4>{-1, -1, 65, 1}));

    // A steep falling and a shallow rising line of width 1 leave no gaps: every
    // row (column) between the ends has a pixel, and both ends are set.
    for (const auto& [x1, y1, x2, y2] :
         {std::tuple{10, 90, 30, 5}, std::tuple{5, 5, 90, 40}, std::tuple{50, 5, 50, 80}}) {
        Layer s(100, 100);
        draw_line(s.canvas, x1, y1, x2, y2, 1, kPen);
        const auto p = s.painted(kPen);
        EXPECT_TRUE(p.count({x1, y1}) && p.count({x2, y2}));
        const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
        std::set<int> covered;
        for (const auto& [x, y] : p)
            covered.insert(steep ? y : x);
        const int from = steep ? std::min(y1, y2) : std::min(x1, x2);
        const int to = steep ? std::max(y1, y2) : std::max(x1, x2);
        for (int v = from; v <= to; ++v)
            EXPECT_TRUE(covered.count(v)) << v;
    }
    // A thick line covers the dot of its width at each end, and a far-away
    // end point costs nothing.
    Layer t(64, 64);
    draw_line(t.canvas, 10, 10, 50, 30, 7, kPen);
    draw_line(t.canvas, 32, 32, 2000000000, 32, 1, 9);
    EXPECT_EQ(t.at(10, 13), kPen);
    EXPECT_EQ(t.at(63, 32), 9);
}

TEST_F(DrawingTest, BoxesAndFilledBoxes) {
    Layer l(40, 40);
    draw_box(l.canvas, 30, 30, 10, 10, 1, kPen);  // corners in any order
    const auto frame = l.painted(kPen);
    EXPECT_EQ(frame.size(), 4u * 20);
    EXPECT_TRUE(frame.count({10, 10}) && frame.count({30, 30}) && frame.count({10, 30}));
    EXPECT_FALSE(frame.count({20, 20}));
    Layer t(40, 40);
    draw_box(t.canvas, 10, 10, 30, 30, 3, kPen);  // bands of 3 centred on the edges
    EXPECT_EQ(t.at(20, 9), kPen);
    EXPECT_EQ(t.at(20, 11), kPen);
    EXPECT_EQ(t.at(20, 12), kBlackIndex);

    Layer f(64, 32);
    fill_box(f.canvas, 0, 0, 64000000, 64000000, kPen);  // the default far corner
    EXPECT_EQ(f.painted(kPen).size(), 64u * 32);
    ASSERT_EQ(f.marks.size(), 1u);
    EXPECT_EQ(f.marks[0], (std::array<int32_t, 4>{0, 0, 63, 31}));
    Layer g(64, 32);
    fill_box(g.canvas, 10, 5, 3, 2, kPen);  // far edges excluded
    EXPECT_EQ(g.painted(kPen).size(), 7u * 3);
    fill_box(g.canvas, 5, 5, 5, 30, 9);
    EXPECT_TRUE(g.painted(9).empty());
}

TEST_F(DrawingTest, FillStaysInsideItsRegionAndHasNoDepthLimit) {
    Layer l(40, 40, 212);
    draw_box(l.canvas, 5, 5, 30, 30, 1, kPen);
    flood_fill(l.canvas, 10, 10, 2);
    EXPECT_EQ(l.painted(2).size(), 24u * 24);
    EXPECT_EQ(l.at(2, 2), 212);
    const size_t marks = l.marks.size();
    flood_fill(l.canvas, 10, 10, 2);  // already the pen colour: nothing
    EXPECT_EQ(l.marks.size(), marks);

    // The whole 1280 x 960 area in a serpentine of one-pixel corridors: a
    // recursive fill would need a depth of about the area's pixel count.
    Layer big(1280, 960, 212);
    for (int32_t y = 1; y < 960; y += 2) {
        const int32_t gap = (y / 2) % 2 ? 0 : 1279;
        for (int32_t x = 0; x < 1280; ++x)
            if (x != gap) big.pixels[size_t(y) * 1280 + x] = kPen;
    }
    flood_fill(big.canvas, 0, 0, 2);
    size_t filled = 0;
    for (uint8_t p : big.pixels)
        filled += p == 2;
    EXPECT_EQ(filled, size_t(1280) * 480 + 480);  // the even rows and every gap
    EXPECT_EQ(big.at(1279, 958), 2);
}

TEST_F(DrawingTest, CirclesTrianglesAndSpheres) {
    Layer l(100, 100);
    draw_circle(l.canvas, 50, 50, 1, 1, kPen);  // radius 1 tile: one ring of 31.7
    const auto ring = l.painted(kPen);
    ASSERT_FALSE(ring.empty());
    for (const auto& [x, y] : ring) {
        const double r = std::hypot(x - 50, y - 50);
        EXPECT_NEAR(r, 31.7, 0.75) << x << ", " << y;
        EXPECT_TRUE(ring.count({100 - x, y}) && ring.count({y, x}));  // 8-fold symmetry
    }

    Layer t(64, 64);
    fill_triangle(t.canvas, 0, 0, 32, 0, 0, 32, kPen);
    EXPECT_EQ(t.painted(kPen).size(), 33u * 34 / 2);
    EXPECT_EQ(t.at(32, 0), kPen);
    EXPECT_EQ(t.at(1, 32), kBlackIndex);

    // A red ball: the base colour where the light falls, then darker shades
    // of red out to black at the far edge; nothing outside the disc.
    Layer s(80, 80, 212);
    draw_sphere(s.canvas, 40, 40, 64, 2);
    EXPECT_EQ(s.at(40 - 16, 40 + 16), 2);
    EXPECT_EQ(s.at(40 + 30, 40 - 5), kBlackIndex);
    EXPECT_EQ(s.at(40 + 31, 40 + 31), 212);
    for (uint8_t p : s.pixels)
        EXPECT_TRUE(p == 212 || (p >= 2 && p <= 7) || p == kBlackIndex);
}

TEST_F(DrawingTest, ColourFunctions) {
    EXPECT_EQ(colour_of_channels(1, 0.5, 0), 33023u);
    EXPECT_EQ(colour_of_channels(2, -1, 1), 255u + 65536 * 255);
    const double red = colour_number_of_index(2);
    EXPECT_EQ(colour_at_brightness(red, 0), 0u);
    EXPECT_EQ(colour_at_brightness(colour_number_of_index(5), 1), red);  // the group's base
    EXPECT_EQ(colour_at_brightness(red, 1.0 / 6), colour_number_of_index(7));
    EXPECT_EQ(colour_at_brightness(0, 1), colour_number_of_index(kWhiteIndex));  // black's grey row
    EXPECT_EQ(colour_at_brightness(16777215, 0.5), colour_number_of_index(223 - 6));
}

}  // namespace
}  // namespace kv
