#include "graphics/graphic_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/services.h"
#include "graphics/area_scale.h"
#include "graphics/draw_list.h"
#include "graphics/drawing_kind.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "platform/headless/headless_window.h"
#include "platform/host.h"

namespace kv {
namespace {

// A main map of `tiles_x` x `tiles_y` cells on the headless display, whose
// frame (top row first) the tests read back.
class GraphicAreaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override { make_area(2, 2); }
    void TearDown() override {
        stop_graphic_area();
        map_table().clear();
        sprite_table().clear();
    }

    void make_area(int32_t tiles_x, int32_t tiles_y) {
        stop_graphic_area();
        map_table().clear();
        map_table().append(new_map(tiles_x, tiles_y));
        start_graphic_area();
        redraw();  // the first redraw shows the window
        redraw();
    }
    HeadlessWindow& display() { return static_cast<HeadlessWindow&>(host().window); }
    GraphicArea& area() { return graphic_area(); }

    // A tile of one colour with a few pixels set (x, y from the bottom-left).
    struct Pixel {
        int x, y;
        uint8_t value;
    };
    static Picture tile(uint8_t fill, std::initializer_list<Pixel> pixels = {}) {
        Picture p = new_picture();
        std::memset(p->data, fill, kTilePixels);
        for (const Pixel& px : pixels)
            p->data[px.y * 32 + px.x] = px.value;
        return p;
    }
    void put(int32_t cx, int32_t cy, const Picture& p) {
        map_table()[0]->cells[cy * area().tiles_x + cx].picture = p;
        mark_pixels(cx * 32, cy * 32, cx * 32 + 31, cy * 32 + 31);
    }
    void paint_background(uint8_t value) {
        area().need_buffers();  // made on first use
        std::fill(area().background.begin(), area().background.end(), value);
        mark_all_tiles();
    }
    // The frame's pixel at area position (x, y from the bottom-left), at zoom 1.
    uint8_t shown(int x, int y) {
        const HeadlessWindow& d = display();
        return d.frame()[static_cast<size_t>(d.height() - 1 - y) * d.width() + x];
    }

    // A sprite of one w x h picture of one colour, visible at (x, y) pixels.
    int32_t add_sprite(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour, int32_t level) {
        SpriteObject& s = sprite_table().append();
        s.looks = new_sprite_looks(1, 1);
        SpriteRecord* looks = s.looks.make_unique();
        looks->level = level;
        looks->pictures[0] = new_background(w, h);
        std::memset(looks->pictures[0]->data, colour, static_cast<size_t>(w * h));
        s.visible = 1;
        s.pixel_x = x;
        s.pixel_y = y;
        return sprite_table().count() - 1;
    }
};

TEST_F(GraphicAreaTest, TransparentAndShadowPixelsShowTheBackgroundLayer) {
    paint_background(20);  // a colour whose shadow is the next darker step, 21
    put(0, 0, tile(100, {{3, 4, kTransparentIndex}, {5, 6, kShadowIndex}}));
    put(1, 0, tile(kTransparentIndex));
    put(0, 1, tile(100));
    redraw();
    EXPECT_EQ(shown(3, 4), 20);
    EXPECT_EQ(shown(5, 6), 21);
    EXPECT_EQ(shown(7, 7), 100);
    EXPECT_EQ(shown(40, 10), 20);  // the all-transparent tile
    EXPECT_EQ(shown(10, 40), 100);
    // Drawing classified the tiles once, in their records.
    EXPECT_EQ(map_table()[0]->cells[0].picture->state, kStateMasked);
    EXPECT_EQ(map_table()[0]->cells[1].picture->state, kStateTransparent);
    EXPECT_EQ(map_table()[0]->cells[2].picture->state, kStateOpaque);
}

TEST_F(GraphicAreaTest, ClassificationByPixels) {
    struct Case {
        std::vector<uint8_t> pixels;
        PixelState kind;
    } cases[] = {
        {{5, 6, 7}, kStateOpaque}, {{0, 0, 0}, kStateTransparent}, {{0, 5, 5}, kStateMasked},
        {{1, 1, 1}, kStateMasked}, {{5, 1, 5}, kStateMasked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_pixels(c.pixels), c.kind);
}

TEST_F(GraphicAreaTest, OnlyDirtyTilesAreComposedAndCopied) {
    paint_background(30);
    redraw();
    // A change of the layer that nobody marks stays unseen.
    area().background_row(5)[40] = 60;
    const uint64_t before = display().presented_pixels();
    redraw();
    EXPECT_EQ(shown(40, 5), 30);
    EXPECT_EQ(display().presented_pixels(), before);
    mark_pixels(40, 5, 40, 5);
    redraw();
    EXPECT_EQ(shown(40, 5), 60);
    EXPECT_EQ(display().presented_pixels(), before + 32 * 32);  // that one tile
    // Two tiles apart: only they are copied, not the rectangle around them.
    mark_pixels(0, 0, 0, 0);
    mark_pixels(63, 63, 63, 63);
    redraw();
    EXPECT_EQ(display().presented_pixels(), before + 3 * 32 * 32);
    // A rectangle over a tile corner marks the four tiles it touches.
    mark_pixels(31, 31, 32, 32);
    EXPECT_EQ(area().dirty, (std::vector<uint8_t>{1, 1, 1, 1}));
    redraw();
    mark_pixels(-50, -50, 5, 5000);  // clipped to the area
    EXPECT_EQ(area().dirty, (std::vector<uint8_t>{1, 0, 1, 0}));
}

TEST_F(GraphicAreaTest, TimedRedrawComesEveryFourthTick) {
    redraw();
    int redraws = 0;
    for (int tick = 1; tick <= 12; ++tick) {
        mark_all_tiles();
        const uint64_t before = display().presented_pixels();
        redraw_tick();
        if (display().presented_pixels() != before) {
            ++redraws;
            EXPECT_EQ(tick % 4, 0) << "tick " << tick;
        }
    }
    EXPECT_EQ(redraws, 3);
}

TEST_F(GraphicAreaTest, NothingIsCopiedInConsoleModeOrWhileTheAreaIsOff) {
    static bool console = false;
    Services in_console;
    in_console.console_mode = [] { return console; };
    install_services(in_console);
    console = true;
    mark_all_tiles();
    const uint64_t before = display().presented_pixels();
    redraw();
    EXPECT_EQ(display().presented_pixels(), before);
    console = false;
    set_graphic_area_on(false);
    mark_all_tiles();
    redraw();
    EXPECT_EQ(display().presented_pixels(), before);
    set_graphic_area_on(true);  // and the whole window again
    EXPECT_EQ(display().presented_pixels(), before + 64 * 64);
    install_services(Services{});
}

TEST_F(GraphicAreaTest, AssigningAnotherMainMapResizesEverything) {
    paint_background(30);
    map_table()[0] = new_map(3, 1);
    main_map_assigned();
    EXPECT_EQ(area().width, 96);
    EXPECT_EQ(area().height, 32);
    EXPECT_EQ(display().width(), 96);
    EXPECT_EQ(display().height(), 32);
    redraw();
    // The layer starts black again.
    EXPECT_EQ(shown(95, 31), kBlackIndex);
}

TEST_F(GraphicAreaTest, SpriteBelowTheTilesShowsThroughTransparentPixelsOnly) {
    put(0, 0, tile(100, {{10, 10, kTransparentIndex}}));
    add_sprite(0, 0, 32, 32, 150, -1);
    redraw();
    EXPECT_EQ(shown(10, 10), 150);
    EXPECT_EQ(shown(11, 10), 100);
}

TEST_F(GraphicAreaTest, SpritesOfOneLevelLowerOnTheScreenCoverHigherOnes) {
    add_sprite(4, 8, 20, 20, 150, 5);
    add_sprite(4, 2, 20, 20, 160, 5);   // lower: in front
    add_sprite(4, 14, 20, 20, 170, 6);  // higher level: in front of both
    mark_all_tiles();
    redraw();
    EXPECT_EQ(shown(5, 3), 160);
    EXPECT_EQ(shown(5, 12), 160);
    EXPECT_EQ(shown(5, 24), 170);
    EXPECT_EQ(shown(5, 9), 160);
}

TEST_F(GraphicAreaTest, DrawListKeepsLevelsHighestFirstAndYLowestFirst) {
    DrawList list;
    list.insert(0, 5, 10);
    list.insert(1, 7, 0);
    list.insert(2, 5, 3);
    list.insert(3, 5, 10);  // after the entry of equal y
    list.insert(4, -1, 0);
    std::vector<int32_t> order;
    for (const DrawEntry& e : list.entries())
        order.push_back(e.sprite);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, 3, 4}));
}

TEST_F(GraphicAreaTest, ASpriteOverAChangedTileIsRedrawnWithEveryTileItCovers) {
    paint_background(30);
    redraw();
    // A sprite across both bottom tiles; only the left one is marked.
    const int32_t s = add_sprite(16, 0, 32, 8, 150, 1);
    area().background_row(20)[40] = 60;  // under the right tile, above the sprite
    mark_pixels(0, 0, 0, 0);
    redraw();
    EXPECT_EQ(shown(16, 0), 150);
    EXPECT_EQ(shown(47, 7), 150);  // its part over the right tile is drawn too
    EXPECT_EQ(shown(40, 20), 60);  // since the right tile was composed again
    EXPECT_EQ(shown(40, 40), 30);
    EXPECT_TRUE(area().draw_list.empty());
    // Moved up by a tile: the tiles it leaves and those it enters are marked.
    sprite_table()[s].pixel_y = 32;
    mark_pixels(16, 0, 47, 7);
    mark_pixels(16, 32, 47, 39);
    redraw();
    EXPECT_EQ(shown(16, 0), 30);
    EXPECT_EQ(shown(16, 32), 150);
}

TEST_F(GraphicAreaTest, ScaledCopyGoesThroughTheIndexTables) {
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            area().background_row(y)[x] = static_cast<uint8_t>(2 + (x * 3 + y * 5) % 200);
    mark_all_tiles();
    display().resize_client({128, 128});
    EXPECT_EQ(area().scale.zoom, 2.0);
    redraw();
    for (int sy = 0; sy < 128; ++sy)
        for (int sx = 0; sx < 128; ++sx) {
            // Screen pixel -> area pixel: round(s / 2), halves up.
            const int ax = std::min((sx + 1) / 2, 63);
            const int ay_top = std::min((sy + 1) / 2, 63);
            const uint8_t want = area().background_row(63 - ay_top)[ax];
            ASSERT_EQ(display().frame()[sy * 128 + sx], want) << sx << "," << sy;
        }
}

TEST(AreaScale, ZoomFitsTheClientAreaInSteps) {
    // A 1000 x 700 client area for a 640 x 480 area: min(1004/640, 704/480)
    // = 1.4667, in steps of 1/32 1.4375.
    AreaScale s;
    const double zoom = fitting_zoom(1000, 700, 640, 480, false);
    EXPECT_EQ(zoom, 1.4375);
    s.set(zoom, 640, 480, 1000, 700);
    EXPECT_EQ(s.scaled_width, 920);
    EXPECT_EQ(s.scaled_height, 690);
    EXPECT_EQ(s.offset_x, 40);
    EXPECT_EQ(s.offset_y, 5);
    EXPECT_EQ(fitting_zoom(1000, 700, 640, 480, true), 1.25);  // full screen: quarters
    EXPECT_EQ(fitting_zoom(1, 1, 640, 480, false), 1.0 / 32);  // never below 1/32
    EXPECT_TRUE(s.unscaled(920, 690));
    // A client area of the area's own size is zoom 1, however small the area;
    // the frame may cut 4 pixels of a larger one.
    for (int32_t side : {32, 64, 160, 640})
        EXPECT_EQ(fitting_zoom(side, side, side, side, false), 1.0) << side;
    EXPECT_EQ(fitting_zoom(636, 476, 640, 480, false), 1.0);
    EXPECT_EQ(fitting_zoom(635, 480, 640, 480, false), 31.0 / 32);
}

TEST(AreaScale, DraggedFrameKeepsTheAreaProportions) {
    int32_t w = 900, h = 500;  // zooms 1.40625 and 1.0417: mean 1.2240 -> 1.21875
    drag_client_size(w, h, 640, 480, false);
    EXPECT_EQ(w, 780);
    EXPECT_EQ(h, 585);
    w = 900;
    h = 500;
    drag_client_size(w, h, 640, 480, true);  // 1.0
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

TEST(AreaScale, ChangedRectangleCoversItsNeighboursOnTheScreen) {
    AreaScale s;
    s.set(1.5, 64, 64, 96, 96);
    // Columns 10 ... 19 at zoom 1.5: from screen column of 9 (14) to that of 20 (30).
    const PixelRect r = scaled_rect(s, {10, 20, 0, 64}, 64, 64);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, 96);
}

}  // namespace
}  // namespace kv
