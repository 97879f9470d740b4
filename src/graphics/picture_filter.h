#pragma once
// Smooth resampling of pictures in the working form (five bytes per pixel):
// the Mitchell-Netravali cubic (B = C = 1/3), widened when shrinking, with a
// correction that restores the strength of colours mixed with transparent
// pixels. Each pass builds its list of source positions and weights once.
#include <cstdint>
#include <vector>

#include "graphics/error_diffusion.h"

namespace kv {

// The filter's weights for resampling a line of n pixels to m pixels: for
// each target position, the first source position and the weights of the
// consecutive positions from there.
struct FilterTaps {
    std::vector<int32_t> first;   // m entries
    std::vector<int32_t> offset;  // m + 1 entries into `weights`
    std::vector<double> weights;
};
FilterTaps filter_taps(int32_t n, int32_t m);

// The cubic itself, for |t| < 2 (0 beyond).
double mitchell_netravali(double t);

// A picture in the working form, rows bottom first.
struct WorkingPicture {
    int32_t width = 0, height = 0;
    std::vector<WorkingPixel> pixels;
};

// Resamples each row to `width` pixels, or each column to `height` pixels.
WorkingPicture filter_rows(const WorkingPicture& in, int32_t width);
WorkingPicture filter_columns(const WorkingPicture& in, int32_t height);

// Both directions in the order that keeps the intermediate picture small:
// columns first when the height shrinks, rows first otherwise.
WorkingPicture filter_resize(const WorkingPicture& in, int32_t width, int32_t height);

}  // namespace kv
