#pragma once
// Pictures in palette pixels, as image files bring them in and the codec
// stores them: one palette index per pixel, bottom row first.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/palette.h"
#include "platform/result.h"

namespace kv {

struct IndexedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height, bottom row first
};

// A true colour of a file to a palette index: transparent pixels (alpha below
// one half) and the transparent colour give 0, the shadow colour 1, every
// other colour the nearest program colour.
uint8_t import_colour_index(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255);

// Whether a file's palette starts with the system's program colours, so its
// indexes can be kept as they are.
bool is_system_palette(std::span<const Rgb> colours);

// Reads a PNG or BMP file (by its signature). Indexed files whose palette is
// the system's keep their indexes; any other colour goes through the colour
// lookup table (import_colour_index).
Result<IndexedImage> import_picture(std::string_view bytes);

// Compressed form of the pixels in the image codec, and back.
std::string encode_pixels(const IndexedImage& image);
bool decode_pixels(std::span<const uint8_t> data, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& pixels);

}  // namespace kv
