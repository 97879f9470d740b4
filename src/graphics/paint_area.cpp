/*
 * Keeps one canvas for the painting operations and moves pixel blocks between a canvas and
 * Background records. paint_area() fills the canvas on demand through the maker, which hands it
 * over with set_paint_area. Copying out and painting in take the canvas as an argument and cut the
 * block to it before they touch a row.
 */
#include "graphics/paint_area.h"

#include <algorithm>
#include <cstring>

#include "graphics/drawing_kind.h"
#include "graphics/palette.h"

namespace kv {

namespace {
Canvas area;
void (*maker)() = nullptr;
int32_t centring = 0;
}  // namespace

const Canvas& paint_area() {
    // A maker that sets no pixels is asked again on the next call.
    if (!area.pixels && maker) maker();
    return area;
}
void set_paint_area_maker(void (*make)()) {
    maker = make;
}
void set_paint_area(const Canvas& a) {
    area = a;
}
int32_t text_centring_width() {
    return centring;
}
void set_text_centring_width(int32_t pixels) {
    centring = pixels;
}

Background copy_from_area(const Canvas& a, int64_t x, int64_t y, int64_t w, int64_t h) {
    if (w > 99999) w = a.width;
    if (h > 99999) h = a.height;
    if (w <= 0 || h <= 0) return Background();
    Background out = new_background(static_cast<int32_t>(std::min<int64_t>(w, kMaxBackgroundSide)),
                                    static_cast<int32_t>(std::min<int64_t>(h, kMaxBackgroundSide)));
    w = out->width, h = out->height;
    std::memset(out->data, kBlackIndex, static_cast<size_t>(out->pixel_count()));
    // The columns and rows that lie inside the area.
    const int64_t x0 = std::max<int64_t>(0, -x), x1 = std::min<int64_t>(w, a.width - x);
    // With x = -3, w = 10 and an area 100 wide, x0 is 3 and x1 is 10: area columns 0 to 6 land in
    // columns 3 to 9.
    for (int64_t j = std::max<int64_t>(0, -y); j < h && y + j < a.height; ++j)
        if (x0 < x1)
            std::memcpy(out->data + j * w + x0, a.row(static_cast<int32_t>(y + j)) + x + x0,
                        static_cast<size_t>(x1 - x0));
    return out;
}

void paint_to_area(const Canvas& a, const Background& b, int64_t x, int64_t y, int64_t bx,
                   int64_t by, int64_t bw, int64_t bh) {
    const int64_t w = b->width, h = b->height;
    bx = std::clamp<int64_t>(bx, 0, w), by = std::clamp<int64_t>(by, 0, h);
    bw = std::min(bw, w - bx), bh = std::min(bh, h - by);
    if (bw <= 0 || bh <= 0) return;
    // Cut to the area: what lies left or below moves the source start.
    if (x < 0) bx -= x, bw += x, x = 0;
    // With y = -3, by = 0 and bh = 10, by becomes 3 and bh 7; y is cleared last because both need
    // its old value.
    if (y < 0) by -= y, bh += y, y = 0;
    bw = std::min<int64_t>(bw, a.width - x), bh = std::min<int64_t>(bh, a.height - y);
    if (bw <= 0 || bh <= 0) return;
    const PixelState kind = drawing_kind(b.get());
    draw_block(a.row(static_cast<int32_t>(y)) + x, a.width,
               {b->data + by * w + bx, static_cast<std::ptrdiff_t>(w)}, static_cast<int32_t>(bw),
               static_cast<int32_t>(bh), kind);
    // The marked corners are inclusive, hence the - 1.
    a.mark_pixels(x, y, x + bw - 1, y + bh - 1);
}

}  // namespace kv
