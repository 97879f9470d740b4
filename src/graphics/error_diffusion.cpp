#include "graphics/error_diffusion.h"

#include <algorithm>
#include <cstring>

#include "process/memory.h"

namespace kv {

namespace {

bool is_transparent(int blue, int green, int red) {
    return blue == kTransparentColour.blue && green == kTransparentColour.green &&
           red == kTransparentColour.red;
}

bool is_shadow(int blue, int green, int red) {
    return blue == kShadowColour.blue && green == kShadowColour.green && red == kShadowColour.red;
}

bool is_see_through(const WorkingPixel& p) {
    return p.transparency > 128 || p.transparency + p.shadow > 128;
}

uint8_t see_through_index(const WorkingPixel& p) {
    return p.transparency > 128 ? kTransparentIndex : kShadowIndex;
}

}  // namespace

ErrorDiffusion::ErrorDiffusion(int width) : width_(std::max(width, 0)) {
    const std::size_t n = (static_cast<std::size_t>(width_) + 2) * 3;
    errors_ = static_cast<int32_t*>(memory::allocate(n * sizeof(int32_t)));
    std::memset(errors_, 0, n * sizeof(int32_t));
}

ErrorDiffusion::~ErrorDiffusion() {
    memory::free(errors_);
}

uint8_t ErrorDiffusion::colour(int x, int blue, int green, int red) {
    int32_t* e = errors_ + (x + 1) * 3;  // this column: the row above's error, until written
    const int source[3] = {blue, green, red};
    int corrected[3];
    for (int c = 0; c < 3; ++c) {
        const int32_t spread = e[c - 3] + e[c] + e[c + 3];
        corrected[c] = std::clamp(source[c] - spread * 5 / 8, 0, 255);
    }
    const uint8_t index =
        nearest_index(static_cast<uint8_t>(corrected[0]), static_cast<uint8_t>(corrected[1]),
                      static_cast<uint8_t>(corrected[2]));
    const Rgb& chosen = kPalette[index];
    e[0] = chosen.blue - source[0];
    e[1] = chosen.green - source[1];
    e[2] = chosen.red - source[2];
    return index;
}

uint8_t ErrorDiffusion::keep(int x, uint8_t index) {
    int32_t* e = errors_ + (x + 1) * 3;
    e[0] = e[1] = e[2] = 0;
    return index;
}

void ErrorDiffusion::convert_row(const uint8_t* pixels, TrueColourLayout layout, uint8_t* indexes) {
    const int step = bytes_per_pixel(layout);
    for (int x = 0; x < width_; ++x) {
        const uint8_t* p = pixels + static_cast<std::ptrdiff_t>(x) * step;
        int blue, green, red;
        switch (layout) {
            case TrueColourLayout::kBgr555: {
                const int v = p[0] | p[1] << 8;
                indexes[x] = colour(x, widen_5_bits(v & 31), widen_5_bits(v >> 5 & 31),
                                    widen_5_bits(v >> 10 & 31));
                continue;
            }
            case TrueColourLayout::kBgr24:
            case TrueColourLayout::kBgrx32:
                blue = p[0], green = p[1], red = p[2];
                break;
            default:
                red = p[0], green = p[1], blue = p[2];
                break;
        }
        if (is_transparent(blue, green, red))
            indexes[x] = keep(x, kTransparentIndex);
        else if (is_shadow(blue, green, red))
            indexes[x] = keep(x, kShadowIndex);
        else
            indexes[x] = colour(x, blue, green, red);
    }
}

void ErrorDiffusion::convert_working_row(const WorkingPixel* pixels, uint8_t* indexes) {
    for (int x = 0; x < width_; ++x) {
        const WorkingPixel& p = pixels[x];
        indexes[x] =
            is_see_through(p) ? keep(x, see_through_index(p)) : colour(x, p.blue, p.green, p.red);
    }
}

void true_colour_to_indexes(const uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                            TrueColourLayout layout, uint8_t* indexes) {
    if (width <= 0 || height <= 0) return;
    ErrorDiffusion diffusion(width);
    for (int y = 0; y < height; ++y)
        diffusion.convert_row(pixels + y * stride, layout, indexes + std::ptrdiff_t{y} * width);
}

WorkingPixel working_pixel_of(uint8_t index) {
    if (index == kTransparentIndex) return {0, 0, 0, 255, 0};
    if (index == kShadowIndex) return {0, 0, 0, 0, 255};
    const Rgb& c = kPalette[index];
    return {c.blue, c.green, c.red, 0, 0};
}

void indexes_to_working(const uint8_t* indexes, std::size_t count, WorkingPixel* out) {
    for (std::size_t i = 0; i < count; ++i)
        out[i] = working_pixel_of(indexes[i]);
}

void working_to_indexes(const WorkingPixel* pixels, int width, int height, bool diffuse,
                        uint8_t* indexes) {
    if (width <= 0 || height <= 0) return;
    if (diffuse) {
        ErrorDiffusion diffusion(width);
        for (int y = 0; y < height; ++y) {
            const std::ptrdiff_t row = std::ptrdiff_t{y} * width;
            diffusion.convert_working_row(pixels + row, indexes + row);
        }
        return;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const WorkingPixel& p = pixels[i];
        indexes[i] =
            is_see_through(p) ? see_through_index(p) : nearest_index(p.blue, p.green, p.red);
    }
}

}  // namespace kv
