/*
 * Exercises the sprite file codec in memory and through a FileState's read and write files.
 * Sprites built in code are encoded, checked at fixed byte offsets, decoded and compared with the
 * original; hand-built raw files cover what the encoder's sample does not: uncompressed pixels and
 * other palettes. Damaged copies of files known to be good must be refused both by the memory
 * decoder and by the read file, which then raises its error flag and keeps its offset. The offsets
 * used throughout are those of one layout: a 40-byte header, four bytes per colour, then the
 * pixels, preceded by their stream length when compressed.
 */
#include "graphics/sprite_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "graphics/palette.h"
#include "library/file_state.h"
#include "platform/bytes.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

class SpriteFileTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, since the tests read palette_entries() and
    // nearest_index().
    static void SetUpTestSuite() { ensure_palette_tables(); }
};

// A sprite whose pictures differ from each other and use transparent,
// shadow and colours up to 223, with rows that repeat (so the codec uses
// its copies from above) and rows that do not.
SpriteLooks sample_sprite(int32_t phases, int32_t directions, int32_t width, int32_t height) {
    // Rows with y % 3 == 1 do not depend on y, so in a picture five rows high rows 1 and 4 are
    // identical. The other rows step by y: in picture 1, row 2 begins 31, 33, 35. The factor i
    // keeps the pictures apart, and the modulus keeps values at 223 or below.
    SpriteLooks looks = new_sprite_looks(phases, directions);
    SpriteRecord* r = looks.get();
    r->rest_phases = 2;
    r->delay = 110;
    r->level = -7;
    r->step = 2.5;
    for (int32_t i = 0; i < phases * directions; ++i) {
        Background b = new_background(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                b->data[y * width + x] =
                    static_cast<uint8_t>(y % 3 == 1 ? (i * 17 + x) % 224 : (i * 31 + x * y) % 224);
        r->pictures[i] = b;
    }
    return looks;
}

// An ASSERT that fails here ends this helper but not the calling test. The counts are asserted
// first because the loop indexes both picture arrays by a's counts.
void expect_equal_sprites(const SpriteLooks& a, const SpriteLooks& b) {
    ASSERT_EQ(a->phases, b->phases);
    ASSERT_EQ(a->directions, b->directions);
    EXPECT_EQ(a->rest_phases, b->rest_phases);
    EXPECT_EQ(a->delay, b->delay);
    EXPECT_EQ(a->level, b->level);
    // Exact comparison suits the step, as the file holds the eight bytes of the double itself.
    EXPECT_EQ(a->step, b->step);
    for (int32_t i = 0; i < a->phases * a->directions; ++i) {
        // Sides are compared before pixels, because a 2 x 4 and a 4 x 2 picture could hold equal
        // runs of eight pixels.
        ASSERT_EQ(a->pictures[i]->width, b->pictures[i]->width) << "picture " << i;
        ASSERT_EQ(a->pictures[i]->height, b->pictures[i]->height) << "picture " << i;
        const auto pa = pixels(a->pictures[i]), pb = pixels(b->pictures[i]);
        EXPECT_TRUE(std::equal(pa.begin(), pa.end(), pb.begin(), pb.end())) << "picture " << i;
    }
}

// A header of the given fields.
Bytes header(int32_t phases, int32_t directions, int32_t rest, uint16_t width, uint16_t height,
             uint16_t colours, uint16_t compression) {
    // The fields end at byte 39, and the palette a test appends must begin right behind them.
    Bytes h(kSpriteFileHeaderSize, 0);
    std::memcpy(h.data(), "KSPR", 4);
    store_u32(h.data() + 4, uint32_t(phases));
    store_u32(h.data() + 8, uint32_t(directions));
    store_u32(h.data() + 12, uint32_t(rest));
    store_u16(h.data() + 16, width);
    store_u16(h.data() + 18, height);
    // Delay, level and step are fixed at acceptable values, so a file built from this header is
    // judged by the arguments and by what is appended.
    store_u32(h.data() + 20, 55);
    store_u32(h.data() + 24, 1000);
    const double step = 8;
    std::memcpy(h.data() + 28, &step, 8);
    store_u16(h.data() + 36, colours);
    store_u16(h.data() + 38, compression);
    return h;
}

void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST_F(SpriteFileTest, AWrittenSpriteReadsBackEqual) {
    const SpriteLooks sprite = sample_sprite(3, 2, 7, 5);
    Bytes file = encode_sprite_file(sprite);
    // Stops the test before the loads at fixed offsets below could run past a short file.
    ASSERT_GT(file.size(), kWrittenSpritePixelsOffset);

    // The written form: the header's fields, the palette, the stream length.
    EXPECT_EQ(std::memcmp(file.data(), "KSPR", 4), 0);
    EXPECT_EQ(load_u32(file.data() + 4), 3u);
    EXPECT_EQ(load_u32(file.data() + 8), 2u);
    EXPECT_EQ(load_u32(file.data() + 12), 2u);
    EXPECT_EQ(load_u16(file.data() + 16), 7);
    EXPECT_EQ(load_u16(file.data() + 18), 5);
    EXPECT_EQ(load_i32(file.data() + 24), -7);
    EXPECT_EQ(load_f64(file.data() + 28), 2.5);
    EXPECT_EQ(load_u16(file.data() + 36), 224);
    EXPECT_EQ(load_u16(file.data() + 38), 1);
    EXPECT_EQ(std::memcmp(file.data() + 40, palette_entries().data(), 224 * 4), 0);
    // The length sits at 40 + 224 * 4 = 936 and takes four bytes, so the stream starts at 940 and
    // the length counts just the bytes after itself.
    EXPECT_EQ(load_u32(file.data() + 936), file.size() - 940);

    // Read back, with bytes behind it that the reader leaves alone.
    const size_t size = file.size();
    // The size is taken before this, so that the position check below proves the reader stopped at
    // the sprite's end and not at the end of the buffer.
    append(file, {'n', 'e', 'x', 't'});
    MemoryPictureSource source(file);
    Result<SpriteLooks> back = read_sprite(source);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(source.position(), int64_t(size));
    expect_equal_sprites(sprite, *back);
}

TEST_F(SpriteFileTest, TheReadFileAndTheWriteFile) {
    test::TempTree tree;
    const SpriteLooks first = sample_sprite(4, 1, 32, 32);
    const SpriteLooks second = sample_sprite(2, 3, 1, 40);
    FileState files;
    files.set_write_name(tree.path("two.spr"));
    // The offset is set once, for the first sprite. The second must land directly behind it, which
    // holds only if writing moves the offset on.
    files.set_write_offset(3);
    write_sprite_file(files, first);
    write_sprite_file(files, second);
    files.close_files();
    EXPECT_FALSE(files.error());

    files.set_read_name(tree.path("two.spr"));
    files.set_read_offset(3);
    expect_equal_sprites(read_sprite_file(files), first);
    expect_equal_sprites(read_sprite_file(files), second);
    EXPECT_FALSE(files.error());
    EXPECT_EQ(files.read_offset(), int64_t(tree.read("two.spr").size()));
    // Nothing is left to read: a failure at the end of the file.
    EXPECT_TRUE(read_sprite_file(files).is_empty_value());
    EXPECT_TRUE(files.error());
    EXPECT_EQ(files.read_offset(), int64_t(tree.read("two.spr").size()));
}

TEST_F(SpriteFileTest, DamagedFilesAreRefused) {
    const Bytes good = encode_sprite_file(sample_sprite(3, 2, 7, 5));
    // The returned function outlives this call, so it captures the offset and the value by copy.
    // It changes the bytes it is handed, in place.
    const auto set32 = [](size_t at, uint32_t v) {
        return [=](Bytes& f) { store_u32(f.data() + at, v); };
    };
    const auto set16 = [](size_t at, uint16_t v) {
        return [=](Bytes& f) { store_u16(f.data() + at, v); };
    };
    const auto set_step = [](double v) {
        return [=](Bytes& f) { std::memcpy(f.data() + 28, &v, 8); };
    };
    // A raw file of one 4 x 4 picture, 16 colours.
    Bytes raw = header(1, 1, 1, 4, 4, 16, 0);
    append(raw, Bytes(16 * 4, 0x40));
    append(raw, Bytes(16, 3));
    // Both bases must decode undamaged; otherwise a refusal below would say nothing about the
    // damage.
    ASSERT_TRUE(decode_sprite_file(raw));
    ASSERT_TRUE(decode_sprite_file(good));

    struct Case {
        const char* what;
        // A reference to good or raw, which both outlive the table; the loop makes its own copy
        // before damaging it.
        const Bytes& base;
        std::function<void(Bytes&)> damage;
    };
    const Case cases[] = {
        {"bad magic", good, [](Bytes& f) { f[3] = 'Q'; }},
        {"no phases", good, set32(4, 0)},
        {"2049 phases", good, set32(4, 2049)},
        {"negative phases", good, set32(4, uint32_t(-3))},
        {"no directions", good, set32(8, 0)},
        {"1025 directions", good, set32(8, 1025)},
        {"no standing phases", good, set32(12, 0)},
        {"more standing phases than phases", good, set32(12, 4)},
        {"2047 walking phases", good,
         [&](Bytes& f) {
             // With one standing phase, 2048 phases leave 2047 for walking.
             set32(4, 2048)(f);
             set32(12, 1)(f);
         }},
        {"width 0", good, set16(16, 0)},
        {"width 32769", good, set16(16, 32769)},
        {"height 0", good, set16(18, 0)},
        {"negative delay", good, set32(20, uint32_t(-1))},
        {"delay above an hour", good, set32(20, 3600001)},
        {"negative step", good, set_step(-0.5)},
        {"step above a million", good, set_step(1000000.5)},
        {"step not a number", good, set_step(std::numeric_limits<double>::quiet_NaN())},
        {"9 colours", good, set16(36, 9)},
        {"300 colours", good, set16(36, 300)},
        {"compression 2", good, set16(38, 2)},
        {"colours cut short", good, [](Bytes& f) { f.resize(40 + 4 * 100); }},
        {"stream length missing", good, [](Bytes& f) { f.resize(938); }},
        {"stream too short for the pictures", good,
         [](Bytes& f) {
             // The file is cut to 940 + 4 bytes to agree with the new length, so the stream itself
             // runs out, not the file.
             store_u32(f.data() + 936, 4);
             f.resize(944);
         }},
        {"stream ends before the last picture", good,
         [](Bytes& f) {
             // Read before it is overwritten, since both the new length and the new file size
             // derive from it.
             const uint32_t length = load_u32(f.data() + 936);
             store_u32(f.data() + 936, length / 2);
             f.resize(940 + length / 2);
         }},
        {"stream length beyond the file", good,
         [](Bytes& f) { store_u32(f.data() + 936, uint32_t(f.size())); }},
        {"huge pictures from a few bytes", good,
         [&](Bytes& f) {
             // 2048 * 1024 pictures of 32768 x 32768 pixels make 2^51 pixels, which must be
             // refused without first making room for them.
             set32(4, 2048)(f);
             set32(8, 1024)(f);
             set32(12, 1024)(f);
             set16(16, 32768)(f);
             set16(18, 32768)(f);
         }},
        {"raw pixels short", raw, [](Bytes& f) { f.pop_back(); }},
        {"huge raw pictures", raw,
         [&](Bytes& f) {
             // One direction, 2048 phases and 32768 x 4 pixels ask for 2^28 bytes where the file
             // has 16.
             set32(4, 2048)(f);
             set32(12, 1024)(f);
             set16(16, 32768)(f);
         }},
    };

    test::TempTree tree;
    FileState files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy, so that no damage carries over into the next case.
        Bytes damaged = c.base;
        c.damage(damaged);
        EXPECT_FALSE(decode_sprite_file(damaged));

        // Through the read file, behind three other bytes.
        tree.write("damaged.spr", "abc" + std::string(damaged.begin(), damaged.end()));
        files.set_read_name(tree.path("damaged.spr"));
        files.set_read_offset(3);
        // The previous case left the flag set; without this reset the check for the error below
        // would pass by itself.
        files.set_error(false);
        EXPECT_TRUE(read_sprite_file(files).is_empty_value());
        EXPECT_TRUE(files.error());
        // The failed read puts the offset back to where the sprite began, behind the three leading
        // bytes, however far the decoder got.
        EXPECT_EQ(files.read_offset(), 3);
    }
}

TEST_F(SpriteFileTest, FileColoursGoThroughTheConversionMap) {
    // Entries are stored blue first, with a fourth byte of zero.
    const auto entry = [](uint8_t blue, uint8_t green, uint8_t red) {
        return Bytes{blue, green, red, 0};
    };
    const PaletteEntry shadow = palette_entries()[kShadowIndex];
    // A raw file of 16 colours: entry 0 is transparent whatever it holds;
    // below 224 colours entry 1 is an ordinary colour; an entry of exactly
    // the shadow colour is shadow; pixels beyond the entries are black.
    Bytes raw = header(2, 1, 1, 3, 2, 16, 0);
    append(raw, entry(255, 255, 255));                          // 0: white, read as transparent
    append(raw, entry(255, 255, 255));                          // 1: white
    append(raw, entry(shadow.blue, shadow.green, shadow.red));  // 2: the shadow colour
    append(raw, entry(0, 0, 255));                              // 3: red
    for (int i = 4; i < 16; ++i)
        append(raw, entry(0, 255, 0));  // green
    append(raw, {0, 1, 2, 3, 4, 15});
    // 16 and 255 lie beyond the 16 entries and so become black; the rest repeat indexes of the
    // first picture in another order.
    append(raw, {16, 255, 3, 1, 0, 2});
    Result<SpriteLooks> looks = decode_sprite_file(raw);
    ASSERT_TRUE(looks) << looks.error();
    // The arguments run blue, green, red, as in the entries, so (0, 0, 255) is red.
    const uint8_t red = nearest_index(0, 0, 255), green = nearest_index(0, 255, 0);
    const Bytes first = {0, kWhiteIndex, kShadowIndex, red, green, green};
    const Bytes second = {kBlackIndex, kBlackIndex, red, kWhiteIndex, 0, kShadowIndex};
    const auto p0 = pixels((*looks)->pictures[0]), p1 = pixels((*looks)->pictures[1]);
    EXPECT_EQ(Bytes(p0.begin(), p0.end()), first);
    EXPECT_EQ(Bytes(p1.begin(), p1.end()), second);

    // With 224 colours or more, entry 1 is shadow whatever it holds.
    Bytes full = header(1, 1, 1, 3, 1, 224, 0);
    // All entries are white, so a result other than white for pixels 0 and 1 can come only from
    // their position in the palette.
    for (int i = 0; i < 224; ++i)
        append(full, entry(255, 255, 255));
    append(full, {0, 1, 2});
    looks = decode_sprite_file(full);
    ASSERT_TRUE(looks) << looks.error();
    const auto p = pixels((*looks)->pictures[0]);
    EXPECT_EQ(Bytes(p.begin(), p.end()), (Bytes{0, kShadowIndex, kWhiteIndex}));
}

}  // namespace
}  // namespace kv
