#pragma once
// How a tile or a background picture is drawn, and drawing it.
//
// A record's state word caches its drawing kind once it has been drawn:
// opaque (no pixel is 0 or 1: rows are copied whole), masked (has transparent
// or shadow pixels: 0 is skipped, 1 darkens what lies below through the
// shadow table), transparent (nothing to draw). Operations that may change
// which pixel values a record holds put the state back to "decoded".
#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/media.h"

namespace kv {

// The kind of a block of pixels: kStateMasked when any pixel is 1, or when
// pixels 0 and non-0 both occur; else kStateOpaque (none is 0) or
// kStateTransparent (all are 0).
PixelState classify_pixels(std::span<const uint8_t> pixels);

// The record's kind, decoding and classifying it first when needed.
PixelState drawing_kind(PictureRecord* r);
PixelState drawing_kind(BackgroundRecord* r);

// A block of pixels to draw: `width` x `height`, rows `stride` bytes apart
// (both buffers store the bottom row first).
struct PixelBlock {
    const uint8_t* pixels;
    std::ptrdiff_t stride;
};

// Draws a block into `target` (rows `target_stride` apart) by kind: opaque
// copies rows, masked skips 0 and shadows below 1, transparent draws nothing.
void draw_block(uint8_t* target, std::ptrdiff_t target_stride, PixelBlock source, int32_t width,
                int32_t height, PixelState kind);
// The same for one 32 x 32 tile (rows of 32 bytes), and its opaque form for
// a block of the background layer.
void draw_tile(uint8_t* target, std::ptrdiff_t target_stride, const uint8_t* tile, PixelState kind);
void copy_tile_block(uint8_t* target, const uint8_t* source, std::ptrdiff_t stride);

}  // namespace kv
