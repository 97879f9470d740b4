#pragma once
// The background layer of the graphic area as the painting operations see
// it: the display lends its layer and its tile marking here whenever the
// area is made or changes size (graphic_area.cpp). Until then the area is
// empty and painting does nothing.
#include "graphics/drawing.h"
#include "graphics/media.h"

namespace kv {

// The layer; while its pixels are not made yet the maker (when there is
// one) makes them first, setting the area again.
const Canvas& paint_area();
void set_paint_area(const Canvas& area);
void set_paint_area_maker(void (*make)());

// The centring width of graphic text in pixels (0: none).
int32_t text_centring_width();
void set_text_centring_width(int32_t pixels);

// A copy of a block of the layer (pixels from the bottom left); parts outside
// the area are black. Sides above 99999 mean the whole area's; a side of 0
// or less gives the empty background.
Background copy_from_area(const Canvas& area, int64_t x, int64_t y, int64_t w, int64_t h);
// Paints the block (bx, by, bw, bh) of the picture with its lower-left
// corner at (x, y): opaque pictures row by row, others skipping transparent
// pixels and darkening the layer under shadow pixels.
void paint_to_area(const Canvas& area, const Background& b, int64_t x, int64_t y, int64_t bx,
                   int64_t by, int64_t bw, int64_t bh);

}  // namespace kv
