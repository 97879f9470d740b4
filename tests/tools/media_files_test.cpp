// Media files of sources: images to palette pixels, WAV sounds to records.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "graphics/palette.h"
#include "image/bytes.h"
#include "support/run_process.h"
#include "tools/media_files.h"

using namespace kv;

namespace {

const std::string corpus = KOVRA_CORPUS_DIR;

bool have_corpus() {
    if (DIR* d = opendir(corpus.c_str())) {
        closedir(d);
        return true;
    }
    return false;
}

// A 24-bit bitmap of one row, bottom row first as bitmaps store it.
std::string bmp24(const std::vector<Rgb>& row) {
    std::string pixels;
    for (const Rgb& c : row) {
        put_u8(pixels, c.blue);
        put_u8(pixels, c.green);
        put_u8(pixels, c.red);
    }
    while (pixels.size() % 4)
        pixels.push_back('\0');
    std::string b = "BM";
    put_u32(b, static_cast<uint32_t>(54 + pixels.size()));
    put_u32(b, 0);
    put_u32(b, 54);
    put_u32(b, 40);
    put_u32(b, static_cast<uint32_t>(row.size()));
    put_u32(b, 1);
    put_u16(b, 1);
    put_u16(b, 24);
    for (int k = 0; k < 6; ++k)
        put_u32(b, 0);
    return b + pixels;
}

TEST(MediaFiles, TrueColoursGoThroughTheLookupTableKeepingTransparentAndShadow) {
    ensure_palette_tables();
    const Rgb odd{13, 140, 250};
    IndexedImage image;
    std::string why;
    ASSERT_TRUE(parse_image_bytes(
        bmp24({kTransparentColour, kShadowColour, kPalette[50], odd, kPalette[223]}), image, why))
        << why;
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 1, 50, nearest_index(odd), 223}));
    // The example tile: a true-colour PNG whose corner is the transparent colour.
    ASSERT_TRUE(load_image_file(KOVRA_SOURCE_DIR "/examples/media/tile.png", image, why)) << why;
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.pixels[31 * 32], 0);  // top-left: the last row stored
    EXPECT_EQ(image.pixels[31 * 32 + 16], nearest_index(60, 110, 160));
    // Pixels with alpha below one half are transparent.
    ASSERT_TRUE(load_image_file(KOVRA_SOURCE_DIR "/examples/media/walker.png", image, why)) << why;
    EXPECT_EQ(image.pixels[0], 0);
}

TEST(MediaFiles, IndexedPngsKeepEveryPaletteIndex) {
    IndexedImage image{16, 16, std::vector<uint8_t>(256)};
    for (int i = 0; i < 256; ++i)
        image.pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    const std::string png = indexed_png_bytes(image);
    ASSERT_FALSE(png.empty());
    IndexedImage back;
    std::string why;
    ASSERT_TRUE(parse_image_bytes(png, back, why)) << why;
    EXPECT_EQ(back.width, 16u);
    EXPECT_EQ(back.pixels, image.pixels);
    EXPECT_FALSE(parse_image_bytes(png.substr(0, png.size() / 2), back, why));
    EXPECT_FALSE(parse_image_bytes("GIF89a", back, why));
}

TEST(MediaFiles, CodecStreamsDecodeToThePixelsTheyWereMadeFrom) {
    IndexedImage image{32, 32, std::vector<uint8_t>(1024, 7)};
    image.pixels[500] = 9;
    const std::string stream = encode_pixels(image);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(decode_pixels({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()}, 32,
                              32, pixels));
    EXPECT_EQ(pixels, image.pixels);
    EXPECT_FALSE(
        decode_pixels({reinterpret_cast<const uint8_t*>(stream.data()), 1}, 32, 32, pixels));
}

TEST(MediaFiles, RealBitmapsLoadAndBrokenOnesAreRefused) {
    if (!have_corpus()) GTEST_SKIP() << "no media corpus at " << corpus;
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
        IndexedImage image;
        std::string why;
        EXPECT_TRUE(load_image_file(corpus + "/" + c.file, image, why)) << c.file << ": " << why;
        EXPECT_EQ(image.width, c.width) << c.file;
        EXPECT_EQ(image.height, c.height) << c.file;
        EXPECT_EQ(image.pixels.size(), size_t{c.width} * c.height) << c.file;
    }
    // Top-down and bottom-up copies of one picture give the same pixels.
    IndexedImage up, down;
    std::string why;
    ASSERT_TRUE(load_image_file(corpus + "/bmp/bmpsuite-g-pal8.bmp", up, why)) << why;
    ASSERT_TRUE(load_image_file(corpus + "/bmp/bmpsuite-g-pal8topdown.bmp", down, why)) << why;
    EXPECT_EQ(up.pixels, down.pixels);
    for (const char* bad :
         {"bmp/bad/bmpsuite-b-rletopdown.bmp", "bmp/bad/bmpsuite-b-badbitcount.bmp"}) {
        IndexedImage image;
        EXPECT_FALSE(load_image_file(corpus + "/" + bad, image, why)) << bad;
    }
    IndexedImage image;
    load_image_file(corpus + "/bmp/bad/bmpsuite-b-badrle.bmp", image, why);  // must not crash
}

TEST(MediaFiles, WavFilesBecomeSoundRecordsAndBack) {
    SoundModel pcm{22050, 1, 2, 16, std::string("\x01\x02\x03\x04", 4)};
    SoundModel back;
    std::string why;
    ASSERT_TRUE(parse_wav(wav_bytes(pcm), back, why)) << why;
    EXPECT_EQ(back.rate, 22050u);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.bits, 16);
    EXPECT_EQ(back.data, pcm.data);
    // A compressed format: the record's data begin with the full descriptor.
    std::string descriptor;
    put_u16(descriptor, 2);
    put_u16(descriptor, 1);
    put_u32(descriptor, 11025);
    put_u32(descriptor, 5000);
    put_u16(descriptor, 256);
    put_u16(descriptor, 4);
    put_u16(descriptor, 2);
    descriptor += "xy";
    SoundModel adpcm{11025, 2, 1, 4, descriptor + "stream"};
    ASSERT_TRUE(parse_wav(wav_bytes(adpcm), back, why)) << why;
    EXPECT_EQ(back.format_tag, 2);
    EXPECT_EQ(back.data, adpcm.data);
    EXPECT_FALSE(parse_wav("RIFF\x10\0\0\0WAVEdata", back, why));
}

TEST(MediaFiles, RealWavFilesLoadWithTheirFormat) {
    if (!have_corpus()) GTEST_SKIP() << "no media corpus at " << corpus;
    struct Case {
        const char* file;
        uint16_t tag;
        uint8_t channels, bits;
        uint32_t rate, data_bytes;
    } cases[] = {
        {"wav/xboard-woodthunk.wav", 1, 1, 8, 22255, 1841},
        {"wav/cpython-pluck-pcm24.wav", 1, 2, 24, 11025, 19842},
        {"wav/alsa-Front_Center.wav", 1, 1, 16, 48000, 137090},
        {"wav/enigma-st-metal.wav", 2, 1, 4, 11025, 50 + 1280},
        {"wav/ksirk-roll.wav", 0x11, 2, 4, 8000, 20 + 27897},
        // Its format chunk has 20 bytes, but its extra-byte count says 0.
        {"wav/scipy-test-8000Hz-le-1ch-1byte-ulaw.wav", 7, 1, 8, 8000, 18 + 9},
    };
    for (const Case& c : cases) {
        SoundModel s;
        std::string why;
        ASSERT_TRUE(load_wav(corpus + "/" + c.file, s, why)) << c.file << ": " << why;
        EXPECT_EQ(s.format_tag, c.tag) << c.file;
        EXPECT_EQ(s.channels, c.channels) << c.file;
        EXPECT_EQ(s.bits, c.bits) << c.file;
        EXPECT_EQ(s.rate, c.rate) << c.file;
        EXPECT_EQ(s.data.size(), c.data_bytes) << c.file;
    }
}

}  // namespace
