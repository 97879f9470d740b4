#pragma once
// Text drawn into a one-bit mask: the host concern that graphic text output
// (and the fonts of window elements) rests on. The same renderer serves every
// backend, so text in a headless screenshot is the desktop's text, pixel for
// pixel: no antialiasing, so each pixel is either ink or not.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A font as the runtime asks for it.
struct FontRequest {
    std::string face;      // family name, resolved through the system's font configuration
    int32_t height = 16;   // cell height in pixels (ascent + descent)
    int32_t width = 0;     // average character width in pixels; 0: the face's own
    int32_t weight = 400;  // 400 normal, 700 bold
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int32_t escapement = 0;  // tenths of a degree, counter-clockwise, 0 ... 3599

    friend bool operator==(const FontRequest&, const FontRequest&) = default;
};

// A font made by a renderer.
class RenderFont {
  public:
    virtual ~RenderFont() = default;
    // The advance of one line of text in pixels, before any rotation.
    virtual int32_t line_width(std::u16string_view text) = 0;
};

// One line of text whose cell has its top-left corner at (x, y), in pixels
// from the top-left of the mask; the font's escapement turns the line about
// that corner.
struct MaskLine {
    std::u16string text;
    int32_t x = 0, y = 0;
};

class TextRenderer {
  public:
    virtual ~TextRenderer() = default;
    // Never null: a face the system lacks gives its nearest match.
    virtual std::unique_ptr<RenderFont> open_font(const FontRequest& request) = 0;
    // Draws the lines into a mask of width x height pixels, one byte per
    // pixel, top row first: 1 where ink falls, 0 elsewhere.
    virtual void draw(RenderFont& font, std::span<const MaskLine> lines, int32_t width,
                      int32_t height, std::vector<uint8_t>& mask) = 0;
    // The names of the font families the system has, in order.
    virtual std::vector<std::string> families() = 0;
};

// The renderer of fontconfig, Pango and Cairo; one per process.
TextRenderer& system_text_renderer();

}  // namespace kv
