#include "graphics/palette.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <iterator>

#include "graphics/colour_lookup.h"
#include "graphics/conversion_map.h"
#include "graphics/table_packing.h"
#include "process/exit.h"
#include "process/resources.h"

namespace kv {

namespace {

constexpr std::array<PaletteEntry, kUsedPaletteSize> make_entries() {
    std::array<PaletteEntry, kUsedPaletteSize> e{};
    for (int i = 0; i < kUsedPaletteSize; ++i)
        e[i] = {kPalette[i].blue, kPalette[i].green, kPalette[i].red, 0};
    return e;
}
constexpr std::array<PaletteEntry, kUsedPaletteSize> kEntries = make_entries();

// The tables live for the whole run; static storage is enough for them.
// The lookup table is unpacked from the resource on first use: a program that
// converts no colour never pays for it (its pages are not even touched).
alignas(64) uint8_t lookup[kColourLookupSize];
bool lookup_ready = false;
DisplayHeader header;
std::array<SystemPaletteEntry, kUsedPaletteSize> system_entries;
std::array<uint32_t, kPaletteSize> colour_numbers;
std::array<uint8_t, kPaletteSize> shadows;

void build_display_header() {
    header = DisplayHeader{};
    for (int i = 0; i < kPaletteSize; ++i)
        header.colours[i] = {kPalette[i].blue, kPalette[i].green, kPalette[i].red, 0};
}

void build_system_palette() {
    for (int i = 0; i < kUsedPaletteSize; ++i)
        system_entries[i] = {kPalette[i].red, kPalette[i].green, kPalette[i].blue, 0};
}

void build_colour_number_table() {
    colour_numbers.fill(0);
    for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i)
        colour_numbers[i] = colour_number(kPalette[i].blue, kPalette[i].green, kPalette[i].red);
}

enum class TableLoad { kLoaded, kMissing, kDamaged };

TableLoad load_lookup_table() {
    const auto packed = find_resource(kColourTableResourceType, kColourTableResourceNumber);
    if (!packed) return TableLoad::kMissing;
    const UnpackResult r = unpack_table(*packed, lookup);
    // A table with holes would turn colours into transparent pixels; only a
    // complete one will do.
    return r.written == kColourLookupSize ? TableLoad::kLoaded : TableLoad::kDamaged;
}

// Ends the run: the colour table resource is missing or damaged.
[[noreturn]] void end_with_table(const char* what) {
    exit_with_message(kExitImageMissing, std::string("kovra: the colour table resource (") +
                                             kColourTableResourceType + " " +
                                             std::to_string(kColourTableResourceNumber) + ") is " +
                                             what);
}

// First use: the table from the resource; a damaged one ends the program as
// a missing one does at start-up. Tools and tests that run without start-up
// and without the resource get the table computed by its rule.
[[gnu::noinline]] void unpack_lookup() {
    switch (load_lookup_table()) {
        case TableLoad::kLoaded:
            lookup_ready = true;
            return;
        case TableLoad::kMissing:
            compute_colour_lookup_table(lookup);
            lookup_ready = true;
            return;
        case TableLoad::kDamaged:
            end_with_table("damaged");
    }
}

uint8_t* ready_lookup() {
    if (!lookup_ready) [[unlikely]]
        unpack_lookup();
    return lookup;
}

}  // namespace

const std::array<PaletteEntry, kUsedPaletteSize>& palette_entries() {
    return kEntries;
}

uint32_t colour_number_of_index(uint8_t index) {
    return colour_numbers[index];
}

uint8_t index_of_colour_number(double number) {
    const double rounded = std::nearbyint(number);  // the run rounds to nearest, ties to even
    const uint32_t n = rounded >= -2147483648.0 && rounded < 2147483648.0
                           ? static_cast<uint32_t>(static_cast<int64_t>(rounded))
                           : 0;  // also not-a-number
    return nearest_index(static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n));
}

std::span<uint8_t, kColourLookupSize> colour_lookup_table() {
    return std::span<uint8_t, kColourLookupSize>(ready_lookup(), kColourLookupSize);
}

uint8_t nearest_index(uint8_t blue, uint8_t green, uint8_t red) {
    return ready_lookup()[colour_lookup_position(blue, green, red)];
}

DisplayHeader& display_header() {
    return header;
}
const std::array<SystemPaletteEntry, kUsedPaletteSize>& system_palette() {
    return system_entries;
}
const std::array<uint32_t, kPaletteSize>& colour_number_table() {
    return colour_numbers;
}
const std::array<uint8_t, kPaletteSize>& shadow_table() {
    return shadows;
}

void build_palette_tables() {
    build_display_header();
    // The resource must be there; it is unpacked (and checked) on first use.
    if (!find_resource(kColourTableResourceType, kColourTableResourceNumber))
        end_with_table("missing");
    lookup_ready = false;
    reset_shared_conversion_map();
    build_system_palette();
    build_colour_number_table();
}

void build_shadow_table() {
    for (int i = 0; i < kPaletteSize; ++i) {
        uint8_t darker = kBlackIndex;
        if (i >= kFirstColourIndex && i < kFirstGreyIndex && !is_darkest_of_group(i))
            darker = static_cast<uint8_t>(i + 1);
        else if (i >= kFirstGreyIndex && i + 2 <= kBlackIndex)
            darker = static_cast<uint8_t>(i + 2);
        shadows[i] = darker;
    }
}

void ensure_palette_tables() {
    static bool built = false;
    if (built) return;
    built = true;
    build_display_header();
    if (load_lookup_table() != TableLoad::kLoaded) compute_colour_lookup_table(lookup);
    lookup_ready = true;
    reset_shared_conversion_map();
    build_system_palette();
    build_colour_number_table();
    build_shadow_table();
}

}  // namespace kv
