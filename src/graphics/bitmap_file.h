#pragma once
// Bitmap files: reading every uncompressed depth (1, 4, 8, 16, 24 and 32 bits
// per pixel) and the run-length forms of 4 and 8 bits into a background, and
// writing a background as an 8-bit run-length bitmap in the system palette.
#include <cstdint>
#include <span>
#include <string>

#include "graphics/media.h"
#include "platform/result.h"

namespace kv {

inline constexpr uint32_t kBitmapFileHeaderSize = 14;
inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
// Where the pixels of a written bitmap start: the headers and 224 colours.
inline constexpr uint32_t kWrittenBitmapDataOffset = 950;

// The largest background the readers make, in pixels; fuzzing lowers it.
int64_t picture_pixel_limit();
void set_picture_pixel_limit(int64_t pixels);

// A decoded true-colour or palette image before conversion: rows padded to
// 4 bytes, bottom row first.
struct BitmapPixels {
    int32_t width = 0, height = 0;
    int bits_per_pixel = 0;
    uint32_t stated_colours = 0;       // 0: 2 to the power of the depth
    std::span<const uint8_t> colours;  // the colour entries (blue, green, red, 0)
    std::span<const uint8_t> rows;     // height rows of row_bytes(width, depth)
};
constexpr int64_t bitmap_row_bytes(int64_t width, int bits_per_pixel) {
    return (width * bits_per_pixel + 31) / 32 * 4;
}

// Converts to palette indexes: 1 and 4 bits through the conversion map,
// 8 bits and more with error diffusion, the transparent and shadow colours
// kept. Rows beyond `rows` read as 0.
Background convert_bitmap_pixels(const BitmapPixels& image);

// A whole bitmap file in memory (from its "BM"); a failure when it is damaged,
// of a form that is not read (another header size, a negative height, other
// compressions), or larger than the pixel limit. `file_size`, when larger
// than the bytes given, is the size of the file they begin: the bytes
// beyond them read as 0.
Result<Background> decode_bitmap_file(std::span<const uint8_t> file, size_t file_size = 0);

// Expands run-length data (8 bits, or 4 bits when `nibbles`) into `rows`
// (height plain rows, zero-filled by the caller). Returns the bytes used.
size_t expand_run_lengths(std::span<const uint8_t> data, bool nibbles, int64_t row_bytes,
                          std::span<uint8_t> rows);

// The bitmap file of a background: 8 bits per pixel, run-length compressed,
// the 224 colours of the system palette.
std::string encode_bitmap_file(const Background& b);

}  // namespace kv
