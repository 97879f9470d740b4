#pragma once
// Operations that make a new background from others: mirrors, masks,
// brightness, resizing and rotation, and backgrounds made from a tile or a
// map. Sizes here are in pixels; the language's elements convert tile units.
// Every result has sides of 1 ... 32768 pixels.
#include <cstdint>

#include "graphics/media.h"

namespace kv {

// Mirrored left to right / top to bottom (in place, after make unique).
void flip_horizontal(Background& b);
void flip_vertical(Background& b);

// Every pixel of `b` made transparent where `shape`, laid at the same
// bottom-left corner, is transparent or does not reach; drawing kind reset.
void mask_background(Background& b, const Background& shape);

// Colours multiplied by |factor| (at most 1000); 1 changes nothing. With
// `dither` the exact colours are error-diffused, otherwise every index goes
// through one table of nearest colours.
void brighten_background(Background& b, double factor, bool dither);

// A side of a resize that counts as not given (its magnitude is above 32768).
constexpr bool resize_side_given(double pixels) {
    return pixels >= -kMaxBackgroundSide && pixels <= kMaxBackgroundSide;
}
// Resized to width x height pixels (rounded already); a side that is not
// given keeps the proportions, a negative side also mirrors, a zero side
// gives the empty background. Smoothing uses the cubic filter, then converts
// back with or without error diffusion.
Background resize_background(const Background& b, double width, double height, bool smooth,
                             bool dither);

// Rotated counter-clockwise by `angle` radians (y up). Quarter turns move
// pixels exactly; other angles sample the source, with `smooth` at double
// size and then shrunk by the filter.
Background rotate_background(const Background& b, double angle, bool smooth, bool dither);

// The tile as a 32 x 32 background.
Background background_from_picture(const Picture& p);
// The map's tiles laid out, cell (0, 0) at the bottom left (at most 32768
// pixels each way: cells beyond are left out).
Background background_from_map(const Map& m);

// Nearest-neighbour scaling to width x height (each 1 ... 32768).
Background scale_nearest(const Background& b, int32_t width, int32_t height);

}  // namespace kv
