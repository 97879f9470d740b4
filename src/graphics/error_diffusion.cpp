/*
 * Turns true-colour or working-form pixels into palette indexes and passes each pixel's colour
 * error on to its neighbours. The whole-image functions create an ErrorDiffusion and give it the
 * rows; each pixel then either goes through diffuse or, if transparent or shadow, gets a fixed
 * index and a zero error. A single row of errors is shared by all rows and overwritten as they
 * pass, so rows must come in order and a new image needs a new object. Without diffusion,
 * working_to_indexes looks up each pixel on its own.
 */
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
    // The sum is computed as int and cannot wrap at 255. Transparency 100 with shadow 40 gives 140
    // and counts as see-through, while 100 with 20 stays a colour.
    return p.transparency > 128 || p.transparency + p.shadow > 128;
}

// Meant for pixels that is_see_through accepted; a plain colour would come out as shadow here.
uint8_t see_through_index(const WorkingPixel& p) {
    return p.transparency > 128 ? kTransparentIndex : kShadowIndex;
}

}  // namespace

// A negative width becomes 0, so the row loops do nothing.
ErrorDiffusion::ErrorDiffusion(int width) : width_(std::max(width, 0)) {
    // Three channels per column plus one extra column on each side: width 10 needs 36 values.
    const std::size_t n = (static_cast<std::size_t>(width_) + 2) * 3;
    errors_ = static_cast<int32_t*>(memory::allocate(n * sizeof(int32_t)));
    // The first row has no row above, so its errors must start at zero. The two outer columns are
    // not written afterwards and stay zero.
    std::memset(errors_, 0, n * sizeof(int32_t));
}

ErrorDiffusion::~ErrorDiffusion() {
    memory::free(errors_);
}

namespace {

// One pixel's diffusion step with the lookup table at hand: the column's
// errors `e` (the row above's until written, the left neighbour's at e - 3).
inline uint8_t diffuse(int32_t* e, const uint8_t* lookup, int blue, int green, int red) {
    auto corrected = [e](int c, int source) {
        // At this moment e[c - 3] already belongs to this row, while e[c] and e[c + 3] still hold
        // the row above.
        const int32_t spread = e[c - 3] + e[c] + e[c + 3];
        // An error is chosen minus source, so it is subtracted: neighbours that came out too
        // bright darken this pixel. With source 100 and errors adding up to 16, v is 100 - 10 =
        // 90. The product comes before the division, which cuts toward zero.
        const int v = source - spread * 5 / 8;
        // The table position is built from bytes, so a value such as -7 or 260 must be limited
        // before the casts.
        return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    const int b = corrected(0, blue), g = corrected(1, green), r = corrected(2, red);
    const uint8_t index = lookup[colour_lookup_position(
        static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r))];
    const Rgb& chosen = kPalette[index];
    // Written only after all three channels were corrected, since this replaces the error from
    // above. The error is measured from the uncorrected source colour, so the correction itself is
    // not carried on.
    e[0] = chosen.blue - blue;
    e[1] = chosen.green - green;
    e[2] = chosen.red - red;
    return index;
}

}  // namespace

uint8_t ErrorDiffusion::colour(int x, int blue, int green, int red) {
    return diffuse(errors_ + (x + 1) * 3, colour_lookup_table().data(), blue, green, red);
}

// Clearing the error removes what the row above left in this column; otherwise the next pixel and
// the row below would be corrected by it.
uint8_t ErrorDiffusion::keep(int x, uint8_t index) {
    int32_t* e = errors_ + (x + 1) * 3;
    e[0] = e[1] = e[2] = 0;
    return index;
}

void ErrorDiffusion::convert_row(const uint8_t* pixels, TrueColourLayout layout, uint8_t* indexes) {
    const uint8_t* lookup = colour_lookup_table().data();
    // Skips the zero column on the left, so e is column 0.
    int32_t* e = errors_ + 3;
    if (layout == TrueColourLayout::kBgr555) {
        for (int x = 0; x < width_; ++x, e += 3) {
            // Puts the two bytes together low byte first, whatever the byte order or alignment of
            // the machine. 0x7FFF yields 31 in each channel, which widens to 31 * 8 + 7 = 255.
            const int v = pixels[2 * x] | pixels[2 * x + 1] << 8;
            indexes[x] = diffuse(e, lookup, widen_5_bits(v & 31), widen_5_bits(v >> 5 & 31),
                                 widen_5_bits(v >> 10 & 31));
        }
        return;
    }
    const int step = bytes_per_pixel(layout);
    const bool bgr = layout == TrueColourLayout::kBgr24 || layout == TrueColourLayout::kBgrx32;
    const uint8_t* p = pixels;
    for (int x = 0; x < width_; ++x, e += 3, p += step) {
        const int blue = bgr ? p[0] : p[2], green = p[1], red = bgr ? p[2] : p[0];
        // The marker colours are compared with the source pixel before any correction, so spread
        // errors can neither create nor hide one.
        if (is_transparent(blue, green, red) || is_shadow(blue, green, red)) {
            indexes[x] = is_transparent(blue, green, red) ? kTransparentIndex : kShadowIndex;
            e[0] = e[1] = e[2] = 0;
        } else {
            indexes[x] = diffuse(e, lookup, blue, green, red);
        }
    }
}

void ErrorDiffusion::convert_rows(const uint8_t* pixels, std::ptrdiff_t stride, int rows,
                                  TrueColourLayout layout, uint8_t* indexes) {
    // 16-bit pixels need the unpacking in convert_row, as the loop below reads one byte per
    // channel. Narrow images also go row by row.
    if (layout == TrueColourLayout::kBgr555 || width_ < 8) {
        for (int y = 0; y < rows; ++y)
            convert_row(pixels + y * stride, layout, indexes + std::ptrdiff_t{y} * width_);
        return;
    }
    // Four rows at once, each two columns behind the one before: a pixel
    // needs its left neighbour and the errors above and above-right, which
    // the rows ahead have written by then and not yet overwritten. The four
    // chains of dependent steps run side by side; the result is that of
    // converting the rows one after another.
    const uint8_t* lookup = colour_lookup_table().data();
    const int step = bytes_per_pixel(layout);
    const bool bgr = layout == TrueColourLayout::kBgr24 || layout == TrueColourLayout::kBgrx32;
    constexpr int kRows = 4, kLag = 2;
    int y = 0;
    for (; y + kRows <= rows; y += kRows) {
        // The fourth row starts 6 steps late, so it needs 6 steps more to finish: width 32 takes
        // 38 steps.
        const int span = width_ + kLag * (kRows - 1);
        for (int t = 0; t < span; ++t) {
            // At step 10 the four rows stand at columns 10, 8, 6 and 4. The leading row has to go
            // first, in ascending k.
            for (int k = 0; k < kRows; ++k) {
                const int x = t - kLag * k;
                // At the start the later rows have not entered the image yet, and at the end the
                // earlier ones have already left it.
                if (x < 0 || x >= width_) continue;
                const uint8_t* p = pixels + (y + k) * stride + std::ptrdiff_t{x} * step;
                int32_t* e = errors_ + (x + 1) * 3;
                uint8_t& out = indexes[std::ptrdiff_t{y + k} * width_ + x];
                const int blue = bgr ? p[0] : p[2], green = p[1], red = bgr ? p[2] : p[0];
                if (is_transparent(blue, green, red) || is_shadow(blue, green, red)) {
                    out = is_transparent(blue, green, red) ? kTransparentIndex : kShadowIndex;
                    e[0] = e[1] = e[2] = 0;
                } else {
                    out = diffuse(e, lookup, blue, green, red);
                }
            }
        }
    }
    // The up to three rows left over continue from the errors of the last block's fourth row: 10
    // rows make two blocks and two single rows.
    for (; y < rows; ++y)
        convert_row(pixels + y * stride, layout, indexes + std::ptrdiff_t{y} * width_);
}

void ErrorDiffusion::convert_working_row(const WorkingPixel* pixels, uint8_t* indexes) {
    for (int x = 0; x < width_; ++x) {
        const WorkingPixel& p = pixels[x];
        indexes[x] =
            is_see_through(p) ? keep(x, see_through_index(p)) : colour(x, p.blue, p.green, p.red);
    }
}

void ErrorDiffusion::convert_working_rows(const WorkingPixel* pixels, int rows, uint8_t* indexes) {
    // As convert_rows: four rows side by side, each two columns behind.
    const uint8_t* lookup = colour_lookup_table().data();
    constexpr int kRows = 4, kLag = 2;
    int y = 0;
    // A width below 8 fails the condition at once, and the loop at the end then converts every
    // row.
    for (; width_ >= 8 && y + kRows <= rows; y += kRows) {
        const int span = width_ + kLag * (kRows - 1);
        for (int t = 0; t < span; ++t) {
            for (int k = 0; k < kRows; ++k) {
                const int x = t - kLag * k;
                if (x < 0 || x >= width_) continue;
                // Pixels and indexes share this position, as working rows are packed with no gap
                // between them.
                const std::ptrdiff_t at = std::ptrdiff_t{y + k} * width_ + x;
                const WorkingPixel& p = pixels[at];
                int32_t* e = errors_ + (x + 1) * 3;
                if (is_see_through(p)) {
                    indexes[at] = see_through_index(p);
                    e[0] = e[1] = e[2] = 0;
                } else {
                    indexes[at] = diffuse(e, lookup, p.blue, p.green, p.red);
                }
            }
        }
    }
    for (; y < rows; ++y) {
        const std::ptrdiff_t row = std::ptrdiff_t{y} * width_;
        convert_working_row(pixels + row, indexes + row);
    }
}

void true_colour_to_indexes(const uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                            TrueColourLayout layout, uint8_t* indexes) {
    if (width <= 0 || height <= 0) return;
    ErrorDiffusion diffusion(width);
    diffusion.convert_rows(pixels, stride, height, layout, indexes);
}

WorkingPixel working_pixel_of(uint8_t index) {
    // 255 is above the limit of 128 in is_see_through, so an index of 0 or 1 survives the way to
    // the working form and back.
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
    // The parameter hides the function diffuse within this body.
    if (diffuse) {
        ErrorDiffusion diffusion(width);
        diffusion.convert_working_rows(pixels, height, indexes);
        return;
    }
    // Both factors are widened before multiplying, so a large image does not overflow int. No
    // pixel depends on another here, so the image is treated as one run.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const WorkingPixel& p = pixels[i];
        indexes[i] =
            is_see_through(p) ? see_through_index(p) : nearest_index(p.blue, p.green, p.red);
    }
}

}  // namespace kv
