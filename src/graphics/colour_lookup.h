#pragma once
// How the colour lookup table's values are made (at build time, and by tools
// and tests that run without the packed table).
#include <cstdint>
#include <span>

#include "graphics/palette.h"

namespace kv {

// Each cell holds the program colour (2 ... 223) with the least sum of
// absolute channel differences from the cell's centre (each 6-bit channel
// times 4, plus 2), the lower index on a tie; the cell of every program
// colour holds that colour.
void compute_colour_lookup_table(std::span<uint8_t, kColourLookupSize> table);

}  // namespace kv
