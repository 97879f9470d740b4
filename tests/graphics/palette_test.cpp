/*
 * Pins the palette tables to fixed numbers: the colour of chosen indexes, the way from a colour
 * number to an index and back, the shadow step, and the headers built from the same colours. The
 * last tests feed hand-made colour entries to build_conversion_map, which turns a file's own pixel
 * values into palette indexes. The tables are shared state: the fixture fills them once before its
 * first test, and the tests just read them. Colours are listed red first in Rgb but blue first in
 * PaletteEntry, so check the type before changing a value.
 */
#include "graphics/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "graphics/conversion_map.h"

namespace kv {
namespace {

class PaletteTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ensure_palette_tables(); }
};

// Indexes 2 to 211 form groups of six, from the base colour down to its darkest shade: 2 is pure
// red, 7 its darkest, 8 starts the next group. The greys from 212 fall by elevenths of 255,
// rounded down: 217 is 255 * 6 / 11 = 139.
TEST_F(PaletteTest, EntriesFollowTheGroupAndGreyRules) {
    struct Case {
        int index;
        Rgb colour;
    } cases[] = {
        {0, {149, 34, 140}},    {1, {97, 30, 111}},     {2, {255, 0, 0}},
        {3, {215, 0, 0}},       {7, {43, 0, 0}},        {20, {255, 166, 158}},
        {21, {215, 140, 133}},  {25, {43, 28, 27}},     {134, {0, 0, 255}},
        {206, {255, 186, 210}}, {211, {43, 31, 36}},    {212, {255, 255, 255}},
        {213, {231, 231, 231}}, {217, {139, 139, 139}}, {222, {23, 23, 23}},
        {223, {0, 0, 0}},       {224, {0, 0, 0}},       {255, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kPalette[c.index], c.colour) << "index " << c.index;
}

TEST_F(PaletteTest, ProgramColoursAreDistinctEvenInSixBitsPerChannel) {
    // The lookup table can give every program colour its own cell only so.
    std::set<std::size_t> cells;
    for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i) {
        const Rgb& p = kPalette[i];
        // The second member is false when an earlier index already took the cell, so the number
        // printed is the later one of a clashing pair.
        EXPECT_TRUE(cells.insert(colour_lookup_position(p.blue, p.green, p.red)).second) << i;
    }
}

TEST_F(PaletteTest, EntriesForFilesAreInBlueGreenRedOrder) {
    const auto& entries = palette_entries();
    // kPalette holds this colour as 149, 34, 140; here red and blue trade places and a zero byte
    // follows.
    EXPECT_EQ(entries[0], (PaletteEntry{140, 34, 149, 0}));
    EXPECT_EQ(entries[1], (PaletteEntry{111, 30, 97, 0}));
    EXPECT_EQ(entries[2], (PaletteEntry{0, 0, 255, 0}));
    EXPECT_EQ(entries[212], (PaletteEntry{255, 255, 255, 0}));
    for (int i = 0; i < kUsedPaletteSize; ++i)
        EXPECT_EQ(display_header().colours[i], entries[i]) << i;
}

// Red is the low byte of a colour number and blue the third, which is why 255 is red and 255 *
// 65536 blue. NaN and 1e300 have a fixed answer because casting them to an integer is undefined in
// C++.
TEST_F(PaletteTest, ColourNumbersBecomeIndexes) {
    struct Case {
        double number;
        int index;
    } cases[] = {
        {0, 223},              // black
        {16777215, 212},       // white
        {255, 2},              // red
        {255.0 * 65536, 134},  // blue
        {65280, 80},           // green, the base of group 13
        {16777215.4, 212},     // rounded first
        {-1, 212},             // the low 24 bits of -1 are white
        {1e300, 223},          // out of range counts as 0
        {std::nan(""), 223},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index_of_colour_number(c.number), c.index) << c.number;
}

TEST_F(PaletteTest, IndexesBecomeColourNumbersAndBack) {
    EXPECT_EQ(colour_number_of_index(0), 0u);
    EXPECT_EQ(colour_number_of_index(1), 0u);
    EXPECT_EQ(colour_number_of_index(224), 0u);
    EXPECT_EQ(colour_number_of_index(255), 0u);
    EXPECT_EQ(colour_number_of_index(212), 16777215u);
    EXPECT_EQ(colour_number_of_index(2), 255u);
    EXPECT_EQ(colour_number_of_index(134), 0xFF0000u);
    // The way back holds for the program colours alone: 0, 1, 224 and 255 give the number 0, which
    // leads to 223, so their own index is lost.
    for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i)
        EXPECT_EQ(index_of_colour_number(colour_number_of_index(static_cast<uint8_t>(i))), i);
}

// In a colour group the shadow is the next index, while a grey moves on by two, as 212 to 214. A
// step that would leave the group or pass 223 ends at 223, as for 7 and 222.
TEST_F(PaletteTest, ShadowIsOneStepDarker) {
    struct Case {
        int index, shadow;
    } cases[] = {
        {0, 223},   {1, 223},   {2, 3},     {6, 7},     {7, 223},
        {8, 9},     {210, 211}, {211, 223}, {212, 214}, {217, 219},
        {221, 223}, {222, 223}, {223, 223}, {224, 223}, {255, 223},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shadow_of(static_cast<uint8_t>(c.index)), c.shadow) << c.index;
    // Stops before the greys, whose step of two would break the i + 1 rule.
    for (int i = kFirstColourIndex; i < kFirstGreyIndex; ++i)
        EXPECT_EQ(shadow_of(static_cast<uint8_t>(i)), is_darkest_of_group(i) ? 223 : i + 1) << i;
}

TEST_F(PaletteTest, DisplayHeaderIsAnEightBitBitmapHeader) {
    // Little-endian fields: header size 40, 32 x 32 pixels, 1 plane, 8 bits. The colours used, at
    // byte 32, are 0, which means all 256 for 8 bits; the important colours, at byte 36, are 224.
    const uint8_t expected[40] = {40, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 1, 0, 8, 0, 0,   0, 0, 0,
                                  0,  0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 224, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&display_header().header, expected, sizeof expected), 0);
    for (int i = kUsedPaletteSize; i < kPaletteSize; ++i)
        EXPECT_EQ(display_header().colours[i], PaletteEntry{}) << i;
    // The colour table must follow the header without padding.
    EXPECT_EQ(sizeof(DisplayHeader), 40u + 256 * 4);
}

TEST_F(PaletteTest, SystemPaletteIsRedGreenBlue) {
    const auto& p = system_palette();
    EXPECT_EQ(p[0].red, 149);
    EXPECT_EQ(p[0].blue, 140);
    EXPECT_EQ(p[134].blue, 255);
    EXPECT_EQ(p[134].red, 0);
    EXPECT_EQ(p[223].flags, 0);
}

// Colour entries of a file, four bytes each.
std::vector<uint8_t> entries(std::initializer_list<PaletteEntry> list) {
    std::vector<uint8_t> bytes;
    // Bytes go in by member, in file order, so the result does not rest on the layout of
    // PaletteEntry.
    for (const PaletteEntry& e : list)
        bytes.insert(bytes.end(), {e.blue, e.green, e.red, e.zero});
    return bytes;
}

TEST_F(PaletteTest, ConversionMapKeepsTransparentAndShadowEntries) {
    const auto colours = entries({{255, 255, 255, 0},
                                  {0, 0, 0, 0},
                                  {111, 30, 97, 0},
                                  {0, 0, 255, 0},
                                  {140, 34, 149, 1},
                                  {140, 34, 149, 0}});
    ConversionMap map;
    // Slot n of the map answers for pixel value n of the file: entry 3 is pure red, so slot 3
    // holds index 2.
    ASSERT_TRUE(build_conversion_map(colours, 6, 8, map));
    EXPECT_EQ(map[0], 212);
    EXPECT_EQ(map[1], 223);
    EXPECT_EQ(map[2], kShadowIndex);
    EXPECT_EQ(map[3], 2);
    EXPECT_EQ(map[4], nearest_index(140, 34, 149));  // the reserved byte differs: a colour
    EXPECT_NE(map[4], kTransparentIndex);
    EXPECT_EQ(map[5], kTransparentIndex);
    for (int i = 6; i < 256; ++i)
        EXPECT_EQ(map[i], 223) << i;
}

TEST_F(PaletteTest, ConversionMapCountsColoursFromBitsWhenNoCountIsGiven) {
    std::vector<uint8_t> sixteen(16 * 4, 255);
    // With the fourth byte back at 0 each entry is plain white. A count of 0 with 4 bits means 16
    // entries, so slot 15 is white and slot 16 is already past the table.
    for (int i = 0; i < 16; ++i)
        sixteen[i * 4 + 3] = 0;
    ConversionMap map;
    ASSERT_TRUE(build_conversion_map(sixteen, 0, 4, map));
    EXPECT_EQ(map[15], 212);
    EXPECT_EQ(map[16], 223);
}

TEST_F(PaletteTest, ConversionMapRefusesTooManyOrMissingEntries) {
    ConversionMap map;
    // A marker value: after three refusals slot 0 must still hold it.
    map.fill(7);
    const std::vector<uint8_t> many(257 * 4, 0);
    EXPECT_FALSE(build_conversion_map(many, 257, 8, map));
    // A count of 0 with 16 bits would stand for 65536 colours, far more than the map's 256 slots.
    EXPECT_FALSE(build_conversion_map(many, 0, 16, map));
    // A file that states more colours than it holds.
    EXPECT_FALSE(build_conversion_map(std::span(many).first(8), 3, 8, map));
    EXPECT_EQ(map[0], 7);
}

}  // namespace
}  // namespace kv
