/*
 * Makes new backgrounds from others by moving, recolouring or resampling palette indexes stored
 * bottom row first. The in-place operations get a private decoded buffer from data_of and set the
 * state back to kStateDecoded, while the others fill a picture from new_background. Work on real
 * colours goes from working_of through scaling or smoothing to background_of, which turns colours
 * back into indexes. resize_background and rotate_background combine these pieces with
 * scale_nearest and filter_resize, and check the pixel budget before the large working buffers are
 * made.
 */
#include "graphics/background_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "graphics/error_diffusion.h"
#include "graphics/palette.h"
#include "graphics/picture_filter.h"
#include "graphics/pixel_budget.h"

namespace kv {

namespace {

// Decoding comes before make_unique, so that a copy made for a shared picture starts from decoded
// pixels. The pointer belongs to the data b holds now; assigning another picture to b ends its
// use.
uint8_t* data_of(Background& b) {
    ensure_decoded(b.get());
    return b.make_unique()->data;
}

// The budget is checked before the vector is allocated, since a working pixel takes more room than
// the one-byte index it stands for.
WorkingPicture working_of(const Background& b) {
    require_pixel_budget(b->width, b->height, "a picture to smooth or dither");
    const std::span<uint8_t> px = pixels(b);
    WorkingPicture w{b->width, b->height, std::vector<WorkingPixel>(px.size())};
    indexes_to_working(px.data(), px.size(), w.pixels.data());
    return w;
}

// The way back from working_of: each colour becomes a palette index again, with the error spread
// to neighbours when dither is set.
Background background_of(const WorkingPicture& w, bool dither) {
    Background out = new_background(w.width, w.height);
    working_to_indexes(w.pixels.data(), w.width, w.height, dither, out->data);
    return out;
}

// Limits a computed side before the cast. A picture 100 wide and 1 high, resized to a height of
// 32768, would ask for 3276800 columns and gets 32768.
int32_t clamp_side(double v) {
    return static_cast<int32_t>(
        std::clamp(v, -double(kMaxBackgroundSide), double(kMaxBackgroundSide)));
}

}  // namespace

// Reverses each row by itself, so the row order stays. The state is set again at the end because
// the pixels are no longer those it described.
void flip_horizontal(Background& b) {
    uint8_t* p = data_of(b);
    const int32_t w = b->width, h = b->height;
    for (int32_t y = 0; y < h; ++y)
        std::reverse(p + size_t(y) * w, p + size_t(y + 1) * w);
    b->state = kStateDecoded;
}

// Swaps rows from both ends towards the middle through one spare row. With 5 rows, 0 and 4 change
// places, then 1 and 3, and row 2 stays; a single row is left alone.
void flip_vertical(Background& b) {
    uint8_t* p = data_of(b);
    const size_t w = b->width;
    std::vector<uint8_t> row(w);
    for (size_t lo = 0, hi = b->height - 1u; lo < hi; ++lo, --hi) {
        std::memcpy(row.data(), p + lo * w, w);
        std::memcpy(p + lo * w, p + hi * w, w);
        std::memcpy(p + hi * w, row.data(), w);
    }
    b->state = kStateDecoded;
}

// Index 0 is the transparent one. Both pictures are stored bottom row first, so equal x and y
// already mean the same bottom-left corner. Columns and rows beyond the shape are tested before s
// is indexed, which keeps the read inside its pixels.
void mask_background(Background& b, const Background& shape) {
    const std::span<uint8_t> s = pixels(shape);
    const int32_t sw = shape->width, sh = shape->height;
    uint8_t* p = data_of(b);
    const int32_t w = b->width, h = b->height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (x >= sw || y >= sh || s[size_t(y) * sw + x] == 0) p[size_t(y) * w + x] = 0;
    b->state = kStateDecoded;
}

void brighten_background(Background& b, double factor, bool dither) {
    // The sign is dropped, so -2 brightens just as 2 does.
    factor = std::min(std::fabs(factor), 1000.0);
    // Leaves before the data is made unique or the state changed, so a factor of 1 or -1 costs
    // nothing.
    if (factor == 1) return;
    if (dither) {
        WorkingPicture w = working_of(b);
        // Scales the exact colours and stops at 255: with a factor of 1.5, 100 becomes 150 and 200
        // becomes 255 instead of wrapping round.
        for (WorkingPixel& p : w.pixels) {
            p.blue = static_cast<uint8_t>(std::min(255.0, std::nearbyint(factor * p.blue)));
            p.green = static_cast<uint8_t>(std::min(255.0, std::nearbyint(factor * p.green)));
            p.red = static_cast<uint8_t>(std::min(255.0, std::nearbyint(factor * p.red)));
        }
        b = background_of(w, true);
        return;
    }
    // Without dithering the result depends on the index alone, so the nearest colour is searched
    // once per palette entry and not once per pixel. Indexes 0 and 1 map to themselves, which
    // keeps transparent pixels transparent.
    std::array<uint8_t, 256> table;
    table[0] = 0;
    table[1] = 1;
    auto scaled = [factor](uint8_t c) {
        const double v = std::nearbyint(c * factor);
        return static_cast<uint8_t>(v >= 256 ? 255 : v);
    };
    for (int i = kFirstColourIndex; i <= kLastColourIndex; ++i) {
        const Rgb& c = kPalette[i];
        table[i] = nearest_index(scaled(c.blue), scaled(c.green), scaled(c.red));
    }
    // Indexes behind the last colour have no colour to scale and become black.
    for (int i = kLastColourIndex + 1; i < 256; ++i)
        table[i] = kBlackIndex;
    uint8_t* p = data_of(b);
    const size_t n = static_cast<size_t>(b->pixel_count());
    for (size_t i = 0; i < n; ++i)
        p[i] = table[p[i]];
    b->state = kStateDecoded;
}

// Each target pixel takes the source pixel at the proportional position, rounded down. Indexes are
// copied as they are, so no new colours arise.
Background scale_nearest(const Background& b, int32_t width, int32_t height) {
    const std::span<uint8_t> src = pixels(b);
    const int64_t w = b->width, h = b->height;
    Background out = new_background(width, height);
    // The sides are read back from the new picture, so that the loops match the buffer that was
    // really made.
    width = out->width, height = out->height;
    std::vector<int32_t> column(static_cast<size_t>(width));
    // The column positions are the same for each row and are computed once. Going from 3 to 6
    // columns gives 0, 0, 1, 1, 2, 2; going from 4 to 2 gives 0, 2.
    for (int64_t i = 0; i < width; ++i)
        column[i] = static_cast<int32_t>(std::min(i * w / width, w - 1));
    uint8_t* dst = out->data;
    for (int64_t j = 0; j < height; ++j) {
        const uint8_t* row = src.data() + std::min(j * h / height, h - 1) * w;
        for (int32_t i = 0; i < width; ++i)
            *dst++ = row[column[i]];
    }
    return out;
}

// Settles both target sides first, then mirrors and scales a working handle. The source is never
// changed, because the flips make their data unique.
Background resize_background(const Background& b, double a, double c, bool smooth, bool dither) {
    const bool a_given = resize_side_given(a), c_given = resize_side_given(c);
    if (!a_given && !c_given) return b;
    ensure_decoded(b.get());
    const double w = b->width, h = b->height;
    int32_t width = a_given ? static_cast<int32_t>(a) : 0;
    int32_t height = c_given ? static_cast<int32_t>(c) : 0;
    // A missing side follows the picture's proportions; the given side's
    // sign mirrors only its own direction.
    if (!a_given) width = clamp_side(std::nearbyint(std::abs(height) / h * w));
    // The magnitude is used, so the computed side is positive: a 200 x 100 picture with width -50
    // gets height 25 and is mirrored left to right only.
    if (!c_given) height = clamp_side(std::nearbyint(std::abs(width) / w * h));
    // A computed side can round to 0 as well: 1000 x 2 resized to width 100 gives a height of 0.2,
    // hence the empty background.
    if (width == 0 || height == 0 || b.is_empty_value()) return Background();

    const int32_t new_w = std::abs(width), new_h = std::abs(height);
    Background work = b;
    // The mirror works on the smaller picture: before growing, after shrinking.
    const bool mirror_h = width < 0, mirror_v = height < 0;
    // These tests and the ones after scaling are opposites, so a wanted mirror happens exactly
    // once per direction.
    if (mirror_h && new_w > w) flip_horizontal(work);
    if (mirror_v && new_h > h) flip_vertical(work);
    // With an unchanged size, scaling and smoothing are skipped and the indexes stay exact.
    if (new_w != w || new_h != h) {
        if (smooth) {
            // The source, the picture between the passes and the result are
            // all in the working form: each within the budget, checked first.
            // (filter_resize takes the columns first when the height shrinks).
            const int64_t old_w = b->width, old_h = b->height;
            require_pixel_budget(old_w, old_h, "a picture to smooth");
            if (new_h < old_h)
                require_pixel_budget(old_w, new_h, "a picture between the smoothing passes");
            else
                require_pixel_budget(new_w, old_h, "a picture between the smoothing passes");
            require_pixel_budget(new_w, new_h, "a smoothed picture");
            work = background_of(filter_resize(working_of(work), new_w, new_h), dither);
        } else {
            work = scale_nearest(work, new_w, new_h);
        }
    }
    if (mirror_h && new_w <= w) flip_horizontal(work);
    if (mirror_v && new_h <= h) flip_vertical(work);
    return work;
}

// Brings the angle into one turn, moves pixels exactly for multiples of a quarter turn, and
// otherwise looks up, for each target pixel, the source pixel that lands there. Going from target
// to source leaves no holes.
Background rotate_background(const Background& b, double a, bool smooth, bool dither) {
    constexpr double pi = std::numbers::pi;
    constexpr double near = 0.0001;
    // An angle that is no number turns nothing. A hugely negative one is
    // first brought near 0 by the remainder (adding 256 pi at a time would
    // take ages, or never change it); others take the steps as they are.
    if (!std::isfinite(a)) return b;
    // Each step of 256 pi is 128 whole turns, so the direction stays the same while the angle
    // becomes positive.
    if (a < -1e9) a = std::fmod(a, 2 * pi);
    while (a < 0)
        a += 256 * pi;
    a = std::fmod(a, 2 * pi);
    // Both ends of the turn are tested: an angle of -0.00001 ends up just below 2 pi, not near 0.
    if (std::fabs(a) < near || std::fabs(a - 2 * pi) < near) return b;

    const std::span<uint8_t> src = pixels(b);
    const int32_t w = b->width, h = b->height;
    if (std::fabs(a - pi / 2) < near || std::fabs(a - 3 * pi / 2) < near) {
        // Source pixel (x, y) goes to row x, column h - 1 - y on a quarter turn, and to row w - 1
        // - x, column y on three quarters. In a 3 x 2 picture the bottom-left pixel thus lands at
        // the bottom right or at the top left.
        const bool quarter = std::fabs(a - pi / 2) < near;
        Background out = new_background(h, w);
        uint8_t* dst = out->data;
        for (int32_t r = 0; r < w; ++r)      // target row r ...
            for (int32_t j = 0; j < h; ++j)  // ... column j
                *dst++ =
                    quarter ? src[size_t(h - 1 - j) * w + r] : src[size_t(j) * w + (w - 1 - r)];
        return out;
    }
    // Reversing the whole buffer reverses rows and columns together, which is half a turn: in a 3
    // x 2 picture pixel 0 becomes pixel 5.
    if (std::fabs(a - pi) < near) {
        Background out = b;
        uint8_t* p = data_of(out);
        std::reverse(p, p + out->pixel_count());
        out->state = kStateDecoded;
        return out;
    }

    // Smoothing doubles the picture first (each side at most the largest).
    const int32_t sw = smooth ? std::min(2 * w, kMaxBackgroundSide) : w;
    const int32_t sh = smooth ? std::min(2 * h, kMaxBackgroundSide) : h;
    // The source's diagonal has length d and this angle. The box round the turned picture is sw
    // |cos a| + sh |sin a| wide and sw |sin a| + sh |cos a| high; the switch writes these sums
    // with d and picks the signs that keep them positive in each quarter.
    const double angle = std::atan2(double(sh), double(sw));
    const double d = std::sqrt(double(sw) * sw + double(sh) * sh);
    const int q = static_cast<int>(std::floor(a / (pi / 2)));
    double nw, nh;
    switch (q) {
        case 0:
            nw = d * std::cos(a - angle) + 0.4, nh = d * std::sin(a + angle) + 0.4;
            break;
        case 1:
            nw = 0.4 - d * std::cos(a + angle), nh = d * std::sin(a - angle) + 0.4;
            break;
        case 2:
            nw = 0.4 - d * std::cos(a - angle), nh = 0.4 - d * std::sin(a + angle);
            break;
        default:
            nw = d * std::cos(a + angle) + 0.4, nh = 0.4 - d * std::sin(a - angle);
            break;
    }
    const auto side = [](double v) {
        return static_cast<int32_t>(std::clamp(std::nearbyint(v), 1.0, double(kMaxBackgroundSide)));
    };
    // The added 0.4 lets a small overhang count as a pixel: 4 x 3 turned by pi / 6 needs 4.96 x
    // 4.60, which becomes 5.36 x 5.00 and rounds to 5 x 5.
    const int32_t W = side(nw), H = side(nh);
    // The rotated picture is smoothed in the working form: within the budget,
    // checked before the doubling.
    if (smooth) require_pixel_budget(W, H, "a picture to smooth while rotating");
    Background source = smooth ? scale_nearest(b, sw, sh) : b;
    const std::span<uint8_t> s = pixels(source);
    Background out = new_background(W, H);
    uint8_t* dst = out->data;
    // The centre is half the side, rounded down: 2 for a side of 4 and also for 5. The target
    // offsets below use the same rule, so centre falls on centre.
    const int32_t cx = sw - (sw + 1) / 2, cy = sh - (sh + 1) / 2;
    for (int32_t i = 0; i < H; ++i) {
        const double dy = i - H / 2;
        for (int32_t j = 0; j < W; ++j) {
            const double dx = j - W / 2;
            const double rho = std::sqrt(dx * dx + dy * dy);
            // Subtracting a turns the target point back into the source. Points outside the source
            // become 0, the transparent index, which fills the corners.
            const double theta = std::atan2(dy, dx) - a;
            const double x = std::nearbyint(rho * std::cos(theta)) + cx;
            const double y = std::nearbyint(rho * std::sin(theta)) + cy;
            *dst++ = x >= 0 && x < sw && y >= 0 && y < sh ? s[size_t(y) * sw + size_t(x)] : 0;
        }
    }
    if (!smooth) return out;
    // Halves the doubled picture again; rounding up keeps a side of 1 from becoming 0.
    return background_of(filter_resize(working_of(out), (W + 1) / 2, (H + 1) / 2), dither);
}

Background background_from_picture(const Picture& p) {
    Background out = new_background(kTileSize, kTileSize);
    std::memcpy(out->data, pixels(p).data(), kTilePixels);
    return out;
}

// Lays the tiles row by row into one picture, at most 32768 / 32 = 1024 cells each way.
Background background_from_map(const Map& m) {
    const int32_t cols = std::min(m->width, kMaxBackgroundSide / kTileSize);
    const int32_t rows = std::min(m->height, kMaxBackgroundSide / kTileSize);
    const int32_t w = cols * kTileSize;
    Background out = new_background(w, rows * kTileSize);
    for (int32_t cy = 0; cy < rows; ++cy)
        for (int32_t cx = 0; cx < cols; ++cx) {
            // The cell index uses the map's full width, not cols; otherwise a map wider than 1024
            // cells would take its later rows from the wrong cells.
            const uint8_t* tile = pixels(m->cells[size_t(cy) * m->width + cx].picture).data();
            for (int32_t y = 0; y < kTileSize; ++y)
                std::memcpy(out->data + size_t(cy * kTileSize + y) * w + cx * kTileSize,
                            tile + y * kTileSize, kTileSize);
        }
    return out;
}

}  // namespace kv
