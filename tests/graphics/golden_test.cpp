// Scenes of every pen command, of graphic text in each font rule and of
// resized and turned pictures, painted into a 480 x 320 layer and compared
// pixel for pixel with the pictures in golden/. KOVRA_UPDATE_GOLDENS=1
// writes the pictures instead; look at them before keeping them. The pixels
// that matter are checked here as well, worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/background_transform.h"
#include "graphics/drawing.h"
#include "graphics/indexed_image.h"
#include "graphics/paint_area.h"
#include "graphics/palette.h"
#include "graphics/png_file.h"
#include "graphics/text_output.h"
#include "platform/host.h"

namespace kv {
namespace {

constexpr int32_t kW = 480, kH = 320;
constexpr double kPi = std::numbers::pi;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Layer {
    explicit Layer(uint8_t fill) : pixels(size_t(kW) * kH, fill) {
        canvas = {pixels.data(), kW, kH};
    }
    uint8_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * kW + x]; }
    std::vector<uint8_t> pixels;
    Canvas canvas;
};

// Pixels in tiles, as the elements convert them.
int64_t t(double tiles) {
    return static_cast<int64_t>(std::nearbyint(tiles * 32));
}
uint8_t colour(double number) {
    return index_of_colour_number(number);
}

class GoldenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }

    void compare(const Layer& layer, const std::string& name) {
        const std::string path = std::string(KOVRA_SOURCE_DIR) + "/tests/graphics/golden/" + name;
        if (std::getenv("KOVRA_UPDATE_GOLDENS")) {
            const Result<std::string> png = write_palette_png({kW, kH, layer.pixels, 0, true});
            ASSERT_TRUE(png) << png.error();
            std::ofstream(path, std::ios::binary) << *png;
            return;
        }
        const Result<IndexedImage> golden = import_picture(slurp(path));
        ASSERT_TRUE(golden) << path << ": " << golden.error();
        ASSERT_EQ(golden->width, uint32_t(kW));
        ASSERT_EQ(golden->height, uint32_t(kH));
        size_t differ = 0;
        for (size_t i = 0; i < layer.pixels.size(); ++i)
            differ += golden->pixels[i] != layer.pixels[i];
        EXPECT_EQ(differ, 0u) << name << ": pixels that differ from the golden picture";
    }
    FontCache fonts{host().text};
};

TEST_F(GoldenTest, PenCommands) {
    Layer l(colour(8421504));
    const Canvas& c = l.canvas;
    for (int w = 1; w <= 12; ++w)
        draw_dot(c, t(w * 1.1), t(9.5), w, colour(16777215));
    draw_line(c, 0, 0, t(2), 0, 1, colour(255));
    draw_line(c, t(0.5), t(1), t(1.5), t(4), 1, colour(65280));
    draw_line(c, t(2), t(4), t(4.5), t(1.5), 3, colour(16711680));
    draw_line(c, t(3), t(5), t(6), t(6), 7, colour(65535));
    draw_box(c, t(7), t(1), t(9), t(3), 1, colour(16777215));
    draw_box(c, t(10), t(1), t(12), t(3), 4, colour(16776960));
    fill_box(c, t(13), t(1), t(14), t(2), colour(16711935));
    flood_fill(c, t(8), t(2), colour(33023));
    draw_circle(c, t(2), t(7), 1, 1, colour(16777215));
    draw_circle(c, t(5), t(7.5), 0.8, 5, colour(65280));
    draw_dot(c, t(8), t(7), 45, colour(255));  // circle_fill of radius 0.7: a dot of 44.8 -> 45
    fill_triangle(c, t(9.5), t(5), t(12), t(5.5), t(10), t(8), colour(16776960));
    draw_sphere(c, t(13), t(7), 64, colour(255));
    draw_sphere(c, t(13.5), t(4), 38, colour(16777215));

    const uint8_t grey = colour(8421504), red = colour(255);
    // The level line: row 0 from column 0 to 64, and nothing above it.
    for (int x = 0; x <= 64; ++x)
        EXPECT_EQ(l.at(x, 0), red) << x;
    EXPECT_EQ(l.at(65, 0), grey);
    EXPECT_EQ(l.at(30, 1), grey);
    // The filled box leaves out its far edges.
    EXPECT_EQ(l.at(416, 32), colour(16711935));
    EXPECT_EQ(l.at(447, 63), colour(16711935));
    EXPECT_EQ(l.at(448, 32), grey);
    EXPECT_EQ(l.at(416, 64), grey);
    // The fill stops at the white frame (columns 224 and 288, rows 32 and 96).
    EXPECT_EQ(l.at(256, 64), colour(33023));
    EXPECT_EQ(l.at(225, 33), colour(33023));
    EXPECT_EQ(l.at(224, 64), kWhiteIndex);
    EXPECT_EQ(l.at(223, 64), grey);
    // The dot of width 4 at (141, 304): 12 pixels.
    int four = 0;
    for (int y = 300; y < 310; ++y)
        for (int x = 135; x < 147; ++x)
            four += l.at(x, y) == kWhiteIndex;
    EXPECT_EQ(four, 12);
    // The red ball is lit at its upper left and black at its lower right rim.
    EXPECT_EQ(l.at(416 - 16, 224 + 16), red);
    EXPECT_EQ(l.at(416 + 22, 224 - 22), kBlackIndex);
    compare(l, "pen_commands.png");
}

TEST_F(GoldenTest, TextInEachFontRule) {
    Layer l(kWhiteIndex);
    const Canvas& c = l.canvas;
    auto text = [&](const char* s, double x, double y, double h, double w, uint8_t ink,
                    auto&& style) {
        TextOutput o;
        o.text = s, o.x = t(x), o.y = t(y), o.height = h, o.width = w;
        style(o);
        draw_text(c, fonts, o, ink);
    };
    const auto none = [](TextOutput&) {};
    text("Plain Arial 24", 0.2, 9, 0.75, 0, kBlackIndex, none);
    text("Bold Arial 24", 0.2, 8.1, 0.75, 0, kBlackIndex, [](TextOutput& o) { o.bold = true; });
    text("Fixed Courier 24", 0.2, 7.2, 0.75, 0, kBlackIndex, [](TextOutput& o) { o.fixed = true; });
    text("Serif Times 24", 0.2, 6.3, 0.75, 0, kBlackIndex, [](TextOutput& o) { o.serif = true; });
    text("Angled 30 degrees", 8, 5, 0.6, 0, colour(255), [](TextOutput& o) { o.angle = kPi / 6; });
    text("small plain\r\nsecond line", 0.2, 5, 0, 1, kBlackIndex, none);
    text("small bold\r\nsecond line", 3.5, 5, 0, 1, kBlackIndex,
         [](TextOutput& o) { o.bold = true; });
    text("small fixed\r\nsecond line", 0.2, 3.5, 0, 1, kBlackIndex,
         [](TextOutput& o) { o.fixed = true; });
    text("small fixed bold\r\nsecond line", 3.5, 3.5, 0, 1, kBlackIndex,
         [](TextOutput& o) { o.fixed = o.bold = true; });
    text("Wide 2", 8, 8, 0.75, 2, colour(16711680), none);
    text("Narrow 0.5", 8, 7, 0.75, 0.5, colour(16711680), none);
    text("under and struck", 8, 2, 0.6, 0, kBlackIndex,
         [](TextOutput& o) { o.underline = o.strikeout = true; });
    text("Centred in the whole width", 0, 0.3, 0.6, 0, colour(32768),
         [](TextOutput& o) { o.centring_width = kW; });
    // Only the pen colours and the paper: no shades of antialiasing.
    for (uint8_t p : l.pixels)
        EXPECT_TRUE(p == kWhiteIndex || p == kBlackIndex || p == colour(255) ||
                    p == colour(16711680) || p == colour(32768));
    compare(l, "text.png");
}

TEST_F(GoldenTest, ResizedAndTurnedPictures) {
    const Result<IndexedImage> tile =
        import_picture(slurp(std::string(KOVRA_SOURCE_DIR) + "/examples/media/tile.png"));
    ASSERT_TRUE(tile) << tile.error();
    ASSERT_EQ(tile->width, 32u);
    Background b = new_background(32, 32);
    std::copy(tile->pixels.begin(), tile->pixels.end(), b->data);
    Layer l(colour(8421504));
    const Canvas& c = l.canvas;
    auto disp = [&](const Background& p, double x, double y) {
        paint_to_area(c, p, t(x), t(y), 0, 0, 2000000, 2000000);
    };
    disp(b, 0.25, 8.5);
    disp(resize_background(b, 96, 64, false, true), 1.5, 7.5);
    disp(resize_background(b, 96, 64, true, true), 5, 7.5);
    disp(resize_background(b, 16, 64e6, true, false), 8.5, 8.5);
    disp(resize_background(b, -32, 64e6, false, true), 10, 8.5);
    disp(rotate_background(resize_background(b, 64, 32, false, true), kPi / 2, false, true), 0.25,
         4);
    disp(rotate_background(resize_background(b, 64, 64e6, false, true), kPi / 6, false, true), 2,
         4);
    disp(rotate_background(resize_background(b, 64, 64e6, false, true), kPi / 6, true, true), 5, 4);
    Background dark = b, light = b, flipped = b;
    brighten_background(dark, 0.5, false);
    brighten_background(light, 1.6, true);
    flip_vertical(flipped);
    disp(dark, 8.5, 4.5);
    disp(light, 10, 4.5);
    disp(flipped, 11.5, 4.5);
    // The quarter turn of a 64 x 32 picture is exact: its left column is the
    // stretched tile's top row.
    // (Transparent pixels show the grey beneath.)
    const uint8_t grey = colour(8421504);
    for (int y = 0; y < 64; ++y) {
        const uint8_t p = b->data[31 * 32 + y / 2];
        EXPECT_EQ(l.at(8, 128 + y), p ? p : grey) << y;
    }
    // Nearest-neighbour doubling repeats each source pixel.
    EXPECT_EQ(l.at(48, 240), b->data[0]);
    EXPECT_EQ(l.at(49, 241), b->data[0]);
    compare(l, "pictures.png");
}

}  // namespace
}  // namespace kv
