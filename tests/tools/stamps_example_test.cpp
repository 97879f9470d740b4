// The stamps example replayed headless from its events file: the keys move
// the place, space and a click stamp tiles, Esc ends the program; the
// screenshot at the end shows the two stamped tiles.
#include <gtest/gtest.h>

#include <string>

#include "graphics/png_file.h"
#include "support/run_process.h"

namespace {

TEST(StampsExample, ReplaysItsEventsHeadless) {
    const std::string kovra = KOVRA_EXE;
    const std::string examples = std::string(KOVRA_SOURCE_DIR) + "/examples";
    const std::string dir = kv::test::temp_dir();
    auto built = kv::test::run_process(kovra + " build " + examples + "/stamps.kvs -o " + dir +
                                       "/stamps.kvi");
    ASSERT_EQ(built.status, 0) << built.err;
    auto ran = kv::test::run_process(kovra + " run --headless --events " + examples +
                                     "/stamps.events --screenshot " + dir + "/stamps.png " + dir +
                                     "/stamps.kvi");
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");  // it tells what it stamped in the status bar

    // Two rights and an up, then space; the click at (250, 10) of the 256 x 192
    // area is the top-right tile. Those two cells hold the tile, no other does.
    const auto shot = kv::import_png(kv::test::read_file(dir + "/stamps.png"));
    ASSERT_TRUE(shot) << shot.error();
    ASSERT_EQ(shot->width, 256u);
    ASSERT_EQ(shot->height, 192u);
    auto cell = [&](uint32_t cx, uint32_t cy) {  // rows from the bottom, as the map counts
        std::string pixels;
        for (uint32_t y = 0; y < 32; ++y)
            pixels.append(reinterpret_cast<const char*>(shot->pixels.data()) +
                              (size_t{cy} * 32 + y) * shot->width + size_t{cx} * 32,
                          32);
        return pixels;
    };
    const std::string empty = cell(0, 0), stamped = cell(2, 1);
    EXPECT_NE(stamped, empty);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
            const bool is_stamped = (x == 2 && y == 1) || (x == 7 && y == 5);
            EXPECT_EQ(cell(x, y), is_stamped ? stamped : empty) << x << ", " << y;
        }
}

}  // namespace
