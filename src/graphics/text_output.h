#pragma once
// Graphic text: lines of a text drawn in one colour into the background
// layer, in a font of the font cache, through a one-bit mask of the area.
#include <cstdint>
#include <string_view>

#include "graphics/drawing.h"
#include "library/font_cache.h"

namespace kv {

struct TextOutput {
    std::string_view text;  // bytes of the current code page; lines end with CR LF
    int64_t x = 0, y = 0;   // pixels: the lower-left corner of the first line
    double height = 0;      // tiles (0: 16 pixels)
    double width = 0;       // width factor
    double angle = 0;       // radians, counter-clockwise
    bool bold = false, italic = false, underline = false, strikeout = false;
    bool serif = false, fixed = false;
    int32_t centring_width = 0;  // pixels; above 0 centres each line in it
};

// Where each line's cell starts, from the top-left of the area: what
// draw_text asks the renderer to draw.
struct TextPlacement {
    int32_t first_top = 0;  // the first line's top edge, rows from the top
    int32_t first_left = 0;
    int32_t step = 0;  // rows between lines
};
TextPlacement place_text(const TextOutput& t, int32_t line_height, int32_t area_height);

// Draws the text; the whole area is marked.
void draw_text(const Canvas& c, FontCache& fonts, const TextOutput& t, uint8_t colour);

}  // namespace kv
