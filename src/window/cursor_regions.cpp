/*
 * Chooses the mouse cursor from a list of pixel rectangles. add_cursor_region drops the regions
 * the new one covers, appends it and calls update_cursor, which turns the mouse position into area
 * pixels, searches from the newest region back and tells the host only when the choice changed.
 * Clearing the list also forgets the last choice.
 */
#include "window/cursor_regions.h"

#include <cmath>
#include <vector>

#include "core/area_layout.h"
#include "platform/host.h"
#include "window/input.h"

namespace kv {

namespace {

struct Region {
    int64_t left, bottom, right, top;  // right and top exclusive
    CursorRef cursor;

    bool holds(int64_t x, int64_t y) const {
        return x >= left && x < right && y >= bottom && y < top;
    }
};

std::vector<Region> regions;
const TileObject* shown = nullptr;
// Tells "nothing sent to the host yet" from "arrow sent", as `shown` is null in both cases.
bool shown_once = false;

// At 32 pixels a tile, 1.5 tiles give 48. Capping huge values at 2^50 keeps the cast and the later
// sums within int64_t.
int64_t pixels(double tiles) {
    const double v = std::round(tiles * 32);
    return v > 1e15 ? int64_t{1} << 50 : v < -1e15 ? -(int64_t{1} << 50) : static_cast<int64_t>(v);
}

}  // namespace

void add_cursor_region(double x, double y, double w, double h, CursorRef cursor) {
    Region r;
    r.left = pixels(x);
    r.bottom = pixels(y);
    r.right = r.left + pixels(w);
    r.top = r.bottom + pixels(h);
    if (r.right <= r.left || r.top <= r.bottom) return;
    // A covered region could not be chosen again, since the newest match wins; equal edges count
    // as covered.
    std::erase_if(regions, [&](const Region& old) {
        return old.left >= r.left && old.right <= r.right && old.bottom >= r.bottom &&
               old.top <= r.top;
    });
    r.cursor = std::move(cursor);
    if (regions.capacity() == regions.size()) regions.reserve(regions.size() + 64);
    regions.push_back(std::move(r));
    update_cursor();
}

void update_cursor() {
    const AreaLayout& area = area_layout();
    const MouseState& m = mouse();
    const double zoom = area.zoom > 0 ? area.zoom : 1;
    // In doubles, as the tile units: a message's position may be any 32-bit number.
    const auto px = static_cast<int64_t>(std::round((double(m.x) - area.left) / zoom));
    const auto py =
        static_cast<int64_t>(std::round((double(area.top) + area.scaled_height - m.y) / zoom));
    const CursorRef* chosen = nullptr;
    for (auto r = regions.rbegin(); r != regions.rend(); ++r)
        if (r->holds(px, py)) {
            chosen = &r->cursor;
            break;
        }
    const TileObject* wanted = chosen && *chosen ? (*chosen)->tile_object() : nullptr;
    if (shown_once && wanted == shown) return;
    shown_once = true;
    shown = wanted;
    host().window.set_cursor(wanted);
}

void clear_cursor_regions() {
    regions.clear();
    shown = nullptr;
    shown_once = false;
}

}  // namespace kv
