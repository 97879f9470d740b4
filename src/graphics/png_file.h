#pragma once
// PNG files: read into palette pixels, and written from 8-bit palette pixels,
// either an imported picture (bottom row first, index 0 transparent, so the
// indexes read back exactly) or a frame of the display (top row first,
// opaque) for a screenshot.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "graphics/indexed_image.h"
#include "graphics/palette.h"
#include "platform/result.h"

namespace kv {

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Reads a PNG file of any colour type and depth (see import_picture).
Result<IndexedImage> import_png(std::string_view bytes);

// Rows of palette indexes to write.
struct PaletteFrameView {
    uint32_t width = 0, height = 0;
    std::span<const uint8_t> pixels;  // `height` rows of `stride` bytes
    size_t stride = 0;                // 0: `width`
    bool bottom_row_first = false;
};

struct PngPaletteOptions {
    std::span<const Rgb> colours{kPalette};  // at most 256 entries
    bool transparent_first = false;          // index 0 shows as transparent
    bool true_colour = false;                // each index written as its colour: an RGB file
};

// An 8-bit indexed PNG of the frame (or an RGB one); fails on an empty frame, pixels shorter
// than the rows, or more than 256 colours.
Result<std::string> write_palette_png(const PaletteFrameView& frame,
                                      const PngPaletteOptions& options = {});

// An imported picture as an indexed PNG with the system palette and index 0
// transparent: import_png gives back exactly its indexes.
Result<std::string> indexed_png_bytes(const IndexedImage& image);

}  // namespace kv
