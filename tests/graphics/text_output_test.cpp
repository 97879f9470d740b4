#include "graphics/text_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include "graphics/palette.h"
#include "graphics/png_file.h"
#include "platform/host.h"

namespace kv {
namespace {

constexpr uint8_t kInk = 80;

struct Area {
    Area(int32_t w, int32_t h) : pixels(size_t(w) * h, kWhiteIndex) {
        canvas = {pixels.data(), w, h};
    }
    // The ink's bounding box: left, bottom, right, top (pixels from the bottom).
    std::array<int32_t, 4> ink() const {
        std::array<int32_t, 4> box{canvas.width, canvas.height, -1, -1};
        for (int32_t y = 0; y < canvas.height; ++y)
            for (int32_t x = 0; x < canvas.width; ++x)
                if (pixels[size_t(y) * canvas.width + x] == kInk) {
                    box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
                    box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
                }
        return box;
    }
    size_t count() const { return size_t(std::count(pixels.begin(), pixels.end(), kInk)); }
    void save(const std::string& path) const {
        const Result<std::string> png =
            write_palette_png({uint32_t(canvas.width), uint32_t(canvas.height), pixels, 0, true});
        std::ofstream(path, std::ios::binary) << *png;
    }
    std::vector<uint8_t> pixels;
    Canvas canvas;
};

class TextOutputTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    FontCache fonts{host().text};
};

TEST_F(TextOutputTest, FontRulesChooseFacesAndWidths) {
    const struct {
        FontChoice choice;
        const char* face;
        int32_t width, weight;
    } cases[] = {
        {{}, "Arial", 0, 400},
        {{.bold = true, .height = 32, .width_factor = 1},
         "Arial",
         13,
         700},  // 0.4 * 1.06 * 32 - 0.1
        {{.serif = true, .height = 20, .width_factor = -2},
         "Times New Roman",
         15,
         400},  // 14.8 - 0.1
        {{.fixed = true, .height = 10, .width_factor = 1}, "Courier New", 6, 400},
        {{.bold = true, .italic = true, .fixed = true, .height = 100, .width_factor = 1},
         "Courier New",
         47,
         700},  // 0.58 * 0.9 * 0.9 * 100 = 46.98
        {{.serif = true, .fixed = true, .height = 16, .width_factor = 1}, "Impact", 10, 400},
    };
    for (const auto& c : cases) {
        const FontRequest r = font_request(c.choice, "Impact");
        EXPECT_EQ(r.face, c.face);
        EXPECT_EQ(r.width, c.width) << c.face;
        EXPECT_EQ(r.weight, c.weight);
        EXPECT_EQ(r.height, c.choice.height ? c.choice.height : 16);
    }
    FontChoice turned;
    turned.angle = -std::numbers::pi / 2;  // -900 tenths: 2700
    EXPECT_EQ(font_request(turned, "").escapement, 2700);
    turned.angle = 1.0;
    EXPECT_EQ(font_request(turned, "").escapement, 573);
}

TEST_F(TextOutputTest, TheCacheSharesFontsAndReusesFreeEntries) {
    FontChoice a;
    a.height = 20;
    const FontCache::Use one = fonts.acquire(a);
    const FontCache::Use two = fonts.acquire(a);
    EXPECT_EQ(one.entry, two.entry);
    EXPECT_GE(one.entry, FontCache::kStockEntries);
    EXPECT_EQ(fonts.use_count(one.entry), 2);
    fonts.release(one.entry);
    fonts.release(two.entry);
    EXPECT_EQ(fonts.use_count(one.entry), 0);
    // More fonts in use than the cache holds still work, and go again.
    std::vector<FontCache::Use> held;
    for (int i = 0; i < 70; ++i) {
        FontChoice c;
        c.height = 10 + i;
        held.push_back(fonts.acquire(c));
        ASSERT_NE(held.back().font, nullptr);
    }
    for (const FontCache::Use& u : held)
        fonts.release(u.entry);
}

TEST_F(TextOutputTest, TheFirstLineSitsOnThePointAndLinesGoDown) {
    TextOutput t;
    t.x = 10, t.y = 50;
    t.height = 1;  // 32 pixels
    auto ink_of = [&](const char* text) {
        Area area(200, 100);
        t.text = text;
        draw_text(area.canvas, fonts, t, kInk);
        return area.ink();
    };
    // The cell of 32 rows lies on row 50: the H stands a few rows above it
    // (the descent) and reaches up to the cell's top; it starts near x.
    const auto h = ink_of("H");
    EXPECT_GE(h[1], 52);
    EXPECT_LE(h[1], 58);
    EXPECT_LE(h[3], 81);
    EXPECT_GE(h[3], 70);
    EXPECT_GE(h[0], 10);
    EXPECT_LE(h[0], 14);
    // A descender reaches below the H, into the cell.
    const auto g = ink_of("Hg");
    EXPECT_LT(g[1], h[1]);
    EXPECT_GE(g[1], 50);
    // The second line lies 32 rows below the first.
    const auto two = ink_of("H\r\nH");
    EXPECT_EQ(two[3], h[3]);
    EXPECT_EQ(two[1], h[1] - 32);
}

TEST_F(TextOutputTest, PlacementRules) {
    TextOutput t;
    t.x = 100, t.y = 200;
    // Angled: the cell's corner moves so that (x, y) stays the lower left.
    t.angle = std::numbers::pi / 2;
    TextPlacement p = place_text(t, 32, 480);
    EXPECT_EQ(p.first_left, 100 - 32);
    EXPECT_EQ(p.first_top, 480 - 200 - 0);
    t.angle = 0;
    p = place_text(t, 32, 480);
    EXPECT_EQ(p.first_top, 480 - 200 - 32);
    EXPECT_EQ(p.step, 32);
    // Small text of a width factor of exactly 1: the small fonts' spacing.
    t.width = 1;
    const struct {
        bool bold, fixed;
        int step, lower;
    } small[] = {
        {false, false, 13, 3}, {true, false, 16, 0}, {false, true, 10, 6}, {true, true, 15, 1}};
    for (const auto& s : small) {
        t.bold = s.bold, t.fixed = s.fixed;
        p = place_text(t, 16, 480);
        EXPECT_EQ(p.step, s.step);
        EXPECT_EQ(p.first_top, 480 - 200 - 16 + s.lower);
    }
    t.width = 0;  // the face's own width is not small text
    EXPECT_EQ(place_text(t, 16, 480).step, 16);
}

TEST_F(TextOutputTest, CentringAndTheMaskAreExact) {
    Area left(320, 64), centred(320, 64);
    TextOutput t;
    t.text = "Kovra";
    t.x = 0, t.y = 10;
    draw_text(left.canvas, fonts, t, kInk);
    t.centring_width = 320;
    draw_text(centred.canvas, fonts, t, kInk);
    const auto a = left.ink(), b = centred.ink();
    // The same pixels, moved right by (320 - width) / 2.
    EXPECT_EQ(left.count(), centred.count());
    EXPECT_EQ(a[1], b[1]);
    EXPECT_GT(b[0] - a[0], 100);
    // Only the pen colour is written: no antialiasing shades.
    for (uint8_t p : centred.pixels)
        EXPECT_TRUE(p == kInk || p == kWhiteIndex);
    if (const char* dir = std::getenv("KOVRA_TEXT_DUMP"))
        centred.save(std::string(dir) + "/centred.png");
}

}  // namespace
}  // namespace kv
