/*
 * Draws a sprite's current picture into the composition buffer, clipped to the sprite clip
 * rectangle and the area, and adds a status frame when asked. Coordinates count from the bottom
 * while drawing, and only the returned rectangle is turned to count from the top. draw_sprite also
 * changes the sprite, since a waiting phase is taken over there.
 */
#include "graphics/sprite_drawing.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing_kind.h"
#include "graphics/graphic_area.h"
#include "graphics/palette.h"

namespace kv {

namespace {

constexpr uint8_t kStatusGood = 80;  // green: status 0.5 and above
constexpr uint8_t kStatusFair = 56;  // yellow: 0.25 and above
constexpr uint8_t kStatusPoor = 2;   // red
constexpr int32_t kStatusBarRows = 3;

const Background& current_picture(const SpriteObject& s) {
    const SpriteRecord* looks = s.looks.get();
    const int64_t n = int64_t{looks->phases} * looks->directions;
    // Pictures lie direction by direction: with 4 phases, direction 2 and phase 1 give 2 * 4 + 1 =
    // 9. An index out of range falls back to the first picture.
    int64_t i = int64_t{s.direction} * looks->phases + s.phase;
    if (i < 0 || i >= n) i = 0;
    return looks->pictures[i];
}

// The status bar over the visible part (x0 ... x1, y0 ... y1 exclusive,
// pixels from the bottom) of a sprite.
void draw_status(GraphicArea& area, double status, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t w = x1 - x0;
    int32_t filled = 0;
    if (status >= 1)
        filled = w;
    else if (status > 0)
        filled = static_cast<int32_t>(std::nearbyint(status * w));
    const uint8_t colour = status >= 0.5 ? kStatusGood : status >= 0.25 ? kStatusFair : kStatusPoor;
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = area.composition_row(y);
        if (y == y0) {
            std::fill(row + x0, row + x1, kWhiteIndex);
        } else if (y >= y1 - kStatusBarRows) {
            std::fill(row + x0, row + x0 + filled, colour);
            std::fill(row + x0 + filled, row + x1, kBlackIndex);
        } else {
            row[x0] = kWhiteIndex;
            row[x1 - 1] = kWhiteIndex;
        }
    }
}

}  // namespace

SpriteBox sprite_box(const SpriteObject& s) {
    const BackgroundRecord* first = s.looks->pictures[0].get();
    // The first picture sets the size, so the box does not change with phase or direction.
    return {s.pixel_x, s.pixel_y, s.pixel_x + first->width, s.pixel_y + first->height};
}

PixelRect draw_sprite(GraphicArea& area, SpriteObject& s) {
    const SpriteRecord* looks = s.looks.get();
    // A phase outside the current looks stays pending.
    if (!s.moving && s.countdown <= 0 && !s.animating && s.pending_phase >= 0 &&
        s.pending_phase < looks->phases) {
        s.phase = s.pending_phase;
        s.pending_phase = -1;
    }
    const Background& picture = current_picture(s);
    BackgroundRecord* r = picture.get();
    const PixelState kind = drawing_kind(r);

    const SpriteClip& c = area.sprite_clip;
    const int32_t clip_left = std::max(c.left, 0), clip_bottom = std::max(c.bottom, 0);
    const int32_t clip_right = std::min(c.right, area.width);
    const int32_t clip_top = std::min(c.top, area.height);
    // 64-bit sums keep positions near the int32_t limits from overflowing.
    const int64_t x0 = std::max<int64_t>(s.pixel_x, clip_left);
    const int64_t y0 = std::max<int64_t>(s.pixel_y, clip_bottom);
    const int64_t x1 = std::min<int64_t>(int64_t{s.pixel_x} + r->width, clip_right);
    const int64_t y1 = std::min<int64_t>(int64_t{s.pixel_y} + r->height, clip_top);
    if (x0 >= x1 || y0 >= y1) return {};
    const int32_t left = static_cast<int32_t>(x0), bottom = static_cast<int32_t>(y0);
    const int32_t right = static_cast<int32_t>(x1), top = static_cast<int32_t>(y1);

    // Skips what was clipped at the bottom and left: pixel_x = -5 with left = 0 starts 5 columns
    // in.
    const uint8_t* from = r->data + int64_t{bottom - s.pixel_y} * r->width + (left - s.pixel_x);
    draw_block(area.composition_row(bottom) + left, area.width, {from, r->width}, right - left,
               top - bottom, kind);
    // Five rows are the least that hold the bottom line, one row of sides and the three bar rows.
    if (s.status_shown && right - left > 2 && top - bottom > 4)
        draw_status(area, s.status, left, bottom, right, top);
    // In an area 480 high, rows 100 to 132 from the bottom become 348 to 380 from the top.
    return {left, right, area.height - top, area.height - bottom};
}

}  // namespace kv
