#include "graphics/paint_area.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/palette.h"

namespace kv {
namespace {

class PaintAreaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    PaintAreaTest() : layer(64 * 32) {
        for (size_t i = 0; i < layer.size(); ++i)
            layer[i] = static_cast<uint8_t>(2 + i % 200);
        area = {layer.data(), 64, 32, &PaintAreaTest::record, this};
    }
    static void record(void* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        static_cast<PaintAreaTest*>(self)->marks.push_back({x1, y1, x2, y2});
    }
    uint8_t at(int32_t x, int32_t y) const { return layer[size_t(y) * 64 + x]; }
    std::vector<uint8_t> layer;
    Canvas area;
    std::vector<std::array<int32_t, 4>> marks;
};

TEST_F(PaintAreaTest, CopiesBlocksWithBlackOutside) {
    // x = -1 tile: the left 32 columns lie outside the area and are black.
    const Background b = copy_from_area(area, -32, 0, 64, 32);
    ASSERT_EQ(b->width, 64);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(b->data[y * 64 + x], kBlackIndex);
        for (int32_t x = 32; x < 64; ++x)
            ASSERT_EQ(b->data[y * 64 + x], at(x - 32, y));
    }
    // Sides above 99999 pixels are the area's; 0 or less is the empty picture.
    const Background whole = copy_from_area(area, 0, 0, 64000000, 64000000);
    EXPECT_EQ(whole->width, 64);
    EXPECT_EQ(whole->height, 32);
    EXPECT_TRUE(copy_from_area(area, 0, 0, 0, 5).is_empty_value());
}

TEST_F(PaintAreaTest, PaintsBlocksCutToPictureAndArea) {
    Background b = new_background(10, 4);
    for (int i = 0; i < 40; ++i)
        b->data[i] = 80;
    b->data[0] = 0;  // transparent: the layer shows through
    b->data[1] = 1;  // shadow: the layer one shade darker
    const uint8_t under0 = at(0, 0), under1 = at(1, 0);
    paint_to_area(area, b, 0, 0, 0, 0, 2000000, 2000000);
    EXPECT_EQ(at(0, 0), under0);
    EXPECT_EQ(at(1, 0), shadow_of(under1));
    EXPECT_EQ(at(9, 3), 80);
    EXPECT_EQ(at(10, 3), 2 + (3 * 64 + 10) % 200);
    EXPECT_EQ(b->state, kStateMasked);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (std::array<int32_t, 4>{0, 0, 9, 3}));

    // Left of and below the area: the source start moves; beyond the right
    // edge the block is cut.
    Background opaque = new_background(10, 4);
    for (int i = 0; i < 40; ++i)
        opaque->data[i] = static_cast<uint8_t>(100 + i);
    paint_to_area(area, opaque, -3, -1, 0, 0, 10, 4);
    EXPECT_EQ(at(0, 0), 100 + 1 * 10 + 3);
    EXPECT_EQ(at(6, 2), 100 + 3 * 10 + 9);
    paint_to_area(area, opaque, 60, 10, 2, 1, 5, 5);  // block cut to 5 x 3, then to the area
    EXPECT_EQ(at(63, 10), 100 + 1 * 10 + 5);
    EXPECT_EQ(marks.back(), (std::array<int32_t, 4>{60, 10, 63, 12}));
    const size_t n = marks.size();
    paint_to_area(area, opaque, 70, 0, 0, 0, 10, 4);  // entirely outside: nothing
    paint_to_area(area, opaque, 0, 0, 10, 0, 10, 4);  // block outside the picture
    EXPECT_EQ(marks.size(), n);
}

}  // namespace
}  // namespace kv
