/*
 * Paints shapes into a byte-per-pixel layer and reports the changed rectangle to its owner. The
 * shapes are broken down into horizontal runs and single pixels, which span and set cut to the
 * area; flood fill and spheres cut their own bounds and write rows directly. Coordinates stay
 * 64-bit until they are known to lie inside, so shapes may start or end far away. Lines and boxes
 * reuse the dot shapes for their ends and corners, without marking a second time. No state is kept
 * between calls except in the layer itself. The two colour functions at the end touch no layer and
 * only compute colour numbers.
 */
#include "graphics/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/palette.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

void Canvas::mark_pixels(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    // A canvas without a marker is allowed: painting works and nothing is reported.
    if (!mark) return;
    // Far outside the area counts as just outside it.
    auto cut = [](int64_t v, int32_t size) {
        // Clamping comes before the narrowing to 32 bits, so a distant coordinate cannot wrap
        // round into the area. With size 100, 5000000000 becomes 100 and -7 becomes -1.
        return static_cast<int32_t>(std::clamp<int64_t>(v, -1, int64_t{size}));
    };
    // Expects ordered corners; a rectangle wholly outside is dropped here, since clamping alone
    // would still pass it on as a strip beside the area.
    if (x2 < 0 || y2 < 0 || x1 >= width || y1 >= height) return;
    mark(context, cut(x1, width), cut(y1, height), cut(x2, width), cut(y2, height));
}

namespace {

// Sets pixels x1 ... x2 of row y, cut to the area.
void span(const Canvas& c, int64_t y, int64_t x1, int64_t x2, uint8_t colour) {
    if (y < 0 || y >= c.height) return;
    x1 = std::max<int64_t>(x1, 0);
    // Both ends are inclusive, hence width - 1 here and the + 1 in the byte count. A run wholly
    // outside ends up with x1 > x2 and must return before the count is converted to an unsigned
    // size.
    x2 = std::min<int64_t>(x2, c.width - 1);
    if (x1 > x2) return;
    std::memset(c.row(static_cast<int32_t>(y)) + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

void set(const Canvas& c, int64_t x, int64_t y, uint8_t colour) {
    if (c.inside(x, y)) c.row(static_cast<int32_t>(y))[x] = colour;
}

// Rows of the small dots: dy from, dy to, dx from, dx to.
struct DotRows {
    int8_t rows[5][4];
    // Number of entries of `rows` in use; the rest are zero and would otherwise paint the centre
    // pixel.
    int count;
};
// Indexed by width, so entry 0 is an empty shape. Even widths reach one pixel further right and
// up: width 4 covers -1 ... 2 both ways, in rows of 2, 4, 4 and 2 pixels.
constexpr DotRows kDots[10] = {
    {{}, 0},
    {{{0, 0, 0, 0}}, 1},
    {{{0, 1, 0, 1}}, 1},
    {{{-1, 1, -1, 1}}, 1},
    {{{-1, -1, 0, 1}, {0, 1, -1, 2}, {2, 2, 0, 1}}, 3},
    {{{-2, -2, -1, 1}, {-1, 1, -2, 2}, {2, 2, -1, 1}}, 3},
    {{{-2, -2, -1, 2}, {-1, 2, -2, 3}, {3, 3, -1, 2}}, 3},
    {{{-3, -3, -1, 1}, {-2, -2, -2, 2}, {-1, 1, -3, 3}, {2, 2, -2, 2}, {3, 3, -1, 1}}, 5},
    {{{-3, -3, -1, 2}, {-2, -2, -2, 3}, {-1, 2, -3, 4}, {3, 3, -2, 3}, {4, 4, -1, 2}}, 5},
    {{{-4, -4, -2, 2}, {-3, -3, -3, 3}, {-2, 2, -4, 4}, {3, 3, -3, 3}, {4, 4, -2, 2}}, 5},
};

// The largest d >= 0 with d * d <= n.
int64_t isqrt(int64_t n) {
    if (n < 0) return -1;
    // The floating-point root can be off by one after conversion, so the two loops move it to the
    // exact integer answer.
    auto d = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (d * d > n)
        --d;
    while ((d + 1) * (d + 1) <= n)
        ++d;
    return d;
}

// The dot's pixels without marking.
void dot_pixels(const Canvas& c, int64_t x, int64_t y, int32_t w, uint8_t colour) {
    if (w <= 0) return;
    // Callers may pass any width; the limit also keeps the squares below small.
    w = std::min(w, kLargestPenWidth);
    if (w <= 9) {
        const DotRows& d = kDots[w];
        for (int r = 0; r < d.count; ++r)
            for (int dy = d.rows[r][0]; dy <= d.rows[r][1]; ++dy)
                span(c, y + dy, x + d.rows[r][2], x + d.rows[r][3], colour);
        return;
    }
    // The minus applies before the division, which truncates towards zero: width 10 gives -4 ...
    // 5, the same lean to the right and up as the fixed shapes.
    const int64_t lo = -(w - 1) / 2, hi = w / 2;
    // Only rows inside the area are visited, so a large dot mostly off the layer costs little.
    const int64_t first = std::max(lo, -y), last = std::min(hi, int64_t{c.height} - 1 - y);
    for (int64_t dy = first; dy <= last; ++dy) {
        // (2dx)^2 <= w^2 - (2dy)^2
        const int64_t reach = isqrt((int64_t{w} * w - 4 * dy * dy) / 4);
        if (reach < 0) continue;
        span(c, y + dy, x + std::max(lo, -reach), x + std::min(hi, reach), colour);
    }
}

// One strand of a line: `count` pixels, stepping `j` by `dir` along the main
// axis (x when `x_major`) and the other coordinate `v` by `step`. The walk
// stops once it has left the area for good and jumps over a long stretch
// before it, so that far-away end points cost nothing.
void strand(const Canvas& c, int64_t count, int64_t j, double v, double step, bool x_major,
            uint8_t colour, int dir = 1) {
    const int64_t size = x_major ? c.width : c.height;
    int64_t n = 0;
    const int64_t before = dir > 0 ? -j : j - (size - 1);  // steps until the area begins
    if (before > 4096) {
        // Stops one step short of the area: from j = -10000 going up, 9999 steps are skipped and j
        // becomes -1. `v` must advance by the same number of steps to stay on the line. One
        // multiplication can round differently from repeated addition, so a change of the 4096
        // limit can shift pixels.
        n = std::min(count, before - 1);
        j += dir * n;
        v += step * double(n);
    }
    for (; n < count; ++n, j += dir, v += step) {
        // The main coordinate moves one way only, so once past the far edge no later pixel can be
        // inside.
        if ((dir > 0 && j >= size) || (dir < 0 && j < 0)) break;
        const auto other = static_cast<int64_t>(v + 0.5);
        if (x_major)
            set(c, j, other, colour);
        else
            set(c, other, j, colour);
    }
}

void mark_dot(const Canvas& c, int64_t x, int64_t y, int32_t w) {
    w = std::min(w, kLargestPenWidth);
    // The dot's bounds with one spare pixel on each side. The width is capped as in dot_pixels, so
    // that the mark fits what was painted.
    c.mark_pixels(x - (w - 1) / 2 - 1, y - (w - 1) / 2 - 1, x + w / 2 + 1, y + w / 2 + 1);
}

}  // namespace

void draw_dot(const Canvas& c, int64_t x, int64_t y, int32_t width, uint8_t colour) {
    if (width <= 0) return;
    dot_pixels(c, x, y, width, colour);
    mark_dot(c, x, y, width);
}

void draw_line(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t w,
               uint8_t colour) {
    if (w <= 0) return;
    w = std::min(w, kLargestPenWidth);
    // After this the line runs left to right, so dx is not negative and only the sign of y2 - y1
    // tells falling from rising.
    if (x2 < x1) std::swap(x1, x2), std::swap(y1, y2);
    const int64_t dx = x2 - x1, dy = std::abs(y2 - y1);
    const int64_t grow = w / 2 + 1;
    c.mark_pixels(x1 - grow, std::min(y1, y2) - grow, x2 + grow, std::max(y1, y2) + grow);
    auto trunc = [](double v) { return static_cast<int64_t>(v); };

    if (dx != 0 || dy != 0) {
        if (y2 < y1) {  // falling
            // dy is above 0 here, so `o` is finite. On a vertical line `m` is a division by zero,
            // but it is used only when dy < dx, where dx is above 0.
            const double m = double(dy) / dx, o = double(dx) / dy;
            if (dy < dx) {
                // Strands are stacked vertically, and a slanted band of width w is w * sqrt(m * m
                // + 1) pixels high. Width 10 at slope 0.75 gives 12.5 + 0.4, cut to 12 strands.
                const int64_t count = trunc(w * std::sqrt(m * m + 1) + 0.4);
                for (int64_t i = 0; i < count; ++i) {
                    // Shifts each strand's start along x so that the band's end is roughly square
                    // to the line. With slope 0.75, 12 strands and x1 = 100, strand 0 starts at
                    // 97.
                    int64_t j = trunc(x1 - m * ((count - 2) * 0.5 - i) * 0.7);
                    // The height is worked out again at the shifted start, so the shift slides a
                    // strand along its own line instead of moving it sideways. The strands lie
                    // around y1: 12 of them have offsets -5 ... 6.
                    double r = m * double(x1 - j) + double(y1 + i - (count - 1) / 2);
                    strand(c, dx, j, r, -m, true, colour);
                }
            } else {
                // From 45 degrees on the roles of x and y change: strands are stacked sideways and
                // advance one row per pixel, which leaves no gaps in steep lines. Here they walk
                // downward, hence the direction -1.
                const int64_t count = trunc(w * std::sqrt(o * o + 1) + 0.4);
                for (int64_t i = 0; i < count; ++i) {
                    int64_t j = trunc(y1 - o * ((count - 2) * 0.5 - i) * 0.7);
                    double r = o * double(y1 - j) + double(x1 + i - (count - 1) / 2);
                    strand(c, dy, j, r, o, false, colour, -1);
                }
            }
        } else {  // rising or level
            // Equal dx and dy go to the steep branch. As they are not both 0, each branch divides
            // by a value above 0.
            if (dy < dx) {
                const double o = double(dy) / dx;
                const int64_t count = trunc(w * std::sqrt(o * o + 1) + 0.4);
                for (int64_t i = 0; i < count; ++i) {
                    const int64_t k = (count + 1) / 2 - i;
                    // The shift has the opposite sign to the falling case: on a rising line the
                    // lower strands start further right.
                    int64_t j = trunc(x1 + o * k * 0.7 + 0.5);
                    double t = o * double(j - x1) + double(y1 + i - (count - 1) / 2);
                    strand(c, dx, j, t, o, true, colour);
                }
            } else {
                const double m = double(dx) / dy;
                const int64_t count = trunc(std::sqrt(m * m + 1) * w + 0.4);
                for (int64_t i = 0; i < count; ++i) {
                    const int64_t k = (count + 1) / 2 - i;
                    int64_t j = trunc(y1 + m * k * 0.7 + 0.5);
                    double u = m * double(j - y1) + double(x1 + i - (count - 1) / 2);
                    strand(c, dy, j, u, m, false, colour);
                }
            }
        }
    }
    // Strands paint dx or dy pixels and so stop short of the end point; the dots cover both ends
    // and round them. When the end points coincide, one dot's shape is the whole result.
    dot_pixels(c, x1, y1, w, colour);
    dot_pixels(c, x2, y2, w, colour);
}

void draw_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t w,
              uint8_t colour) {
    if (w <= 0) return;
    w = std::min(w, kLargestPenWidth);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // `back` gives the bands the same lean as a dot: width 4 covers edge - 1 ... edge + 2.
    const int64_t grow = w / 2 + 1, back = (w - 1) / 2;
    c.mark_pixels(x1 - grow, y1 - grow, x2 + grow, y2 + grow);
    for (int64_t edge : {y1, y2})
        for (int64_t y = edge - back; y < edge - back + w; ++y)
            span(c, y, x1, x2, colour);
    // The side bands may be very long, so their rows are cut to the area before the loop; the
    // horizontal bands have at most kLargestPenWidth rows and leave that to span.
    const int64_t bottom = std::max<int64_t>(y1, 0), top = std::min<int64_t>(y2, c.height - 1);
    for (int64_t edge : {x1, x2})
        for (int64_t y = bottom; y <= top; ++y)
            span(c, y, edge - back, edge - back + w - 1, colour);
    for (int64_t x : {x1, x2})
        for (int64_t y : {y1, y2})
            dot_pixels(c, x, y, w, colour);
}

void fill_box(const Canvas& c, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint8_t colour) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // The upper bound is the width itself, not width - 1, because x2 is exclusive: in an area 100
    // wide, 90 ... 150 becomes 90 ... 100 and fills columns 90 to 99.
    x1 = std::clamp<int64_t>(x1, 0, c.width), x2 = std::clamp<int64_t>(x2, 0, c.width);
    y1 = std::clamp<int64_t>(y1, 0, c.height), y2 = std::clamp<int64_t>(y2, 0, c.height);
    if (x1 == x2 || y1 == y2) return;
    for (int64_t y = y1; y < y2; ++y)
        span(c, y, x1, x2 - 1, colour);
    c.mark_pixels(x1, y1, x2 - 1, y2 - 1);
}

namespace {

// Scans of one row, 16 bytes at a time: the first position from `i` on (up
// to `end`) whose byte is (or is not) `v`; `end` when there is none.
#if defined(__SSE2__)
int32_t find_byte(const uint8_t* row, int32_t i, int32_t end, uint8_t v, bool equal) {
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(v));
    // Whole blocks of 64 bytes that hold no match are passed in one step.
    for (; i + 64 <= end; i += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(row + i);
        const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(p), pattern);
        const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(p + 1), pattern);
        const __m128i c = _mm_cmpeq_epi8(_mm_loadu_si128(p + 2), pattern);
        const __m128i d = _mm_cmpeq_epi8(_mm_loadu_si128(p + 3), pattern);
        // Looking for v, one equal byte in any of the four registers is enough, hence OR; looking
        // for another value, AND leaves a zero bit wherever some byte differs, and the XOR turns
        // it into a one.
        const int any =
            equal ? _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))
                  : _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))) ^
                        0xFFFF;
        // `i` stays at the start of this block; the 16-byte loop below finds the exact position.
        if (any) break;
    }
    for (; i + 16 <= end; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
        if (!equal) mask ^= 0xFFFF;
        // Bit k of the mask stands for byte i + k, so the lowest set bit is the first match: mask
        // 8 gives i + 3.
        if (mask) return i + __builtin_ctz(mask);
    }
    // The last bytes, fewer than 16, go one at a time so that nothing is read beyond `end`.
    for (; i < end; ++i)
        if ((row[i] == v) == equal) return i;
    return end;
}
// The same leftward: the last position below `i` (down to `begin`) whose
// byte is not `v`; begin - 1 when there is none.
int32_t find_other_left(const uint8_t* row, int32_t i, int32_t begin, uint8_t v) {
    const __m128i pattern = _mm_set1_epi8(static_cast<char>(v));
    for (; i - 16 >= begin; i -= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i - 16));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern))) ^ 0xFFFF;
        // The mask uses 16 of 32 bits, so 31 minus the leading zeros is its highest set bit, the
        // rightmost differing byte.
        if (mask) return i - 16 + 31 - __builtin_clz(mask);
    }
    for (--i; i >= begin; --i)
        if (row[i] != v) return i;
    return begin - 1;
}
#else
// Must return the same positions as the vector versions, including `end` and begin - 1 for no
// match, since flood_fill relies on both.
int32_t find_byte(const uint8_t* row, int32_t i, int32_t end, uint8_t v, bool equal) {
    for (; i < end; ++i)
        if ((row[i] == v) == equal) return i;
    return end;
}
int32_t find_other_left(const uint8_t* row, int32_t i, int32_t begin, uint8_t v) {
    for (--i; i >= begin; --i)
        if (row[i] != v) return i;
    return begin - 1;
}
#endif

}  // namespace

void flood_fill(const Canvas& c, int64_t x, int64_t y, uint8_t colour) {
    if (!c.inside(x, y)) return;
    const uint8_t old = c.row(static_cast<int32_t>(y))[x];
    // Filled pixels are recognised by no longer having the old colour. Without this return, a fill
    // with the same colour could circle a hole in the region forever.
    if (old == colour) return;
    // Pending seeds: a pixel of a row to look at. Each popped seed that still
    // has the old colour grows to its whole segment, which is filled; the
    // rows above and below get one seed per run of the old colour beside it.
    // A seed remembers the segment of the row it came from (`from` rows
    // away, 0 for the start), which is filled already and need not be
    // looked at again from the new segment.
    struct Seed {
        int32_t x, y;
        int32_t from, parent_left, parent_right;
    };
    std::vector<Seed> stack;
    // The empty parent segment 0 ... -1 and `from` 0 make the first segment look at both
    // neighbouring rows in full.
    stack.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0, -1});
    const int32_t w = c.width;
    while (!stack.empty()) {
        // A copy, because the pop and the later push_back calls would invalidate a reference.
        const Seed s = stack.back();
        stack.pop_back();
        uint8_t* row = c.row(s.y);
        // Another segment may have filled this pixel after the seed was pushed; such seeds are
        // simply dropped.
        if (row[s.x] != old) continue;
        // The two scans return the nearest pixel of another colour, or one position outside the
        // row, so the same + 1 and - 1 work at the edges.
        const int32_t left = find_other_left(row, s.x, 0, old) + 1;
        const int32_t right = find_byte(row, s.x, w, old, false) - 1;
        std::memset(row + left, colour, static_cast<size_t>(right - left + 1));
        c.mark_pixels(left, s.y, right, s.y);
        for (int32_t step : {-1, 1}) {
            const int32_t ny = s.y + step;
            if (ny < 0 || ny >= c.height) continue;
            const uint8_t* next = c.row(ny);
            // The parent's segment is skipped: it holds the new colour now.
            const bool parent = step == s.from;
            // Pushes one seed at the start of each run of the old colour in from ... to, then
            // jumps past that run. An empty range pushes nothing, as the search then returns to +
            // 1.
            auto seeds = [&](int32_t from, int32_t to) {
                for (int32_t i = find_byte(next, from, to + 1, old, true); i <= to;
                     i = find_byte(next, i, to + 1, old, true)) {
                    // The row this seed came from lies in the opposite direction, hence -step.
                    stack.push_back({i, ny, -step, left, right});
                    i = find_byte(next, i, to + 1, old, false);
                }
            };
            if (parent && s.parent_left <= s.parent_right) {
                // Only the parts overhanging the parent are scanned: for a segment 10 ... 50 with
                // parent 20 ... 30, these are 10 ... 19 and 31 ... 50.
                seeds(left, std::min(right, s.parent_left - 1));
                seeds(std::max(left, s.parent_right + 1), right);
            } else {
                seeds(left, right);
            }
        }
    }
}

void draw_circle(const Canvas& c, int64_t x, int64_t y, double r, double p, uint8_t colour) {
    // The radius is in tiles of 32 pixels; the diameter is cut to whole pixels.
    const double diameter = std::trunc((r * 32 + 0.2) * 2);
    double h = std::min(p, double(kLargestPenWidth)) - 0.4;
    // Rings start half a pen inside the circle and go outward. Radius 1 and pen 4 give diameter
    // 64, h = 3.6 and six rings from 30.2 to 33.7.
    double inner = (diameter - h) / 2;
    if (inner < 0.5) {
        // A pen wider than the circle would start at a negative radius; the part below 0.5 is
        // taken off the band, so its outer edge stays put.
        h += inner - 0.5;
        inner = 0.5;
    }
    // Written as !(h > 0) so that a pen that is not a number also draws nothing.
    if (!(h > 0) || !std::isfinite(inner) || inner > 1e7) return;
    const auto half = static_cast<int64_t>(std::nearbyint(inner + h));
    c.mark_pixels(x - half, y - half, x + half, y + half);
    for (; h > 0; inner += 0.7, h -= 0.7) {
        const double rho = inner;
        // 0.72 is slightly more than the 0.707 of 45 degrees, so the eight mirrored arcs meet
        // without gaps. For tiny rings this can exceed the radius: at 0.5 it gives 1, which the
        // check on `under` skips.
        const auto top = static_cast<int64_t>(rho * 0.72 + 0.8);
        // Only heights n that put one of the eight points inside the area's
        // columns or rows are walked (from the top down), so that a huge
        // circle costs no more than the area.
        const int64_t bands[4][2] = {{-x, c.width - 1 - x},
                                     {x - c.width + 1, x},
                                     {-y, c.height - 1 - y},
                                     {y - c.height + 1, y}};
        for (const auto& band : bands) {
            for (int64_t n = std::min(top, band[1]); n >= std::max<int64_t>(band[0], 0); --n) {
                const double under = rho * rho - double(n) * double(n);
                if (under < 0) continue;  // no point of this ring at that height
                const auto f = static_cast<int64_t>(std::sqrt(under) + 0.5);
                set(c, x + n, y + f, colour), set(c, x - n, y + f, colour);
                set(c, x + n, y - f, colour), set(c, x - n, y - f, colour);
                set(c, x + f, y + n, colour), set(c, x - f, y + n, colour);
                set(c, x + f, y - n, colour), set(c, x - f, y - n, colour);
            }
        }
    }
}

void fill_triangle(const Canvas& c, int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t xc,
                   int64_t yc, uint8_t colour) {
    // Lowest first.
    if (yb < ya) std::swap(xa, xb), std::swap(ya, yb);
    // Together the three swaps give ya <= yb <= yc, on which the row loop and the edge divisions
    // depend.
    if (yc < ya) std::swap(xa, xc), std::swap(ya, yc);
    if (yc < yb) std::swap(xb, xc), std::swap(yb, yc);
    // The point at row i of the edge from (x0, y0) to (x1, y1). Corners may
    // lie up to 10^12 pixels away, so the product takes 128 bits; the
    // quotient lies between x0 and x1 again.
    const auto edge_x = [](int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t i) {
        // The division truncates, so the result rounds towards x0: from x 0 to 10 over 4 rows, row
        // 3 gives 30 / 4 = 7. Callers make sure that y0 and y1 differ.
        return static_cast<int64_t>(x0 + __int128{x1 - x0} * (i - y0) / (y1 - y0));
    };
    const int64_t first = std::max<int64_t>(ya, 0), last = std::min<int64_t>(yc, c.height - 1);
    for (int64_t i = first; i <= last; ++i) {
        // The long edge from lowest to highest corner bounds every row; the other bound comes from
        // the lower or the upper short edge.
        const int64_t xl = yc == ya ? xa : edge_x(xa, ya, xc, yc, i);
        int64_t lo, hi;
        if (i < yb) {
            const int64_t xs = edge_x(xa, ya, xb, yb, i);
            lo = std::min(xl, xs), hi = std::max(xl, xs);
        } else if (yb == yc) {
            // Reached only in the top row of a flat-topped triangle, where the edge from b to c
            // has no height to divide by. If all three corners share one row, xa counts too.
            lo = std::min({xl, xb, xc}), hi = std::max({xl, xb, xc});
            if (ya == yc) lo = std::min(lo, xa), hi = std::max(hi, xa);
        } else {
            const int64_t xs = edge_x(xb, yb, xc, yc, i);
            lo = std::min(xl, xs), hi = std::max(xl, xs);
        }
        span(c, i, lo, hi, colour);
    }
    c.mark_pixels(std::min({xa, xb, xc}), ya, std::max({xa, xb, xc}), yc);
}

void draw_sphere(const Canvas& c, int64_t x, int64_t y, int64_t diameter, uint8_t a) {
    if (diameter < 1) return;
    const int64_t big_r = std::min<int64_t>(diameter, kLargestPenWidth);
    // Must hold the longest run of shades plus the closing black.
    uint8_t shades[13];
    int n = 0;
    if (a >= kFirstColourIndex && a < kFirstGreyIndex) {
        // The last index of the colour's group. With groups of 6, the colour 8 past the first
        // gives 8 / 6 * 6 + 5 = 11 past it, so 4 shades and then black.
        const int darkest =
            kFirstColourIndex + (a - kFirstColourIndex) / kGroupSize * kGroupSize + kGroupSize - 1;
        for (int s = a; s <= darkest; ++s)
            shades[n++] = static_cast<uint8_t>(s);
    } else if (a >= kFirstGreyIndex && a < kBlackIndex) {
        for (int s = a; s < kBlackIndex; ++s)
            shades[n++] = static_cast<uint8_t>(s);
    }
    // Black always ends the list, so n is at least 1 even for a colour outside both ranges, which
    // gives a black ball.
    shades[n++] = kBlackIndex;
    // The light point is a quarter diameter left of and above the centre; y grows upward.
    const int64_t lx = x - big_r / 4, ly = y + big_r / 4;
    const int64_t x0 = std::max<int64_t>(x - (big_r - 1) / 2, 0);
    const int64_t x1 = std::min<int64_t>(x + big_r / 2, c.width - 1);
    const int64_t y0 = std::max<int64_t>(y - (big_r - 1) / 2, 0);
    const int64_t y1 = std::min<int64_t>(y + big_r / 2, c.height - 1);
    for (int64_t py = y0; py <= y1; ++py) {
        uint8_t* row = c.row(static_cast<int32_t>(py));
        const int64_t ey = 2 * (py - y), ly2 = 2 * (py - ly);
        for (int64_t px = x0; px <= x1; ++px) {
            const int64_t ex = 2 * (px - x);
            if (ex * ex + ey * ey > big_r * big_r) continue;
            const int64_t lx2 = 2 * (px - lx);
            const double t = std::sqrt(double(lx2 * lx2 + ly2 * ly2));
            // Brightness falls in quarter steps of a shade with the distance from the light point;
            // t is twice that distance. For n = 7, diameter 100 and a pixel 50 away, 100 * 7 * 2.2
            // / 100 gives level 15.
            const auto level = static_cast<int64_t>(t * n * 2.2 / double(big_r));
            const bool odd_x = px & 1, odd_y = py & 1;
            int64_t b = level / 4;
            // The remainder mixes two neighbouring shades in a 2 x 2 pattern: 1, 2 or 3 of the
            // four pixels take the darker one. Level 15 is shade 3 with remainder 3, so three
            // pixels in four get shade 4. Parity comes from layer coordinates, so the patterns of
            // overlapping balls line up.
            switch (level % 4) {
                case 1:
                    b += odd_x && odd_y;
                    break;
                case 2:
                    b += odd_x != odd_y;
                    break;
                case 3:
                    b += odd_x || odd_y;
                    break;
            }
            // Pixels far from the light can go beyond the list and stay at black.
            row[px] = shades[std::min<int64_t>(b, n - 1)];
        }
    }
    c.mark_pixels(x - (big_r - 1) / 2, y - (big_r - 1) / 2, x + big_r / 2, y + big_r / 2);
}

uint32_t colour_at_brightness(double colour_number, double brightness) {
    const int a = index_of_colour_number(colour_number);
    // Offset of the colour's group of six, counted from index 2: index 10 gives 6, the group 8 ...
    // 13.
    const int group = (a - 2) / 6 * 6;
    const bool grey = group + 2 >= kFirstGreyIndex;
    // Level 0 is black in both cases; a colour group adds its 6 shades, the greys add 11.
    const int levels = grey ? 12 : 7;
    double level = std::nearbyint(brightness * (levels - 1));
    if (!(level >= 0)) level = 0;  // below 0, and not a number
    if (level > levels - 1) level = levels - 1;
    if (level == 0) return 0;
    // A higher level means a lower index. Index 10 at brightness 0.5 has level 3 and gives 6 + 8 -
    // 3 = 11.
    const int index = grey ? kBlackIndex - int(level) : group + 8 - int(level);
    return colour_number_of_index(static_cast<uint8_t>(index));
}

uint32_t colour_of_channels(double red, double green, double blue) {
    auto channel = [](double v) {
        const double c = std::nearbyint(v * 255);
        // The limits are applied before the conversion, as converting a negative or too large
        // double is undefined; a value that is not a number fails both comparisons and gives 0.
        // Channels 1, 0.5 and 0 become 255, 128 and 0, together 33023.
        return static_cast<uint32_t>(c >= 255 ? 255 : c > 0 ? c : 0);
    };
    return channel(red) + 256 * channel(green) + 65536 * channel(blue);
}

}  // namespace kv
