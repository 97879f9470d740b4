#include "graphics/icon_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/palette.h"
#include "support/corpus.h"

namespace kv {
namespace {

std::vector<uint8_t> corpus_file(const std::string& name) {
    const std::string bytes = test::corpus_file("ico/" + name);
    return {bytes.begin(), bytes.end()};
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

bool read(const std::vector<uint8_t>& bytes, TilePixels& tile, int64_t& end) {
    IconBytes source(bytes);
    return read_icon(source, tile, end);
}

class IconFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    void SetUp() override { KOVRA_SKIP_WITHOUT_CORPUS(); }
};

// What the reader should make of pixel (x, y) (from the bottom-left) of the
// image at directory entry `entry`, before its mask: worked out from the
// file's bytes here, each colour entry by the nearest palette colour.
uint8_t expected_pixel(const std::vector<uint8_t>& f, int entry, int x, int y) {
    const size_t e = 6 + 16 * static_cast<size_t>(entry);
    const int side = f[e];
    const int colours = f[e + 2] == 0 ? 256 : 16;
    const size_t image = u32(f, e + 12);
    const size_t palette = image + 40;
    const size_t pixels = palette + 4 * static_cast<size_t>(colours);
    const int sx = x * side / 32, sy = y * side / 32;
    int raw;
    if (colours == 256) {
        raw = f[pixels + static_cast<size_t>(sy * side + sx)];
    } else {
        const uint8_t b = f[pixels + static_cast<size_t>(sy * side / 2 + sx / 2)];
        raw = sx % 2 ? b & 15 : b >> 4;
    }
    const uint8_t* c = &f[palette + 4 * static_cast<size_t>(raw)];
    return nearest_index(c[0], c[1], c[2]);
}

TEST_F(IconFileTest, CorpusIconsReadTheImageTheRulesChoose) {
    struct Case {
        const char* file;
        int entry;  // the directory entry that must be read
        int64_t end;
    } cases[] = {
        {"vmg-icon2.ico", 0, 22 + 40 + 64 + 512 + 128},              // 32 x 32, 16 colours
        {"nsis-classic-install.ico", 1, 334 + 40 + 64 + 512 + 128},  // 32 x 32 before 16 x 16
        {"xymon-favicon-green.ico", 1, 1422 + 40 + 1024 + 1024 + 128},
        {"gfm-test.ico", 0, 22 + 40 + 1024 + 256},  // 16 x 16 only: no mask is read
        // 32 x 32 of 256 colours wins over the 16-colour one; the 32-bit image
        // of the same size listed after it is no candidate.
        {"nsis-modern-install.ico", 3, 2542 + 40 + 1024 + 1024 + 128},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> f = corpus_file(c.file);
        TilePixels tile;
        int64_t end = 0;
        ASSERT_TRUE(read(f, tile, end)) << c.file;
        EXPECT_EQ(end, c.end) << c.file;
        const int side = f[6 + 16 * c.entry];
        const size_t image = u32(f, 6 + 16 * static_cast<size_t>(c.entry) + 12);
        const int colours = f[6 + 16 * c.entry + 2] == 0 ? 256 : 16;
        const size_t mask = image + 40 + 4 * static_cast<size_t>(colours) +
                            static_cast<size_t>(side * side * (colours == 256 ? 8 : 4) / 8);
        int checked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t want = expected_pixel(f, c.entry, x, y);
                if (side == 32 &&
                    (f[mask + static_cast<size_t>(y * 4 + x / 8)] & (0x80 >> (x % 8))))
                    want = kTransparentIndex;
                ASSERT_EQ(tile[static_cast<size_t>(y * 32 + x)], want)
                    << c.file << " at " << x << "," << y;
                ++checked;
            }
        EXPECT_EQ(checked, 1024);
    }
}

TEST_F(IconFileTest, ASixteenPixelIconIsDoubledAndOpaque) {
    const std::vector<uint8_t> f = corpus_file("gfm-test.ico");
    TilePixels tile;
    int64_t end;
    ASSERT_TRUE(read(f, tile, end));
    for (int y = 0; y < 32; y += 2)
        for (int x = 0; x < 32; x += 2) {
            const uint8_t p = tile[static_cast<size_t>(y * 32 + x)];
            EXPECT_NE(p, kTransparentIndex);
            EXPECT_EQ(tile[static_cast<size_t>(y * 32 + x + 1)], p);
            EXPECT_EQ(tile[static_cast<size_t>((y + 1) * 32 + x)], p);
            EXPECT_EQ(tile[static_cast<size_t>((y + 1) * 32 + x + 1)], p);
        }
}

TEST_F(IconFileTest, IconsWithoutAUsableImageAreRefused) {
    // Only true-colour images; only a monochrome one.
    for (const char* name : {"pillow-python.ico", "pillow-hopper_mask.ico"}) {
        TilePixels tile;
        int64_t end;
        EXPECT_FALSE(read(corpus_file(name), tile, end)) << name;
    }
}

TEST(IconFile, WrittenTileReadsBackTheSame) {
    ensure_palette_tables();
    TilePixels tile;
    for (size_t i = 0; i < tile.size(); ++i)
        tile[i] = static_cast<uint8_t>(i % 224);  // every index 0 ... 223
    const auto bytes = icon_file_bytes(tile);
    ASSERT_EQ(bytes.size(), 2238u);
    const std::vector<uint8_t> f(bytes.begin(), bytes.end());
    EXPECT_EQ(u32(f, 0), 0x10000u);  // reserved 0, type 1
    EXPECT_EQ(f[4], 1);
    EXPECT_EQ(f[6], 32);
    EXPECT_EQ(f[7], 32);
    EXPECT_EQ(u32(f, 14), 2216u);
    EXPECT_EQ(u32(f, 18), 22u);
    EXPECT_EQ(u32(f, 22), 40u);
    EXPECT_EQ(u32(f, 26), 32u);
    EXPECT_EQ(u32(f, 30), 64u);
    EXPECT_EQ(u32(f, 34), 0x80001u);  // 1 plane, 8 bits
    EXPECT_EQ(u32(f, 42), 1024u);
    EXPECT_EQ(u32(f, 62), 0u);  // colour entry 0
    const Rgb& c5 = kPalette[5];
    EXPECT_EQ(u32(f, 62 + 20), uint32_t{c5.blue} | c5.green << 8 | c5.red << 16);
    EXPECT_EQ(f[1086 + 300], tile[300]);
    // Pixel 0 (index 0) is transparent in the mask; pixel 1 is not.
    EXPECT_EQ(f[2110] & 0xc0, 0x80);

    TilePixels back{};
    int64_t end = 0;
    ASSERT_TRUE(read(f, back, end));
    EXPECT_EQ(end, 2238);
    EXPECT_EQ(back, tile);
}

TEST(IconFile, DamagedIconsAreRefused) {
    ensure_palette_tables();
    TilePixels tile{};
    const auto good = icon_file_bytes(tile);
    TilePixels out;
    int64_t end;
    // Every file that ends early.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        ASSERT_FALSE(read(cut, out, end)) << n << " bytes";
    }
    struct Change {
        size_t at;
        uint8_t value;
    } changes[] = {
        {0, 1},      // reserved
        {2, 2},      // a cursor file
        {4, 0},      // no image
        {6, 48},     // no 32 x 32 or 16 x 16 image
        {8, 2},      // two colours
        {12, 32},    // the entry names 32 bits per pixel
        {21, 0x80},  // the image lies far outside the file
        {36, 4},     // the image is 4-bit after all
        {38, 1},     // compressed
    };
    for (const Change& c : changes) {
        std::vector<uint8_t> bad(good.begin(), good.end());
        bad[c.at] = c.value;
        EXPECT_FALSE(read(bad, out, end)) << "byte " << c.at;
    }
}

}  // namespace
}  // namespace kv
