// Which sprites a redraw collects: those over dirty tiles, those over the
// tiles such a sprite covers, and so on; sprites reaching outside the area.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "graphics/sprite_motion.h"
#include "platform/headless/headless_window.h"
#include "platform/host.h"

namespace kv {
namespace {

// A 4 x 2-tile area of empty tiles over a layer of colour 30.
class SpriteRedrawTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override {
        map_table().append(new_map(4, 2));
        start_graphic_area();
        redraw();  // shows the window
        graphic_area().need_buffers();  // made on first use
        std::fill(graphic_area().background.begin(), graphic_area().background.end(), 30);
        mark_all_tiles();
        redraw();
        clear_sprite_lists();
    }
    void TearDown() override {
        stop_graphic_area();
        clear_sprite_lists();
        map_table().clear();
        sprite_table().clear();
    }
    // A shown sprite of one w x h picture of one colour at pixel (x, y).
    int32_t add(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
        SpriteObject& s = sprite_table().append();
        s.looks = new_sprite_looks(1, 1);
        SpriteRecord* r = s.looks.make_unique();
        r->pictures[0] = new_background(w, h);
        std::memset(r->pictures[0]->data, colour, static_cast<size_t>(w * h));
        s.visible = 1;
        s.pixel_x = x;
        s.pixel_y = y;
        return sprite_table().count() - 1;
    }
    uint8_t shown(int x, int y) {
        const auto& d = static_cast<HeadlessWindow&>(host().window);
        return d.frame()[static_cast<size_t>(d.height() - 1 - y) * d.width() + x];
    }
};

TEST_F(SpriteRedrawTest, AChainOfOverlappingSpritesIsRedrawnFromOneChangedTile) {
    // Three sprites in a row, each overlapping the next one's tiles only.
    add(16, 0, 32, 8, 150);  // tiles 0 and 1
    add(48, 4, 32, 8, 151);  // tiles 1 and 2
    add(80, 8, 32, 8, 152);  // tiles 2 and 3
    mark_all_tiles();
    redraw();
    // The layer changes under all four tiles; only tile 0 is marked.
    graphic_area().need_buffers();  // made on first use
    std::fill(graphic_area().background.begin(), graphic_area().background.end(), 40);
    mark_pixels(0, 0, 0, 0);
    redraw();
    EXPECT_EQ(shown(120, 20), 40);  // tile 3 was composed again, through the chain
    EXPECT_EQ(shown(100, 10), 152);
    EXPECT_EQ(shown(60, 5), 151);
    EXPECT_EQ(shown(0, 40), 30);  // the top row was not
}

TEST_F(SpriteRedrawTest, SpritesReachingOutsideTheAreaAreDrawnWhereTheyOverlapIt) {
    add(-20, -10, 40, 20, 150);  // over the bottom-left corner
    add(112, 48, 40, 40, 151);   // over the top-right corner
    add(-100, 10, 40, 10, 152);  // wholly outside: no tile of its own
    mark_pixels(0, 0, 0, 0);
    mark_pixels(127, 63, 127, 63);
    redraw();
    EXPECT_EQ(shown(0, 0), 150);
    EXPECT_EQ(shown(19, 9), 150);
    EXPECT_EQ(shown(20, 9), 30);
    EXPECT_EQ(shown(112, 48), 151);
    EXPECT_EQ(shown(127, 63), 151);
    EXPECT_EQ(shown(0, 15), 30);
}

TEST_F(SpriteRedrawTest, AWalkingSpriteLeavesNothingBehind) {
    const int32_t s = add(0, 0, 32, 32, 150);
    sprite_table()[s].looks.make_unique()->step = 32;  // a pixel a step
    sprite_move_to(s, 3, 1);
    for (int tick = 0; tick < 120; ++tick) {
        sprite_tick();
        redraw();
        const SpriteObject& o = sprite_table()[s];
        // The sprite where it is, the layer just behind it.
        EXPECT_EQ(shown(o.pixel_x, o.pixel_y), 150) << "tick " << tick;
        if (o.pixel_x > 0) {
            EXPECT_EQ(shown(o.pixel_x - 1, o.pixel_y), 30) << "tick " << tick;
        }
        if (o.pixel_y > 0) {
            EXPECT_EQ(shown(o.pixel_x, o.pixel_y - 1), 30) << "tick " << tick;
        }
    }
    EXPECT_EQ(sprite_table()[s].pixel_x, 96);
    EXPECT_EQ(sprite_table()[s].pixel_y, 32);
}

}  // namespace
}  // namespace kv
