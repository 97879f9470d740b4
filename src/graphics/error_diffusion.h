#pragma once
// Turning true-colour pixels into palette indexes, with the error of each
// pixel spread to its neighbours so that a colour between palette colours
// comes out as a mixture of them; and the working form of pixels that image
// filters mix.
#include <cstddef>
#include <cstdint>

#include "graphics/palette.h"

namespace kv {

// How the pixels of a true-colour row lie in memory.
enum class TrueColourLayout {
    kBgr24,   // blue, green, red (bitmap files)
    kBgrx32,  // blue, green, red, unused
    kRgb24,   // red, green, blue
    kRgbx32,  // red, green, blue, unused (e.g. alpha, which is not looked at)
    kBgr555,  // 16-bit little-endian: blue bits 0-4, green 5-9, red 10-14
};

constexpr int bytes_per_pixel(TrueColourLayout layout) {
    switch (layout) {
        case TrueColourLayout::kBgr24:
        case TrueColourLayout::kRgb24:
            return 3;
        case TrueColourLayout::kBgrx32:
        case TrueColourLayout::kRgbx32:
            return 4;
        case TrueColourLayout::kBgr555:
            return 2;
    }
    return 0;
}

// A 5-bit channel of a 16-bit pixel widened to 8 bits.
constexpr int widen_5_bits(int c) {
    return c * 8 + c / 4;
}

// The working form: five bytes per pixel.
struct WorkingPixel {
    uint8_t blue = 0, green = 0, red = 0, transparency = 0, shadow = 0;
    friend constexpr bool operator==(const WorkingPixel&, const WorkingPixel&) = default;
};
static_assert(sizeof(WorkingPixel) == 5);

// Converts an image row by row, in the order the rows are given. It keeps one
// error (blue, green, red) per column: the error of a pixel is its chosen
// palette colour minus its own colour, and each pixel's colour is corrected by
// 5/8 of the sum of the errors to its left, above and above-right before its
// nearest index is taken. Needs the colour lookup table.
class ErrorDiffusion {
  public:
    explicit ErrorDiffusion(int width);
    ~ErrorDiffusion();
    ErrorDiffusion(const ErrorDiffusion&) = delete;
    ErrorDiffusion& operator=(const ErrorDiffusion&) = delete;

    int width() const { return width_; }

    // One row of `width` pixels. In 24- and 32-bit rows the colours 140, 34,
    // 149 and 111, 30, 97 (blue, green, red) give transparent (0) and shadow
    // (1); 16-bit rows have neither.
    void convert_row(const uint8_t* pixels, TrueColourLayout layout, uint8_t* indexes);

    // `rows` rows, `stride` bytes apart, into rows of `width` indexes: the same
    // as converting them one after another.
    void convert_rows(const uint8_t* pixels, std::ptrdiff_t stride, int rows,
                      TrueColourLayout layout, uint8_t* indexes);

    // One row of the working form (see working_to_indexes).
    void convert_working_row(const WorkingPixel* pixels, uint8_t* indexes);
    // `rows` rows of `width` pixels: the same as converting them one by one.
    void convert_working_rows(const WorkingPixel* pixels, int rows, uint8_t* indexes);

    // One pixel at column x, 0 <= x < width (the pixels of a row go left to
    // right): the corrected colour's nearest index; or, for a transparent or
    // shadow pixel, keep() its index with no error.
    uint8_t colour(int x, int blue, int green, int red);
    uint8_t keep(int x, uint8_t index);

  private:
    int width_;
    // Column c's error is at (c + 1) * 3: a zero column on each side.
    int32_t* errors_;
};

// A whole image of `width` x `height` pixels, rows `stride` bytes apart; the
// indexes are written `width` bytes per row, in the same row order.
void true_colour_to_indexes(const uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                            TrueColourLayout layout, uint8_t* indexes);

// Working form of `count` indexes: 0 is transparency 255, 1 is shadow 255,
// any other index its palette colour.
void indexes_to_working(const uint8_t* indexes, std::size_t count, WorkingPixel* out);
WorkingPixel working_pixel_of(uint8_t index);

// Back to indexes: transparency above 128 gives 0; else transparency plus
// shadow above 128 gives 1; else the colour, error-diffused (rows of `width`
// pixels, first row first) or by its nearest index alone.
void working_to_indexes(const WorkingPixel* pixels, int width, int height, bool diffuse,
                        uint8_t* indexes);

}  // namespace kv
