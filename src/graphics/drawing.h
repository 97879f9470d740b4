#pragma once
// The pen operations that paint into the background layer of the graphic
// area: dots, thick lines, rectangle frames, filled rectangles, flood fill,
// circles, triangles and shaded spheres, and the colour functions.
//
// Coordinates are pixels, y counted upward from the bottom row. Every
// operation writes bytes straight into the layer, skips what lies outside it
// and marks the tiles it touched once (per row segment for the fill).
#include <cstdint>

namespace kv {

// A layer to paint on: width x height pixels, bottom row first, and the
// marking of changed pixels (a rectangle, corners included, which the
// marker clips to the area).
struct Canvas {
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    void (*mark)(void* context, int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    void* context = nullptr;

    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void mark_pixels(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
    uint8_t* row(int32_t y) const { return pixels + int64_t{y} * width; }
};

inline constexpr int32_t kLargestPenWidth = 20000;

// A dot of width w with its centre pixel at (x, y): the fixed shapes of widths
// 1 to 9, then a disc.
void draw_dot(const Canvas& c, int64_t x, int64_t y, int32_t width, uint8_t colour);
// A bundle of parallel one-pixel strands with a dot at each end.
void draw_line(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t width,
               uint8_t colour);
// Bands of `width` along each edge and a dot at each corner.
void draw_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t width,
              uint8_t colour);
// Columns x1 ... x2 - 1 of rows y1 ... y2 - 1, the corners put in order and
// cut to the area first.
void fill_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour);
// The region of the start pixel's colour connected to it (left, right, up,
// down) gets the colour; a region of any size, with a stack of its own.
void flood_fill(const Canvas& c, int64_t x, int64_t y, uint8_t colour);
// Rings of radius r pixels outward, 0.7 pixels apart, for a pen of `pen`
// pixels.
void draw_circle(const Canvas& c, int64_t x, int64_t y, double radius_tiles, double pen,
                 uint8_t colour);
void fill_triangle(const Canvas& c, int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t xc,
                   int64_t yc, uint8_t colour);
// A ball of `diameter` pixels shaded from `colour` through the darker shades
// of its group to black, lit from the upper left.
void draw_sphere(const Canvas& c, int64_t x, int64_t y, int64_t diameter, uint8_t colour);

// The colour number of a colour at a brightness level between 0 and 1.
uint32_t colour_at_brightness(double colour_number, double brightness);
// red + 256 green + 65536 blue of channels between 0 and 1.
uint32_t colour_of_channels(double red, double green, double blue);

}  // namespace kv
