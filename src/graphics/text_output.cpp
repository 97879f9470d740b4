/*
 * Draws text into a canvas through a mask. The height in tiles becomes a pixel height, which goes
 * into the choice of font and sets the line spacing; the placement then gives the first line's
 * corner and the step down to the next. The lines, centred if asked, go to the renderer in one
 * call, and wherever the mask it fills is set the canvas takes the colour.
 */
#include "graphics/text_output.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/wide_text.h"

namespace kv {

namespace {

// Drops the sign and cuts the fraction: -0.7 tiles is 22.4, so 22 pixels. The upper bound also
// makes infinity convertible.
int32_t line_height_of(double tiles) {
    const double px = std::trunc(std::fabs(tiles) * 32);
    if (!(px >= 1)) return kDefaultFontHeight;  // 0, and not a number
    return static_cast<int32_t>(std::min(px, 32768.0));
}

// Lines separated by CR LF.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // A closing CR LF opens no further line, while an empty text still yields one empty line.
    if (start < text.size() || lines.empty()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

TextPlacement place_text(const TextOutput& t, int32_t hgt, int32_t area_height) {
    TextPlacement p;
    const auto up = static_cast<int64_t>(hgt * std::cos(t.angle));
    const auto left = static_cast<int64_t>(hgt * std::sin(t.angle));
    int64_t top = int64_t{area_height} - t.y - up;
    p.step = hgt;
    // Small text keeps the spacing of the system's small fonts.
    if (hgt == 16 && t.angle == 0 && !t.italic && !t.underline && !t.strikeout && !t.serif &&
        std::fabs(t.width) == 1) {
        // Each shift of the top is 16 minus the step (1 and 15, 6 and 10, 3 and 13), so the first
        // line's lower edge stays where it was. Bold proportional text keeps 16.
        if (t.fixed && t.bold)
            p.step = 15, top += 1;
        else if (t.fixed)
            p.step = 10, top += 6;
        else if (!t.bold)
            p.step = 13, top += 3;
    }
    auto cut = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, -1 << 30, 1 << 30));
    };
    p.first_top = cut(top);
    p.first_left = cut(t.x - left);
    return p;
}

void draw_text(const Canvas& c, FontCache& fonts, const TextOutput& t, uint8_t colour) {
    const int32_t hgt = line_height_of(t.height);
    FontChoice choice;
    choice.bold = t.bold, choice.italic = t.italic, choice.underline = t.underline;
    choice.strikeout = t.strikeout, choice.serif = t.serif, choice.fixed = t.fixed;
    choice.height = hgt;
    // Not a number counts as 0, the face's own width (so the font's cache
    // entry is found again).
    choice.width_factor = t.width == t.width ? std::fabs(t.width) : 0;
    choice.angle = std::isfinite(t.angle) ? t.angle : 0;
    const FontCache::Use use = fonts.acquire(choice);
    TextOutput placed = t;
    // Placement must use the cleaned angle too: the cosine of an infinite angle is not a number
    // and has no integer value.
    placed.angle = choice.angle;
    const TextPlacement p = place_text(placed, hgt, c.height);

    std::vector<MaskLine> lines;
    int64_t top = p.first_top;
    for (std::string_view line : lines_of(t.text)) {
        MaskLine m{utf16_of_text(line), p.first_left, static_cast<int32_t>(top)};
        if (t.centring_width > 0) {
            const int32_t shift = (t.centring_width - use.font->line_width(m.text)) / 2;
            if (shift > 0) m.x += shift;
        }
        if (top > -32768 && top < c.height + 32768) lines.push_back(std::move(m));
        top += p.step;
    }
    std::vector<uint8_t> mask;
    fonts.renderer().draw(*use.font, lines, c.width, c.height, mask);
    // The font is used up to the draw call, so its entry is released only after it.
    fonts.release(use.entry);
    for (int32_t row = 0; row < c.height; ++row) {
        const uint8_t* ink = mask.data() + size_t(row) * size_t(c.width);
        // Mask rows run from the top and canvas rows the other way, so mask row 0 goes to row
        // height - 1.
        uint8_t* layer = c.row(c.height - 1 - row);
        for (int32_t x = 0; x < c.width; ++x)
            if (ink[x]) layer[x] = colour;
    }
    c.mark_pixels(0, 0, c.width - 1, c.height - 1);
}

}  // namespace kv
