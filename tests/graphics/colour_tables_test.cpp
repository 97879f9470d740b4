// The colour lookup table: the rule that makes it, the packed resource the
// build made from it, and start-up's loading of that resource.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/colour_lookup.h"
#include "graphics/colour_table_resource.h"
#include "graphics/palette.h"
#include "graphics/table_packing.h"
#include "process/resources.h"

namespace kv {
namespace {

// Checks the colour lookup table from its rule to its use at start-up. The table computed here,
// once for the whole run, is the yardstick: it is first compared with a plain search of the
// palette, then the unpacked resource and the table loaded at start-up must equal it byte for
// byte. Start-up takes its table from a registered resource, so those tests register or forget one
// before they build. Failures that end the program run in a child process of the death tests.
const std::vector<uint8_t>& computed_table() {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(kColourLookupSize);
        compute_colour_lookup_table(std::span<uint8_t, kColourLookupSize>(t));
        return t;
    }();
    return table;
}

TEST(ColourLookupTable, HoldsTheNearestProgramColourOfEachCell) {
    const auto& table = computed_table();
    for (std::size_t cell = 0; cell < table.size(); ++cell)
        ASSERT_TRUE(table[cell] >= kFirstColourIndex && table[cell] <= kLastColourIndex) << cell;
    // Each program colour must come back as itself, which also means that no two of them may share
    // a cell.
    for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i) {
        const Rgb& p = kPalette[i];
        EXPECT_EQ(table[colour_lookup_position(p.blue, p.green, p.red)], i) << i;
    }
    // Away from the palette's own cells, the least sum of channel differences
    // from the cell's centre.
    for (std::size_t cell = 0; cell < table.size(); cell += 613) {
        // Red changes fastest, then green, then blue, and a cell covers four levels of each. Cell
        // 613 has red 613 % 64 = 37, green 9 and blue 0, so its centre is 150, 38, 2.
        const int centre[3] = {int(cell % 64) * 4 + 2, int(cell / 64 % 64) * 4 + 2,
                               int(cell / 4096) * 4 + 2};
        auto distance = [&](int index) {
            const Rgb& p = kPalette[index];
            return std::abs(p.red - centre[0]) + std::abs(p.green - centre[1]) +
                   std::abs(p.blue - centre[2]);
        };
        int best = kFirstColourIndex;
        for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i)
            if (distance(i) < distance(best)) best = i;
        // Distances are compared, not indexes, because two colours may be equally near.
        EXPECT_EQ(distance(table[cell]), distance(best)) << cell;
    }
}

TEST(ColourLookupTable, ResourceIsSmallAndUnpacksToTheTable) {
    const auto packed = built_colour_table();
    EXPECT_LT(packed.size(), 64u * 1024);
    ASSERT_GE(packed.size(), kPackedTableHeaderSize);
    EXPECT_TRUE(
        std::equal(packed.begin(), packed.begin() + kPackedTableHeaderSize, kPackedTableHeader));
    std::vector<uint8_t> table(kColourLookupSize);
    const UnpackResult r = unpack_table(packed, table);
    // Running out of room is the good ending here: the data fills the table exactly to its size.
    EXPECT_EQ(r.end, UnpackEnd::kOutputFull);
    EXPECT_EQ(r.written, kColourLookupSize);
    EXPECT_TRUE(table == computed_table());
}

class StartUpTables : public ::testing::Test {
  protected:
    void TearDown() override {
        // Registrations outlive a test, so each is removed here before the next test starts.
        forget_resource(kColourTableResourceType, kColourTableResourceNumber);
    }
    void carry(std::span<const uint8_t> bytes) {
        ASSERT_TRUE(register_resource(kColourTableResourceType, kColourTableResourceNumber, bytes));
    }
};

TEST_F(StartUpTables, MissingResourceEndsWith251) {
    // Makes the test independent of what ran before it in the same process.
    forget_resource(kColourTableResourceType, kColourTableResourceNumber);
    EXPECT_EXIT(build_palette_tables(), ::testing::ExitedWithCode(251),
                "colour table resource \\(LOADER 54\\) is missing");
}

// The table is unpacked on first use, and a damaged one ends the program there.
TEST_F(StartUpTables, DamagedResourceEndsWith251OnFirstUse) {
    const auto packed = built_colour_table();
    const std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    carry(cut);
    // The pattern wants "started" ahead of the damage message, which proves that building the
    // tables returned and that the lookup was what failed.
    EXPECT_EXIT(
        {
            build_palette_tables();
            std::fprintf(stderr, "started\n");
            nearest_index(10, 20, 30);
        },
        ::testing::ExitedWithCode(251), "started\n.*is damaged");
    // The header alone, with no packed data after it.
    std::vector<uint8_t> header_only(kPackedTableHeader, kPackedTableHeader + 6);
    carry(header_only);
    EXPECT_EXIT(
        {
            build_palette_tables();
            colour_lookup_table();
        },
        ::testing::ExitedWithCode(251), "is damaged");
}

TEST_F(StartUpTables, BuildsEveryTableFromTheResource) {
    // Has to come before the build, which ends the program when the resource is missing.
    ASSERT_TRUE(register_colour_table_resource());
    build_palette_tables();
    build_shadow_table();
    const auto table = colour_lookup_table();
    EXPECT_TRUE(std::equal(table.begin(), table.end(), computed_table().begin()));
    EXPECT_EQ(nearest_index(0, 0, 0), kBlackIndex);
    EXPECT_EQ(nearest_index(255, 255, 255), kWhiteIndex);
    EXPECT_EQ(colour_number_of_index(212), 0xFFFFFFu);
    EXPECT_EQ(display_header().colours[0], (PaletteEntry{140, 34, 149, 0}));
    // Index 2 is pure red, so swapped red and blue channels would give 0 here.
    EXPECT_EQ(system_palette()[2].red, 255);
    EXPECT_EQ(shadow_of(212), 214);
}

}  // namespace
}  // namespace kv
