#include "graphics/picture_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/graphic_area.h"
#include "graphics/icon_file.h"
#include "graphics/media_tables.h"
#include "graphics/palette.h"
#include "graphics/tile_cursor.h"
#include "library/file_state.h"
#include "platform/headless/headless_window.h"
#include "platform/host.h"

namespace kv {
namespace {

// Pictures 0 ... 3 of one colour each (10, 20, 30, 40), and a main map.
class PictureOpsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override {
        for (uint8_t colour : {10, 20, 30, 40}) {
            Picture p = new_picture();
            std::memset(p->data, colour, kTilePixels);
            picture_table().append(p);
        }
        map_table().append(new_map(4, 3));
    }
    void TearDown() override {
        stop_graphic_area();
        sprite_table().clear();
        map_table().clear();
        picture_table().clear();
    }
    // A map whose cell (x, y) holds picture (x + y) % 4 with parameter 100 y + x.
    static Map numbered_map(int32_t w, int32_t h) {
        Map m = new_map(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                MapCell& c = m->cells[y * w + x];
                c.picture = picture_table()[(x + y) % 4];
                c.parameter = static_cast<uint32_t>(100 * y + x);
            }
        return m;
    }
    static std::vector<int32_t> parameters(const Map& m) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < m->width * m->height; ++i)
            out.push_back(static_cast<int32_t>(m->cells[i].parameter));
        return out;
    }
};

TEST_F(PictureOpsTest, MapCopyClipsToBothMaps) {
    // Target 3 x 2, source 3 x 3 whose cell (x, y) has parameter 100 y + x;
    // -1: the target cell is not copied.
    constexpr int32_t _ = -1;
    constexpr uint32_t kUntouched = 7777;
    struct Case {
        int x, y, sx, sy, w, h;
        std::vector<int32_t> want;  // the target's parameters, bottom row first
    } cases[] = {
        {0, 0, 0, 0, 2000000, 2000000, {0, 1, 2, 100, 101, 102}},
        {1, 0, 0, 0, 1, 1, {_, 0, _, _, _, _}},
        {-1, 0, 0, 0, 2, 1, {1, _, _, _, _, _}},       // left of the target
        {0, 1, 0, 1, 3, 5, {_, _, _, 100, 101, 102}},  // past the target's top
        {0, 0, 1, 2, 3, 2, {201, 202, _, _, _, _}},    // past the source's top: one row
        {0, 0, -1, 0, 2, 2, {_, 0, _, _, 100, _}},     // left of the source
        {0, 0, -1, -1, 3, 3, {_, _, _, _, 0, 1}},      // below and left of the source
        {2, 1, -2, -1, 3, 3, {_, _, _, _, _, _}},      // nothing of the source is left
        {3, 0, 0, 0, 1, 1, {_, _, _, _, _, _}},        // x not inside the target
        {0, 0, 3, 0, 1, 1, {_, _, _, _, _, _}},        // sx not inside the source
        {0, 0, 0, 0, 0, 1, {_, _, _, _, _, _}},        // no width
    };
    const Map source = numbered_map(3, 3);
    for (const Case& c : cases) {
        Map target = new_map(3, 2);
        for (int32_t i = 0; i < 6; ++i)
            target->cells[i].parameter = kUntouched;
        copy_map_block(target, c.x, c.y, source, c.sx, c.sy, c.w, c.h);
        std::vector<int32_t> got = parameters(target);
        for (int32_t& v : got)
            if (v == static_cast<int32_t>(kUntouched)) v = _;
        EXPECT_EQ(got, c.want) << c.x << "," << c.y << " from " << c.sx << "," << c.sy << " size "
                               << c.w << "x" << c.h;
    }
}

TEST_F(PictureOpsTest, MapCopyIntoASharedMapLeavesTheOtherHolderAlone) {
    Map a = numbered_map(2, 2);
    Map b = a;
    copy_map_block(b, 0, 0, numbered_map(1, 1), 0, 0, 1, 1);
    EXPECT_FALSE(a.same_record(b));
    EXPECT_EQ(parameters(a), (std::vector<int32_t>{0, 1, 100, 101}));
    EXPECT_EQ(parameters(b), (std::vector<int32_t>{0, 1, 100, 101}));
    EXPECT_TRUE(b->cells[0].picture.same_record(picture_table()[0]));
    // Within one map: a block copied onto itself, shifted.
    Map c = numbered_map(3, 1);
    copy_map_block(c, 1, 0, c, 0, 0, 2, 1);
    EXPECT_EQ(parameters(c), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(PictureOpsTest, CellFieldsAreCutToTheirBits) {
    uint32_t w = 0;
    w = with_cell_field(w, CellField::num3, 200);  // 200 mod 128
    EXPECT_EQ(cell_field(w, CellField::num3), 72u);
    w = with_cell_field(w, CellField::num1, 1023);
    w = with_cell_field(w, CellField::num2, 1025);
    w = with_cell_field(w, CellField::flag5, 1);
    EXPECT_EQ(w, 1023u | 1u << 10 | 72u << 20 | 1u << 31);
    w = with_cell_field(w, CellField::num1, static_cast<uint32_t>(-1));
    EXPECT_EQ(cell_field(w, CellField::num1), 1023u);
    w = with_cell_field(w, CellField::flag5, 0);
    EXPECT_EQ(cell_field(w, CellField::flag5), 0u);
    EXPECT_EQ(cell_field(w, CellField::num3), 72u);
}

TEST_F(PictureOpsTest, NewMapTakesTheMainMapsSidesBelowOne) {
    Map m = new_filled_map(0, 5.9);
    EXPECT_EQ(m->width, 4);
    EXPECT_EQ(m->height, 5);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_TRUE(m->cells[i].picture.same_record(picture_table()[0]));
        EXPECT_EQ(m->cells[i].parameter, 0u);
    }
    Map n = new_filled_map(-3, 0.5);
    EXPECT_EQ(n->width, 4);
    EXPECT_EQ(n->height, 3);
}

TEST_F(PictureOpsTest, FigureCellsUnderAndAhead) {
    map_table()[0] = numbered_map(4, 3);
    SpriteObject& figure = sprite_table().append();
    sprite_table().append();
    figure.looks = new_sprite_looks(1, 8);
    // Walking from (3, 2) to the cell (1, 1): the cells are those of the target.
    figure.current_x = 3;
    figure.current_y = 2;
    figure.target_x = 1.4;
    figure.target_y = 0.6;
    ASSERT_NE(figure_cell(0, false), nullptr);
    EXPECT_EQ(figure_cell(0, false)->parameter, 101u);
    struct Case {
        int direction;  // of 8: sector = direction * 2
        uint32_t ahead;
    } cases[] = {{0, 102}, {1, 202}, {2, 201}, {3, 200}, {4, 100}, {5, 0}, {6, 1}, {7, 2}};
    for (const Case& c : cases) {
        figure.direction = c.direction;
        ASSERT_NE(figure_cell(0, true), nullptr) << c.direction;
        EXPECT_EQ(figure_cell(0, true)->parameter, c.ahead) << c.direction;
    }
    figure.target_x = 2.5;  // ties to even: column 2
    EXPECT_EQ(figure_cell(0, false)->parameter, 102u);
    // Column -1 has no cell, but the cell east of it lies inside the map.
    figure.target_x = -0.6;
    EXPECT_EQ(figure_cell(0, false), nullptr);
    EXPECT_TRUE(figure_cell_picture(0, false).is_empty_value());
    figure.direction = 0;
    ASSERT_NE(figure_cell(0, true), nullptr);
    EXPECT_EQ(figure_cell(0, true)->parameter, 100u);
    figure.direction = 4;  // west of column -1
    EXPECT_EQ(figure_cell(0, true), nullptr);
    figure.target_x = 3;
    figure.direction = 0;  // ahead lies right of the map
    EXPECT_EQ(figure_cell(0, true), nullptr);
    figure.target_x = std::nan("");
    EXPECT_EQ(figure_cell(0, false), nullptr);
    EXPECT_EQ(figure_cell(1, false)->parameter, 0u);  // figure 1 stands at (0, 0)
    EXPECT_EQ(figure_cell(2, false), nullptr);        // no such figure
}

TEST_F(PictureOpsTest, PictureFromTheBackgroundIsCutAndCentred) {
    start_graphic_area();
    GraphicArea& a = graphic_area();
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            a.background_row(y)[x] = static_cast<uint8_t>(2 + x % 100);
    // At x = -0.5 (-16 pixels): the block's right half, columns 0 ... 15,
    // in the tile's middle 16 columns.
    Picture p = picture_from_background(-0.5, 1);
    ASSERT_FALSE(p.is_empty_value());
    for (int x = 0; x < 32; ++x) {
        const uint8_t want = x >= 8 && x < 24 ? static_cast<uint8_t>(2 + (x - 8)) : 0;
        EXPECT_EQ(p->data[5 * 32 + x], want) << x;
    }
    // Past the top right corner: a 16 x 8 block in the middle.
    p = picture_from_background((a.width - 16) / 32.0, (a.height - 8) / 32.0);
    EXPECT_EQ(p->data[12 * 32 + 8], 2 + (a.width - 16) % 100);
    EXPECT_EQ(p->data[11 * 32 + 8], 0);
    EXPECT_EQ(p->data[12 * 32 + 7], 0);
    EXPECT_EQ(p->data[19 * 32 + 23], 2 + (a.width - 1) % 100);
    EXPECT_TRUE(picture_from_background(-1, 0).is_empty_value());
    EXPECT_TRUE(picture_from_background(0, a.height / 32.0).is_empty_value());
    // Whole blocks need no clearing.
    p = picture_from_background(1, 0);
    EXPECT_EQ(p->data[0], 2 + 32);
}

TEST_F(PictureOpsTest, IconFilesThroughTheReadAndWriteFiles) {
    const std::string dir = testing::TempDir() + "/icon_files";
    std::filesystem::create_directories(dir);
    const std::string name = dir + "/tiles.bin";
    FileState& files = file_state();
    files.set_write_name(name);
    files.write_block("ab", 2);
    write_icon_file(picture_table()[2]);
    files.write_block("cd", 2);
    files.close_files();

    files.set_read_name(name);
    files.set_error(false);
    files.set_read_offset(2);
    Picture p = read_icon_file();
    EXPECT_FALSE(files.error());
    EXPECT_EQ(files.read_offset(), 2 + 2238);
    ASSERT_FALSE(p.is_empty_value());
    EXPECT_EQ(std::memcmp(p->data, picture_table()[2]->data, kTilePixels), 0);
    // Not an icon: the flag, the offset back, the empty picture.
    p = read_icon_file();
    EXPECT_TRUE(files.error());
    EXPECT_EQ(files.read_offset(), 2 + 2238);
    EXPECT_TRUE(p.is_empty_value());
    files.set_read_name("");
    std::filesystem::remove_all(dir);
}

TEST_F(PictureOpsTest, CursorPlanesAndHotSpot) {
    TilePixels tile{};
    tile[0] = 30;            // bottom-left: inverts
    tile[1] = 63;            // shade 1 of its group: white
    tile[2] = 66;            // shade 4: black
    tile[3] = 150;           // transparent
    tile[4] = 212;           // white
    tile[5] = 223;           // black
    tile[2 * 32 + 9] = 100;  // row 2 from the bottom: in 50 ... 211
    tile[31 * 32 + 7] = 55;  // the top row comes last in the scan
    const CursorPlanes c = cursor_planes(tile);
    const size_t bottom = 31 * 32;  // planes run top row first
    struct Case {
        size_t at;
        uint8_t and_bit, xor_bit;
    } cases[] = {{bottom, 1, 1},     {bottom + 1, 0, 1}, {bottom + 2, 0, 0}, {bottom + 3, 1, 0},
                 {bottom + 4, 0, 1}, {bottom + 5, 0, 0}, {bottom + 6, 1, 0}};
    for (const Case& k : cases) {
        EXPECT_EQ(c.and_plane[k.at], k.and_bit) << k.at;
        EXPECT_EQ(c.xor_plane[k.at], k.xor_bit) << k.at;
    }
    EXPECT_EQ(c.hot_x, 8);
    EXPECT_EQ(c.hot_y, 0);
    tile[31 * 32 + 7] = 212;  // not in 50 ... 211: row 2 sets it
    EXPECT_EQ(cursor_planes(tile).hot_x, 10);
    EXPECT_EQ(cursor_planes(tile).hot_y, 29);
    EXPECT_EQ(cursor_planes(TilePixels{}).hot_x, 16);
    // As RGBA: inverting pixels become a checkerboard, transparent ones clear.
    const TileRgba rgba = cursor_rgba(c);
    const uint8_t* invert = &rgba[bottom * 4];
    EXPECT_EQ(invert[3], 255);
    EXPECT_EQ(invert[0], (31 + 0) % 2 ? 255 : 0);  // row 31 from the top, column 0
    EXPECT_EQ(rgba[(bottom + 3) * 4 + 3], 0);
    EXPECT_EQ(rgba[(bottom + 4) * 4], 255);
}

TEST_F(PictureOpsTest, IconAndCursorAreMadeOnceAndKeptWithTheRecord) {
    Picture p = picture_table()[1];
    const TileObject* icon = system_icon(p);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(system_icon(p), icon);
    const auto* made = dynamic_cast<const HeadlessTileObject*>(icon);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pixels[0], kPalette[20].red);
    EXPECT_EQ(made->pixels[3], 255);
    const TileObject* cursor = mouse_cursor(p);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(mouse_cursor(p), cursor);
    // Changing the pixels drops what was made from them.
    writable_pixels(p)[0] = 0;
    EXPECT_EQ(p->cache, nullptr);
}

}  // namespace
}  // namespace kv
