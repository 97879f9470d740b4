/*
 * Builds a 256-entry table from an image file's colour entries to palette indexes, and holds one
 * such table for callers to share. The input is checked in full before the first write, so a
 * refused call cannot leave a half-made map.
 */
#include "graphics/conversion_map.h"

#include "graphics/palette.h"

namespace kv {

namespace {

ConversionMap shared_map;

bool equals_entry(const uint8_t* e, const PaletteEntry& p) {
    return e[0] == p.blue && e[1] == p.green && e[2] == p.red && e[3] == p.zero;
}

}  // namespace

bool build_conversion_map(std::span<const uint8_t> entries, uint32_t stated_count,
                          int bits_per_pixel, ConversionMap& map) {
    uint64_t count = stated_count;
    if (count == 0) {
        if (bits_per_pixel < 0 || bits_per_pixel > 8) return false;
        // With no stated count, 4 bits per pixel gives 16 entries, so 64 bytes are needed.
        count = uint64_t{1} << bits_per_pixel;
    }
    if (count > map.size() || entries.size() < count * 4) return false;
    const PaletteEntry& transparent = palette_entries()[kTransparentIndex];
    const PaletteEntry& shadow = palette_entries()[kShadowIndex];
    // Covers the entries from count on, which the loop does not reach.
    map.fill(kBlackIndex);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* e = entries.data() + i * 4;
        if (equals_entry(e, transparent))
            map[i] = kTransparentIndex;
        else if (equals_entry(e, shadow))
            map[i] = kShadowIndex;
        else
            map[i] = nearest_index(e[0], e[1], e[2]);
    }
    return true;
}

ConversionMap& shared_conversion_map() {
    return shared_map;
}

void reset_shared_conversion_map() {
    shared_map.fill(kBlackIndex);
}

}  // namespace kv
