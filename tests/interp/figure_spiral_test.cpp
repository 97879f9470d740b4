// The spiral example, run headless: its final screenshot equals the golden
// picture, and the bricks lie where a square spiral walked from the middle
// of the 9 x 9 field puts them (worked out here, cell by cell).
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "graphics/png_file.h"
#include "support/run_process.h"

namespace {

constexpr int kCells = 9, kTile = 32;

// The cells of the spiral: from (4, 4) east, turning left after each side,
// sides of 2, 2, 4, 4, 6, 6, 8, 8 cells, then 8 cells east along the bottom.
std::set<std::pair<int, int>> spiral_cells() {
    const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
    int x = 4, y = 4, dir = 0;
    std::set<std::pair<int, int>> cells{{x, y}};
    auto side = [&](int n) {
        for (int i = 0; i < n; ++i) {
            x += dx[dir];
            y += dy[dir];
            cells.insert({x, y});
        }
    };
    for (int n = 2; n <= 8; n += 2)
        for (int k = 0; k < 2; ++k) {
            side(n);
            dir = (dir + 1) % 4;
        }
    side(8);
    return cells;
}

TEST(SpiralExample, LaysASquareSpiralOfBricks) {
    const std::string dir = kv::test::temp_dir();
    const std::string shot = dir + "/spiral.png";
    auto ran = kv::test::run_process(std::string(KOVRA_EXE) + " run --headless --screenshot " +
                                     shot + " " + KOVRA_SOURCE_DIR "/examples/spiral.kvs");
    ASSERT_EQ(ran.status, 0) << ran.err;

    const auto got = kv::import_png(kv::test::read_file(shot));
    ASSERT_TRUE(got) << got.error();
    ASSERT_EQ(got->width, uint32_t{kCells * kTile});
    ASSERT_EQ(got->height, uint32_t{kCells * kTile});
    const auto golden = kv::import_png(
        kv::test::read_file(KOVRA_SOURCE_DIR "/tests/graphics/golden/spiral.png"));
    ASSERT_TRUE(golden) << golden.error();
    EXPECT_TRUE(golden->pixels == got->pixels) << "the screenshot differs from the golden";

    // One cell's pixels, bottom row first.
    auto cell = [&](int cx, int cy) {
        std::string pixels;
        for (int y = 0; y < kTile; ++y)
            pixels.append(reinterpret_cast<const char*>(got->pixels.data()) +
                              (size_t(cy) * kTile + y) * got->width + size_t(cx) * kTile,
                          kTile);
        return pixels;
    };
    const std::string brick = cell(4, 4);  // where the walk starts
    const std::string sand = cell(1, 1);   // between the rings
    ASSERT_NE(brick, sand);
    EXPECT_EQ(sand.find_first_not_of(sand[0]), std::string::npos) << "sand is one colour";
    const auto bricks = spiral_cells();
    EXPECT_EQ(bricks.size(), 49u);
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            if (x == 8 && y == 0) continue;  // the turtle stands here at the end
            EXPECT_EQ(cell(x, y), bricks.count({x, y}) ? brick : sand) << x << ", " << y;
        }
    EXPECT_NE(cell(8, 0), brick) << "the turtle is drawn over its last brick";
}

}  // namespace
