// Picture files (PNG, BMP) to palette pixels and back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bmp_import.h"
#include "graphics/indexed_image.h"
#include "graphics/palette.h"
#include "graphics/png_file.h"
#include "platform/bytes.h"
#include "support/corpus.h"

using namespace kv;

namespace {

// A 24-bit bitmap of one row, bottom row first as bitmaps store it.
std::string bmp24(const std::vector<Rgb>& row) {
    std::string pixels;
    for (const Rgb& c : row) {
        // Bitmaps store each 24-bit pixel as blue, green, red, so the order here is the reverse of
        // the usual one.
        put_u8(pixels, c.blue);
        put_u8(pixels, c.green);
        put_u8(pixels, c.red);
    }
    // Rows in a bitmap are padded to a multiple of 4 bytes. With a single row, padding the whole
    // buffer is the same thing: five pixels give 15 bytes, and one zero makes 16.
    while (pixels.size() % 4)
        pixels.push_back('\0');
    std::string b = "BM";
    // The whole file's size: a 14-byte file header, a 40-byte info header and the padded pixels,
    // so 54 + 16 = 70 for five pixels.
    put_u32(b, static_cast<uint32_t>(54 + pixels.size()));
    put_u32(b, 0);
    // The pixels start right after both headers, as there is no colour table at 24 bits.
    put_u32(b, 54);
    put_u32(b, 40);
    put_u32(b, static_cast<uint32_t>(row.size()));
    // A positive height means the bottom row comes first.
    put_u32(b, 1);
    put_u16(b, 1);
    put_u16(b, 24);
    // The last six header fields, 24 bytes, complete the 40. Zero in the first of them means
    // uncompressed pixels.
    for (int k = 0; k < 6; ++k)
        put_u32(b, 0);
    return b + pixels;
}

TEST(PictureFiles, TrueColoursGoThroughTheLookupTableKeepingTransparentAndShadow) {
    ensure_palette_tables();
    const Rgb odd{13, 140, 250};
    Result<IndexedImage> image = import_picture(
        bmp24({kTransparentColour, kShadowColour, kPalette[50], odd, kPalette[223]}));
    ASSERT_TRUE(image) << image.error();
    // Colours taken from the palette must come back as their own index. The odd colour is compared
    // with the lookup's own answer, so the test holds no fixed index for it.
    EXPECT_EQ(image->pixels, (std::vector<uint8_t>{0, 1, 50, nearest_index(odd), 223}));
    // The example tile: a true-colour PNG whose corner is the transparent colour.
    image = import_picture(test::read_file(KOVRA_SOURCE_DIR "/examples/media/tile.png"));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 32u);
    EXPECT_EQ(image->pixels[31 * 32], 0);  // top-left: the last row stored
    EXPECT_EQ(image->pixels[31 * 32 + 16], nearest_index(60, 110, 160));
    // Pixels with alpha below one half are transparent.
    image = import_picture(test::read_file(KOVRA_SOURCE_DIR "/examples/media/walker.png"));
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->pixels[0], 0);
}

TEST(PictureFiles, IndexedPngsKeepEveryPaletteIndex) {
    IndexedImage image{16, 16, std::vector<uint8_t>(256)};
    // One pixel for each of the 256 indexes, in falling order, so that no pixel's value equals its
    // position.
    for (int i = 0; i < 256; ++i)
        image.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    const Result<std::string> png = indexed_png_bytes(image);
    ASSERT_TRUE(png) << png.error();
    Result<IndexedImage> back = import_picture(*png);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->width, 16u);
    EXPECT_EQ(back->pixels, image.pixels);
    // Half a file still starts with the PNG signature, so this reaches the failure of a cut PNG,
    // not that of an unknown format.
    back = import_picture(png->substr(0, png->size() / 2));
    EXPECT_FALSE(back);
    EXPECT_FALSE(back.error().empty());
    EXPECT_EQ(import_picture("GIF89a").error(), "neither a PNG nor a BMP file");
    EXPECT_FALSE(indexed_png_bytes({0, 0, {}}));
}

TEST(PictureFiles, CodecStreamsDecodeToThePixelsTheyWereMadeFrom) {
    IndexedImage image{32, 32, std::vector<uint8_t>(1024, 7)};
    // One differing pixel, at row 15, column 20 (15 * 32 + 20), shows a decoder that loses its
    // place in an otherwise even picture.
    image.pixels[500] = 9;
    const std::string stream = encode_pixels(image);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(decode_pixels({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}, 32,
                              32, pixels));
    EXPECT_EQ(pixels, image.pixels);
    // The same stream cut to its first byte can't fill 1024 pixels and has to be refused.
    EXPECT_FALSE(
        decode_pixels({reinterpret_cast<const uint8_t*>(stream.data()), 1}, 32, 32, pixels));
}

TEST(PictureFiles, RealBitmapsLoadAndBrokenOnesAreRefused) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    struct Case {
        const char* file;
        uint32_t width, height;
    } cases[] = {
        {"bmp/liquidwar-warning.bmp", 20, 20},
        {"bmp/sdl2-icon.bmp", 32, 32},
        {"bmp/sdl2-axis.bmp", 50, 50},
        {"bmp/gentle-calc.bmp", 32, 32},
        {"bmp/overgod-gb_small.bmp", 600, 16},
        {"bmp/icebreaker-kitty.bmp", 14, 13},
        {"bmp/goimage-yellow_rose-small.bmp", 16, 12},
        {"bmp/bmpsuite-g-pal8os2.bmp", 127, 64},
        {"bmp/bmpsuite-g-rgb16-565.bmp", 127, 64},
        {"bmp/bmpsuite-g-rgb32bf.bmp", 127, 64},
        {"bmp/bmpsuite-g-pal8topdown.bmp", 127, 64},
        {"bmp/pillow-hopper_rle8.bmp", 128, 128},
    };
    for (const Case& c : cases) {
        const Result<IndexedImage> image = import_bmp(test::corpus_file(c.file));
        // This must stop the test on failure, since the lines below dereference the result.
        ASSERT_TRUE(image) << c.file << ": " << image.error();
        EXPECT_EQ(image->width, c.width) << c.file;
        EXPECT_EQ(image->height, c.height) << c.file;
        // One byte per pixel without row padding: a width of 127 and a height of 64 give 8128
        // bytes, although the file pads its rows. Widening the first factor makes the product a
        // size_t.
        EXPECT_EQ(image->pixels.size(), size_t{c.width} * c.height) << c.file;
    }
    // Top-down and bottom-up copies of one picture give the same pixels.
    const Result<IndexedImage> up = import_bmp(test::corpus_file("bmp/bmpsuite-g-pal8.bmp"));
    const Result<IndexedImage> down =
        import_bmp(test::corpus_file("bmp/bmpsuite-g-pal8topdown.bmp"));
    ASSERT_TRUE(up && down);
    EXPECT_EQ(up->pixels, down->pixels);
    for (const char* bad :
         {"bmp/bad/bmpsuite-b-rletopdown.bmp", "bmp/bad/bmpsuite-b-badbitcount.bmp"}) {
        const Result<IndexedImage> image = import_bmp(test::corpus_file(bad));
        EXPECT_FALSE(image) << bad;
        EXPECT_FALSE(image.error().empty()) << bad;
    }
    // Must not crash or read past the end.
    (void)import_bmp(test::corpus_file("bmp/bad/bmpsuite-b-badrle.bmp"));
}

TEST(PictureFiles, ScreenshotsWriteTopRowFirstAndOpaque) {
    // A 3 x 2 frame in rows of 4 bytes (the fourth byte of a row is padding).
    const std::vector<uint8_t> frame = {0, 2, 212, 99, 1, 223, 50, 99};
    const Result<std::string> png = write_palette_png({3, 2, frame, 4, false});
    ASSERT_TRUE(png) << png.error();
    // Read back: the import turns rows bottom first and keeps the indexes,
    // since the palette is the system's.
    const Result<IndexedImage> back = import_png(*png);
    ASSERT_TRUE(back) << back.error();
    // The frame's second row, 1 223 50, now leads, and neither padding byte 99 has become a pixel.
    EXPECT_EQ(back->pixels, (std::vector<uint8_t>{1, 223, 50, 0, 2, 212}));
    // No transparency chunk: index 0 shows as its colour.
    EXPECT_EQ(png->find("tRNS"), std::string::npos);
    // The other PNG writer does add the chunk, so its absence above belongs to write_palette_png
    // alone.
    EXPECT_NE(indexed_png_bytes({1, 1, {0}})->find("tRNS"), std::string::npos);

    // Two rows at a stride of 4 need at least 4 + 3 = 7 bytes, so 6 are too few.
    EXPECT_FALSE(write_palette_png({3, 2, std::span(frame).first(6), 4, false}));
    // One colour more than an 8-bit index can reach.
    const std::vector<Rgb> too_many(257);
    EXPECT_FALSE(write_palette_png({3, 2, frame, 4, false}, {too_many, false}));
}

}  // namespace
