#pragma once
// The most pixels one picture in the making may have: the graphic area (the
// main map's tiles times 32 x 32) and the working pictures of smoothing and
// dithering, which take several bytes a pixel. 2^26 pixels (8192 x 8192, or
// 256 x 256 tiles) is twice the largest displays made, and keeps the area's
// buffers near 200 MB; work beyond it would take gigabytes, so it is the
// exhausted-memory case (exit 253), decided before anything is allocated.
#include <cstdint>

namespace kv {

constexpr int64_t kMostPicturePixels = int64_t{1} << 26;
// No side of the graphic area beyond this (1024 tiles), as for backgrounds.
constexpr int64_t kMostAreaSide = 32768;

// Whether width x height pixels (any non-negative sides) stay within the budget.
constexpr bool within_pixel_budget(int64_t width, int64_t height) {
    return width <= kMostPicturePixels && height <= kMostPicturePixels &&
           width * height <= kMostPicturePixels;
}

// Ends the run as memory exhausted, after one line on stderr that says what
// was too large, unless width x height pixels stay within the budget.
void require_pixel_budget(int64_t width, int64_t height, const char* what);

}  // namespace kv
