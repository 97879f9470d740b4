#pragma once
// The map from an image file's own colour entries (icons, 1- to 8-bit bitmap
// files, sprite files) to palette indexes.
#include <array>
#include <cstdint>
#include <span>

namespace kv {

using ConversionMap = std::array<uint8_t, 256>;

// `entries` holds the file's colour entries, four bytes each (blue, green,
// red, reserved). Their number is `stated_count`, or 2 to the power of
// `bits_per_pixel` when that is 0. An entry equal, in all four bytes, to
// palette entry 0 maps to 0 (transparent), to entry 1 maps to 1 (shadow); any
// other to the nearest index of its colour. Entries beyond the image's colours
// map to 223 (black). Returns false, leaving `map` alone, for more than 256
// entries, or when `entries` is shorter than they need (a damaged file).
bool build_conversion_map(std::span<const uint8_t> entries, uint32_t stated_count,
                          int bits_per_pixel, ConversionMap& map);

// The map the image loaders share; start-up sets every entry to 223.
ConversionMap& shared_conversion_map();
void reset_shared_conversion_map();

}  // namespace kv
