#include "graphics/picture_file.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graphics/bitmap_file.h"
#include "graphics/palette.h"
#include "library/file_state.h"
#include "support/corpus.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

// Each call makes a new source, so the position after the read is lost; a test that needs it
// builds its own source.
Result<Background> read_bytes(const std::string& bytes) {
    MemoryPictureSource source({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return read_picture(source);
}

class PictureFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
    Result<Background> corpus(const std::string& name) {
        const std::string bytes = test::corpus_file(name);
        EXPECT_FALSE(bytes.empty()) << name;
        return read_bytes(bytes);
    }
};

// Low byte first, as bitmap and RIFF files store their numbers.
void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

// A bitmap file: 40-byte header, the colour entries, then `data`.
std::string bitmap(int32_t w, int32_t h, int bpp, uint32_t compression,
                   const std::vector<uint32_t>& colours, const std::string& data) {
    std::string s = "BM";
    // The pixels start behind the 14-byte file header, the 40-byte picture header and four bytes
    // for each colour: two colours give 54 + 8 = 62.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(colours.size());
    put32(s, offset + static_cast<uint32_t>(data.size()));
    put32(s, 0);
    put32(s, offset);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(w));
    put32(s, static_cast<uint32_t>(h));
    // One plane, as a 16-bit number. The length is given because the string holds a zero byte, at
    // which a plain literal would end.
    s += std::string("\1\0", 2);
    s.push_back(static_cast<char>(bpp));
    s.push_back(0);
    put32(s, compression);
    put32(s, static_cast<uint32_t>(data.size()));
    put32(s, 0);
    put32(s, 0);
    // The count is that of the list, so true-colour pictures pass an empty list and state 0.
    put32(s, static_cast<uint32_t>(colours.size()));
    put32(s, 0);
    for (uint32_t c : colours)
        put32(s, c);  // 0x00RRGGBB is blue, green, red, 0 in memory
    return s + data;
}

TEST_F(PictureFileTest, EveryReadableCorpusBitmapHasItsStatedSize) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    const struct {
        const char* name;
        int w, h;
    } files[] = {
        {"bmp/liquidwar-warning.bmp", 20, 20},
        {"bmp/starvoyager-font.bmp", 640, 7},
        {"bmp/sdl2-icon.bmp", 32, 32},
        {"bmp/gentle-calc.bmp", 32, 32},
        {"bmp/gentle-tick.bmp", 11, 11},
        {"bmp/overgod-gb_small.bmp", 600, 16},
        {"bmp/garden-trans.bmp", 300, 68},
        {"bmp/icebreaker-kitty.bmp", 14, 13},
        {"bmp/goimage-video-001.bmp", 150, 103},
        {"bmp/pillow-hopper_rle8.bmp", 128, 128},
        {"bmp/bmpsuite-g-pal1.bmp", 127, 64},
        {"bmp/bmpsuite-g-pal4rle.bmp", 127, 64},
        {"bmp/bmpsuite-g-pal8.bmp", 127, 64},
        {"bmp/bmpsuite-g-pal8w125.bmp", 125, 62},
        {"bmp/bmpsuite-g-rgb16.bmp", 127, 64},
        {"bmp/bmpsuite-g-rgb24pal.bmp", 127, 64},
        {"bmp/bmpsuite-q-pal4rletrns.bmp", 127, 64},
        {"bmp/bmpsuite-q-pal8rletrns.bmp", 127, 64},
        {"bmp/bad/bmpsuite-b-badrle.bmp", 127, 64},  // runs past the end are cut off
    };
    for (const auto& f : files) {
        const Result<Background> b = corpus(f.name);
        ASSERT_TRUE(b) << f.name;
        EXPECT_EQ((*b)->width, f.w) << f.name;
        EXPECT_EQ((*b)->height, f.h) << f.name;
    }
}

TEST_F(PictureFileTest, FormsThatAreNotReadAreRefused) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    for (const char* name : {
             "bmp/bmpsuite-g-pal8topdown.bmp",  // negative height
             "bmp/bad/bmpsuite-b-rletopdown.bmp",
             "bmp/bad/bmpsuite-b-badbitcount.bmp",
             "bmp/bmpsuite-g-pal8os2.bmp",  // 12-byte header
             "bmp/bmpsuite-g-pal8v5.bmp",   // 124-byte header
             "bmp/sdl2-axis.bmp",
             "bmp/bmpsuite-g-rgb16-565.bmp",  // bit fields
             "bmp/bmpsuite-g-rgb32bf.bmp",
             "bmp/goimage-yellow_rose-small.bmp",
             "avi/mrpt-dummy_video.avi",  // compressed frames only
             "avi/gem-homer.avi",
         })
        EXPECT_FALSE(corpus(name)) << name;
}

TEST_F(PictureFileTest, ThePaletteAndTrueColourFormsOfOnePictureReadAlike) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    // The 8-bit picture and the same colours written out as 24 bits: both go
    // through error diffusion of the same colours, so they read alike.
    const std::string file = test::corpus_file("bmp/bmpsuite-g-pal8.bmp");
    const auto* f = reinterpret_cast<const uint8_t*>(file.data());
    const uint32_t offset = f[10] | f[11] << 8, colours = f[46] | f[47] << 8;
    const int w = 127, h = 64, stride8 = 128, stride24 = (w * 3 + 3) / 4 * 4;
    std::string rows(size_t(stride24) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t index = f[offset + y * stride8 + x];
            ASSERT_LT(index, colours);
            for (int c = 0; c < 3; ++c)
                rows[size_t(y) * stride24 + x * 3 + c] = static_cast<char>(f[54 + index * 4 + c]);
        }
    const Result<Background> pal = read_bytes(file);
    const Result<Background> rgb = read_bytes(bitmap(w, h, 24, 0, {}, rows));
    ASSERT_TRUE(pal && rgb);
    const auto a = pixels(*pal), b = pixels(*rgb);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    EXPECT_GT(std::set<uint8_t>(a.begin(), a.end()).size(), 20u);
}

TEST_F(PictureFileTest, AWrittenBitmapReadsBackEqual) {
    // The fixed seed gives the same pixels in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // One pixel is the smallest picture, 37 is no multiple of four, and 300 is wider than the 255
    // pixels that one run can count.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 5}, std::pair{300, 3}}) {
        Background b = new_background(w, h);
        for (int i = 0; i < w * h; ++i) {
            // Runs of equal pixels, single pixels and long varied stretches.
            const int kind = static_cast<int>(random() % 3);
            // About a third of the pixels repeat the one before, which makes runs. The test of i
            // keeps the first pixel from reading in front of the data, and % 224 stays within the
            // used palette.
            b->data[i] = kind == 0 && i ? b->data[i - 1] : static_cast<uint8_t>(random() % 224);
        }
        const std::string file = encode_bitmap_file(b);
        ASSERT_EQ(file.substr(0, 2), "BM");
        // 54 header bytes and 224 colour entries of four bytes: 54 + 896 = 950.
        EXPECT_EQ(static_cast<uint8_t>(file[10]) | static_cast<uint8_t>(file[11]) << 8, 950);
        // The run-length code for the end of the bitmap.
        EXPECT_EQ(file.substr(file.size() - 2), std::string("\0\1", 2));
        const Result<Background> back = read_bytes(file);
        ASSERT_TRUE(back);
        ASSERT_EQ((*back)->width, w);
        ASSERT_EQ((*back)->height, h);
        const auto p = pixels(*back);
        EXPECT_TRUE(std::equal(p.begin(), p.end(), b->data)) << w << " x " << h;
    }
}

TEST_F(PictureFileTest, TrueColourTransparentAndShadowColours) {
    std::string data;
    for (int row = 0; row < 2; ++row)  // 140, 34, 149, rows padded to 8 bytes
        data += std::string("\x8c\x22\x95\x8c\x22\x95\0\0", 8);
    const Result<Background> t = read_bytes(bitmap(2, 2, 24, 0, {}, data));
    ASSERT_TRUE(t);
    // The three bytes are the blue, green and red of palette entry 0, the transparent one, so an
    // exact match gives index 0.
    for (uint8_t p : pixels(*t))
        EXPECT_EQ(p, 0);
    // 8 bits: an entry of the shadow colour gives 1, an index beyond the
    // entries reads entry 0, which here is white.
    const Result<Background> e =
        read_bytes(bitmap(4, 1, 8, 0, {0xFFFFFF, 0x611E6F}, std::string("\1\0\7\1", 4)));
    // 0x611E6F is red 97, green 30, blue 111, the colour of palette index 1. The pixel bytes 1, 0
    // and 7 thus read the shadow entry, the white entry, and, with just two entries present, entry
    // 0 again.
    ASSERT_TRUE(e);
    EXPECT_EQ(pixels(*e)[0], 1);
    EXPECT_EQ(pixels(*e)[1], kWhiteIndex);
    EXPECT_EQ(pixels(*e)[2], kWhiteIndex);
}

TEST_F(PictureFileTest, RunLengthRows) {
    // 8 bits, 6 x 3: a run, an odd absolute run, end of line; a delta that is
    // read as pixels; a run past the row; end of bitmap before the last row.
    const std::string rle8(
        "\2\5\0\3\6\7\10\0\0\0"  // row 0: 5 5 6 7 8 0
        "\0\2\1\11"              // row 1: delta read as pairs: 1 x 9
        "\7\4\0\1",
        18);
    const std::vector<uint32_t> greys = [] {
        std::vector<uint32_t> g;
        // Equal channels from black to 0xFFFFFF, one entry for each value that four bits can hold.
        for (uint32_t i = 0; i < 16; ++i)
            g.push_back(i * 0x111111u);
        return g;
    }();
    std::vector<uint8_t> rows(8 * 3, 0xEE);
    std::fill(rows.begin(), rows.end(), 0);
    // The 8 is the length of a row in bytes, not its width of 6 pixels. Row 1 takes one 9 and
    // seven 4s, which fill the two padding bytes as well but do not spill into row 2. Row 2 keeps
    // its zeros because the end code comes first.
    expand_run_lengths({reinterpret_cast<const uint8_t*>(rle8.data()), rle8.size()}, false, 8,
                       rows);
    const std::vector<uint8_t> expected = {5, 5, 6, 7, 8, 0, 0, 0,  // row 0
                                           9, 4, 4, 4, 4, 4, 4, 4,  // row 1: 7 x 4 runs on
                                           0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(rows, expected);
    // 4 bits: the high half of a byte is the left pixel; runs alternate halves.
    const std::string rle4("\5\x12\0\3\x34\x50\0\0", 8);
    std::vector<uint8_t> nibbles(4 * 2, 0);
    // The run of five gives 1 2 1 2 1 and the absolute part 3 4 5, so the 3 lands in the low half
    // of the third byte: 0x13. The last half of 0x50 is filler. Here a row is 4 bytes, or 8
    // pixels.
    expand_run_lengths({reinterpret_cast<const uint8_t*>(rle4.data()), rle4.size()}, true, 4,
                       nibbles);
    EXPECT_EQ(nibbles, (std::vector<uint8_t>{0x12, 0x12, 0x13, 0x45, 0, 0, 0, 0}));
    // Whole files of both forms.
    EXPECT_TRUE(read_bytes(bitmap(6, 3, 8, 1, greys, rle8)));
    // Compression 2 is the 4-bit run-length form and 1 the 8-bit one; the next line differs from
    // this one in that number alone.
    EXPECT_TRUE(read_bytes(bitmap(8, 2, 4, 2, greys, rle4)));
    EXPECT_FALSE(read_bytes(bitmap(8, 2, 4, 1, greys, rle4)));  // RLE8 needs 8 bits
}

// --- JPEG ---------------------------------------------------------------

// A JPEG of `w` x `h` pixels (red, green, blue or grey bytes, top row first).
std::string jpeg(int w, int h, int components, J_COLOR_SPACE space, bool progressive,
                 const std::vector<uint8_t>& pixels) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    // The library's standard handler ends the process on an error, so a wrong argument to this
    // helper stops the whole test program.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 the library allocates the buffer itself and leaves it to the
    // caller, hence the free below, after the bytes have been copied.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = components;
    c.in_color_space = space;
    // Has to come after the input colour space, from which it picks the one of the file, and
    // before the quality and progression, which it would reset.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < h; ++y) {
        // The library wants a pointer to non-const bytes although it just reads them when
        // compressing.
        JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + size_t(y) * w * components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Writes the remaining data and sets out and size, so neither may be used before this call.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string bytes(reinterpret_cast<char*>(out), size);
    free(out);
    return bytes;
}

std::vector<uint8_t> gradient(int w, int h, int components) {
    std::vector<uint8_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                p.push_back(static_cast<uint8_t>((x * 5 + y * 3 + c * 80) & 255));
    // Each channel is shifted by 80 so that the three differ, and the sums wrap at 256, which adds
    // sharp edges: x = 39, y = 23, c = 2 gives 424, stored as 168.
    return p;
}

TEST_F(PictureFileTest, JpegColourGreyAndProgressive) {
    // Flat white stays white; the bottom row comes first.
    std::vector<uint8_t> top_white(16 * 16 * 3, 255);
    std::fill(top_white.begin() + 8 * 16 * 3, top_white.end(), 0);  // bottom half black
    const Result<Background> flat = read_bytes(jpeg(16, 16, 3, JCS_RGB, false, top_white));
    ASSERT_TRUE(flat);
    EXPECT_EQ(pixels(*flat)[0], kBlackIndex);
    EXPECT_EQ(pixels(*flat)[15 * 16 + 15], kWhiteIndex);

    // Progressive coding holds the same coefficients: the same pixels.
    const auto colours = gradient(40, 24, 3);
    const Result<Background> base = read_bytes(jpeg(40, 24, 3, JCS_RGB, false, colours));
    const Result<Background> prog = read_bytes(jpeg(40, 24, 3, JCS_RGB, true, colours));
    ASSERT_TRUE(base && prog);
    const auto a = pixels(*base), b = pixels(*prog);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));

    const Result<Background> grey =
        read_bytes(jpeg(8, 8, 1, JCS_GRAYSCALE, false, std::vector<uint8_t>(64, 255)));
    ASSERT_TRUE(grey);
    for (uint8_t p : pixels(*grey))
        EXPECT_EQ(p, kWhiteIndex);

    // Four-channel images are neither colour nor grey output: refused.
    EXPECT_FALSE(read_bytes(jpeg(8, 8, 4, JCS_CMYK, false, std::vector<uint8_t>(256, 40))));
    // A damaged image fails instead of ending the process.
    std::string broken = jpeg(40, 24, 3, JCS_RGB, false, colours);
    broken.resize(200);
    broken[150] = '\xFF', broken[151] = '\xC0';
    (void)read_bytes(broken);
}

TEST_F(PictureFileTest, CorpusJpegsHaveTheirStatedSize) {
    KOVRA_SKIP_WITHOUT_CORPUS();
    for (const auto& [name, w, h] : {std::tuple{"jpeg/pillow-hopper.jpg", 128, 128},
                                     std::tuple{"jpeg/gdkpixbuf-cat.jpg", 512, 512},
                                     std::tuple{"jpeg/scorched3d-battleship-grey.jpg", 32, 32},
                                     std::tuple{"jpeg/pillow-iptc.jpg", 640, 480}}) {
        const Result<Background> j = corpus(name);
        ASSERT_TRUE(j) << name;
        EXPECT_EQ((*j)->width, w);
        EXPECT_EQ((*j)->height, h);
    }
}

// --- video frames -------------------------------------------------------

std::string chunk(const char* id, const std::string& data) {
    std::string s(id, 4);
    put32(s, static_cast<uint32_t>(data.size()));
    s += data;
    // Chunks start at even offsets, but the pad byte is not part of the stated size: "sound"
    // states 5 and takes 8 + 5 + 1 = 14 bytes.
    if (data.size() & 1) s.push_back(0);
    return s;
}

std::string video(int w, int h, const std::string& frame) {
    // The main AVI header, with the width at byte 32 and the height at byte 36. Just the low byte
    // of each is set, so sides must stay below 256.
    std::string avih(56, '\0');
    avih[32] = static_cast<char>(w);
    avih[36] = static_cast<char>(h);
    const std::string header_list =
        "hdrl" + chunk("avih", avih) + chunk("strl", std::string(20, 'x'));
    // Sound, filler and a compressed frame come before the frame to be found. Some have odd sizes,
    // so a reader that forgets the pad byte loses its place. The second 00db shows where reading
    // stopped.
    const std::string movie = "movi" + chunk("01wb", "sound") + chunk("JUNK", "pad") +
                              chunk("00dc", "zzz") + chunk("00db", frame) + chunk("00db", "next");
    std::string riff = "AVI " + chunk("LIST", header_list) + chunk("JUNK", std::string(7, 'j')) +
                       chunk("LIST", movie);
    return chunk("RIFF", riff);
}

TEST_F(PictureFileTest, TheFirstUncompressedVideoFrame) {
    // 5 x 5 16-bit pixels, rows padded to 12 bytes: bottom row white, then a
    // short chunk (two rows) padded with black.
    std::string frame;
    // 0x7FFF, low byte first: all three 5-bit channels are full, which is white.
    for (int x = 0; x < 5; ++x)
        frame += "\xFF\x7F";
    frame += std::string(2, '\0');
    // The sixth zero pair fills the row's padding. That makes 24 bytes where five rows need 60, so
    // the upper three rows have no data at all.
    for (int x = 0; x < 6; ++x)
        frame += std::string("\0\0", 2);
    const std::string file = video(5, 5, frame) + "tail";
    // Kept in the test, unlike in read_bytes, because its position is checked after the read.
    MemoryPictureSource source({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
    const Result<Background> b = read_picture(source);
    ASSERT_TRUE(b);
    ASSERT_EQ((*b)->width, 5);
    ASSERT_EQ((*b)->height, 5);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(pixels(*b)[x], kWhiteIndex);
    for (int i = 5; i < 25; ++i)
        EXPECT_EQ(pixels(*b)[i], kBlackIndex);
    // The position is behind the frame's chunk: the next one follows.
    EXPECT_EQ(file.substr(static_cast<size_t>(source.position()), 4), "00db");
    // The same frame with one side made smaller, so the size is what gets it refused.
    EXPECT_FALSE(read_bytes(video(4, 5, frame)));  // a side below 5
}

// --- through the read file ----------------------------------------------

TEST_F(PictureFileTest, TheReadFileMovesOnOrStaysWithTheFlagRaised) {
    test::TempTree tree;
    Background b = new_background(3, 2);
    for (int i = 0; i < 6; ++i)
        b->data[i] = static_cast<uint8_t>(100 + i);
    const std::string one = encode_bitmap_file(b);
    const std::string two = jpeg(8, 8, 1, JCS_GRAYSCALE, false, std::vector<uint8_t>(64, 0));
    tree.write("pictures.dat", "xx" + one + two + "junk....");
    FileState files;
    files.set_read_name(tree.path("pictures.dat"));
    files.set_read_offset(2);
    const Background first = read_picture_file(files);
    EXPECT_EQ(first->width, 3);
    EXPECT_EQ(files.read_offset(), 2 + int64_t(one.size()));
    const Background second = read_picture_file(files);
    EXPECT_EQ(second->width, 8);
    EXPECT_EQ(pixels(second)[0], kBlackIndex);
    EXPECT_EQ(files.read_offset(), 2 + int64_t(one.size() + two.size()));
    EXPECT_FALSE(files.error());
    const Background third = read_picture_file(files);
    EXPECT_TRUE(third.is_empty_value());
    EXPECT_TRUE(files.error());
    EXPECT_EQ(files.read_offset(), 2 + int64_t(one.size() + two.size()));

    files.set_error(false);
    files.set_error(false);
    files.set_write_name(tree.path("out.bmp"));
    write_picture_file(files, b);
    files.close_files();
    EXPECT_EQ(tree.read("out.bmp"), one);
    EXPECT_FALSE(files.error());
}

// A bitmap whose stated size runs past the end of the file is read with the
// missing bytes 0, and the read past the end raises the error flag and
// moves the offset on by the stated size, as any read of the file does.
TEST_F(PictureFileTest, ABitmapCutShortReadsItsMissingBytesAsZero) {
    const std::string red = bitmap(4, 1, 8, 0, {0xFFFFFF, 0xFF0000}, std::string("\1\1\1\1", 4));
    const auto indexes = [](const std::string& file) {
        const Result<Background> b = read_bytes(file);
        std::vector<uint8_t> out;
        if (b) out.assign(pixels(*b).begin(), pixels(*b).end());
        return out;
    };
    const struct {
        const char* what;
        size_t cut;            // bytes cut off the end
        std::string expected;  // a whole file that reads as the cut one should
    } cases[] = {
        {"the last pixel", 1, bitmap(4, 1, 8, 0, {0xFFFFFF, 0xFF0000}, std::string("\1\1\1\0", 4))},
        {"every pixel", 4, bitmap(4, 1, 8, 0, {0xFFFFFF, 0xFF0000}, std::string(4, '\0'))},
        // Entry 0 loses its red and entry 1: the pixels, all 0, are cyan.
        {"the colour entries", 4 + 4 + 2, bitmap(4, 1, 8, 0, {0x00FFFF, 0}, std::string(4, '\0'))},
    };
    test::TempTree tree;
    FileState files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.write("short.bmp", "xx" + red.substr(0, red.size() - c.cut));
        files.set_read_name(tree.path("short.bmp"));
        files.set_read_offset(2);
        files.set_error(false);
        const Background b = read_picture_file(files);
        ASSERT_FALSE(b.is_empty_value());
        ASSERT_EQ(b->width, 4);
        const auto got = pixels(b);
        const std::vector<uint8_t> want = indexes(c.expected);
        ASSERT_EQ(want.size(), 4u);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end()));
        EXPECT_TRUE(files.error());
        EXPECT_EQ(files.read_offset(), 2 + int64_t(red.size()));
    }
    // The whole file raises nothing, and its last pixel is red.
    tree.write("whole.bmp", red);
    files.set_read_name(tree.path("whole.bmp"));
    files.set_read_offset(0);
    files.set_error(false);
    const Background whole = read_picture_file(files);
    ASSERT_FALSE(whole.is_empty_value());
    EXPECT_NE(pixels(whole)[3], kWhiteIndex);
    EXPECT_FALSE(files.error());

    // Cut inside the headers, the size and depth read 0: no picture, and the
    // offset stays where it was.
    tree.write("head.bmp", "xx" + red.substr(0, 20));
    files.set_read_name(tree.path("head.bmp"));
    files.set_read_offset(2);
    files.set_error(false);
    EXPECT_TRUE(read_picture_file(files).is_empty_value());
    EXPECT_TRUE(files.error());
    EXPECT_EQ(files.read_offset(), 2);
}

}  // namespace
}  // namespace kv
