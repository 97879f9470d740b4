#include "graphics/graphic_area.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/area_layout.h"
#include "core/services.h"
#include "graphics/drawing_kind.h"
#include "graphics/media_tables.h"
#include "graphics/paint_area.h"
#include "graphics/palette.h"
#include "graphics/picture_ops.h"
#include "graphics/pixel_budget.h"
#include "graphics/sprite_drawing.h"
#include "platform/host.h"
#include "platform/problem_report.h"
#include "process/exit.h"

namespace kv {

namespace {

GraphicArea the_area;

constexpr uint8_t kDirty = 1;
constexpr uint8_t kVisited = 2;  // dirty, and collected in this redraw

// The edges are inverted so that the first extend_update replaces them through min and max alone.
// In an area 640 wide, left 640 and right 0 become exactly the left and right of the first
// rectangle added.
PixelRect empty_update(const GraphicArea& a) {
    return {a.width, 0, a.height, 0};
}

PixelRect whole_area(const GraphicArea& a) {
    return {0, a.width, 0, a.height};
}

// The display's listener: the host's window calls back through it.
class AreaListener final : public DisplayListener {
  public:
    void paint() override { repaint_window(); }
    void client_resized(int32_t width, int32_t height, WindowSizeState state) override {
        rescale(width, height, state);
    }
    void correct_drag(int32_t& width, int32_t& height) override {
        const GraphicArea& a = the_area;
        drag_client_size(width, height, a.width, a.height, host().window.fills_screen());
    }
};
AreaListener listener;

// --- collect -----------------------------------------------------------------------

// The tiles a rectangle of pixels covers, clipped to the area (empty when
// first > last).
struct TileRange {
    int32_t c0, c1, r0, r1;
};

int32_t floor_tile(int32_t px) {
    return px >= 0 ? px / kTileSize : -((-px + kTileSize - 1) / kTileSize);
}

TileRange tiles_of(const GraphicArea& a, const SpriteBox& box) {
    return {std::max(floor_tile(box.left), 0), std::min(floor_tile(box.right - 1), a.tiles_x - 1),
            std::max(floor_tile(box.bottom), 0), std::min(floor_tile(box.top - 1), a.tiles_y - 1)};
}

// Each visible sprite is filed under every tile it overlaps, in table
// order, so a visited tile looks only at its own sprites (and in the order
// a scan of the table would find them).
struct Collector {
    GraphicArea& a;
    std::vector<int32_t> visible;       // indexes of visible sprites
    std::vector<SpriteBox> boxes;       // per visible sprite
    std::vector<uint8_t> listed;        // per visible sprite: already in the draw list
    std::vector<int32_t> first_filed;   // per tile + 1: where its sprites start in `filed`
    std::vector<int32_t> filed;         // visible-sprite numbers, tile by tile
    std::vector<int32_t> pending;       // tiles newly marked, to visit at once

    void file_sprites() {
        const size_t tiles = a.dirty.size();
        first_filed.assign(tiles + 1, 0);
        for (const SpriteBox& box : boxes) {
            const TileRange r = tiles_of(a, box);
            for (int32_t row = r.r0; row <= r.r1; ++row)
                for (int32_t c = r.c0; c <= r.c1; ++c)
                    ++first_filed[static_cast<size_t>(row * a.tiles_x + c) + 1];
        }
        for (size_t t = 0; t < tiles; ++t)
            first_filed[t + 1] += first_filed[t];
        filed.resize(static_cast<size_t>(first_filed[tiles]));
        std::vector<int32_t>& next = pending;  // free until the visits
        next.assign(first_filed.begin(), first_filed.end() - 1);
        for (size_t v = 0; v < boxes.size(); ++v) {
            const TileRange r = tiles_of(a, boxes[v]);
            for (int32_t row = r.r0; row <= r.r1; ++row)
                for (int32_t c = r.c0; c <= r.c1; ++c)
                    filed[static_cast<size_t>(next[static_cast<size_t>(row * a.tiles_x + c)]++)] =
                        static_cast<int32_t>(v);
        }
        pending.clear();
    }

    void visit(int32_t tile) {
        pending.push_back(tile);
        while (!pending.empty()) {
            const int32_t t = pending.back();
            pending.pop_back();
            a.dirty[t] = kVisited;
            const int32_t tx = t % a.tiles_x, ty = t / a.tiles_x;
            const int32_t left = tx * kTileSize, bottom = ty * kTileSize;
            extend_update(
                {left, left + kTileSize, a.height - bottom - kTileSize, a.height - bottom});
            for (int32_t k = first_filed[t]; k < first_filed[t + 1]; ++k) {
                const int32_t v = filed[static_cast<size_t>(k)];
                if (listed[static_cast<size_t>(v)]) continue;
                listed[static_cast<size_t>(v)] = 1;
                const SpriteObject& sprite = sprite_table()[visible[static_cast<size_t>(v)]];
                a.draw_list.insert(visible[static_cast<size_t>(v)], sprite.looks->level,
                                   sprite.pixel_y);
                mark_box(boxes[static_cast<size_t>(v)]);
            }
        }
    }

    // Marks the tiles a sprite covers; those not yet dirty are visited.
    void mark_box(const SpriteBox& box) {
        const TileRange r = tiles_of(a, box);
        for (int32_t row = r.r0; row <= r.r1; ++row)
            for (int32_t c = r.c0; c <= r.c1; ++c) {
                const int32_t t = row * a.tiles_x + c;
                if (a.dirty[t] != 0) continue;
                a.dirty[t] = kVisited;
                pending.push_back(t);
            }
    }
};

void collect(GraphicArea& a) {
    static Collector c{a, {}, {}, {}, {}, {}, {}};  // its buffers serve every redraw
    SpriteTable& sprites = sprite_table();
    c.visible.clear();
    c.boxes.clear();
    for (int32_t i = 0; i < sprites.count(); ++i)
        if (sprites[i].visible) {
            c.visible.push_back(i);
            c.boxes.push_back(sprite_box(sprites[i]));
        }
    c.listed.assign(c.visible.size(), 0);
    c.file_sprites();
    for (int32_t t = static_cast<int32_t>(a.dirty.size()) - 1; t >= 0; --t)
        if (a.dirty[t] == kDirty) c.visit(t);
}

// --- compose -----------------------------------------------------------------------

void draw_sprites(GraphicArea& a, bool below_tiles) {
    const auto& entries = a.draw_list.entries();
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if ((e->level < 0) != below_tiles) continue;
        if (!sprite_table().contains(e->sprite)) continue;
        const PixelRect drawn = draw_sprite(a, sprite_table()[e->sprite]);
        if (!drawn.empty()) extend_update(drawn);
    }
}

// Before anything was drawn the area is black; it stays so, with no buffer
// made, while no sprite is visible and no tile of the main map shows a pixel.
bool stays_black(GraphicArea& a) {
    if (a.buffers_made) return false;
    SpriteTable& sprites = sprite_table();
    for (int32_t i = 0; i < sprites.count(); ++i)
        if (sprites[i].visible) return false;
    const MapRecord* map = main_map().get();
    if (map->width != a.tiles_x || map->height != a.tiles_y) return true;  // draws nothing
    for (int32_t t = 0; t < a.tiles_x * a.tiles_y; ++t)
        if (drawing_kind(map->cells[t].picture.get()) != kStateTransparent) return false;
    return true;
}

void compose_dirty(GraphicArea& a) {
    if (stays_black(a)) {
        // The dirty tiles are copied as composing would copy them (in the
        // same order), from the black that the window is given.
        for (int32_t t = static_cast<int32_t>(a.dirty.size()) - 1; t >= 0; --t) {
            if (a.dirty[t] != kDirty) continue;
            const int32_t tx = t % a.tiles_x, ty = t / a.tiles_x;
            const int32_t left = tx * kTileSize, bottom = ty * kTileSize;
            extend_update({left, left + kTileSize, a.height - bottom - kTileSize, a.height - bottom});
        }
        std::fill(a.dirty.begin(), a.dirty.end(), 0);
        a.draw_list.clear();
        return;
    }
    collect(a);
    const MapRecord* map = main_map().get();
    const int32_t n = static_cast<int32_t>(a.dirty.size());
    auto tile_of = [&](int32_t t) { return map->cells[t].picture.get(); };
    auto block = [&](int32_t t) {
        const int32_t tx = t % a.tiles_x, ty = t / a.tiles_x;
        return int64_t{ty} * kTileSize * a.width + int64_t{tx} * kTileSize;
    };
    // The main map always has the area's size; a map that does not (between
    // an assignment and its resize) draws nothing.
    const bool map_fits = map->width == a.tiles_x && map->height == a.tiles_y;

    // Background blocks under the tiles that do not cover them.
    for (int32_t t = n - 1; t >= 0; --t) {
        if (!a.dirty[t]) continue;
        if (map_fits && drawing_kind(tile_of(t)) == kStateOpaque) continue;
        const int64_t at = block(t);
        copy_tile_block(a.composition_data() + at, a.background_data() + at, a.width);
    }
    draw_sprites(a, true);
    for (int32_t t = n - 1; t >= 0; --t) {
        if (!a.dirty[t]) continue;
        a.dirty[t] = 0;
        if (!map_fits) continue;
        PictureRecord* tile = tile_of(t);
        draw_tile(a.composition_data() + block(t), a.width, tile->data, drawing_kind(tile));
    }
    draw_sprites(a, false);
    a.draw_list.clear();
}

// --- copy to the window ------------------------------------------------------------

std::vector<uint8_t> scaled_buffer;

std::vector<uint8_t> black_row;

void copy_rect_to_window(GraphicArea& a, Window& d, PixelRect u) {
    u.left = std::max(u.left, 0);
    u.top = std::max(u.top, 0);
    u.right = std::min(u.right, a.width);
    u.bottom = std::min(u.bottom, a.height);
    if (u.empty()) return;
    const AreaScale& s = a.scale;
    FrameBlock block;
    if (!a.buffers_made) {
        // The area is still all black: one black row, repeated.
        const PixelRect r = s.unscaled(a.width, a.height) ? u : scaled_rect(s, u, a.width, a.height);
        if (r.empty()) return;
        const int32_t x = s.unscaled(a.width, a.height) ? u.left : r.left;
        const int32_t y = s.unscaled(a.width, a.height) ? u.top : r.top;
        black_row.assign(static_cast<size_t>(r.right - r.left), kBlackIndex);
        block = {black_row.data(), 0, r.right - r.left, r.bottom - r.top, s.offset_x + x,
                 s.offset_y + y};
        d.present(block);
        return;
    }
    if (s.unscaled(a.width, a.height)) {
        // Rows run from the top row of the rectangle downward.
        block.top_row = a.composition_row(a.height - 1 - u.top) + u.left;
        block.stride = -static_cast<std::ptrdiff_t>(a.width);
        block.width = u.right - u.left;
        block.height = u.bottom - u.top;
        block.x = s.offset_x + u.left;
        block.y = s.offset_y + u.top;
    } else {
        const PixelRect r = scaled_rect(s, u, a.width, a.height);
        if (r.empty()) return;
        const int32_t stride = (r.right - r.left + 3) & ~3;  // rows padded to 4 bytes
        scaled_buffer.resize(static_cast<size_t>(stride) * static_cast<size_t>(r.bottom - r.top));
        scale_block(s, a.composition_data(), r, scaled_buffer.data(), stride);
        block.top_row = scaled_buffer.data();
        block.stride = stride;
        block.width = r.right - r.left;
        block.height = r.bottom - r.top;
        block.x = s.offset_x + r.left;
        block.y = s.offset_y + r.top;
    }
    d.present(block);
}

// The update rectangle covers everything that changed; when the changes are
// a few blocks (tiles and sprites) spread over the area, only those are
// copied: the pixels between them are those the window shows already.
constexpr size_t kMostUpdateParts = 128;

void copy_to_window(GraphicArea& a, Window& d) {
    if (a.update_whole || a.update_parts.size() > kMostUpdateParts) {
        copy_rect_to_window(a, d, a.update);
        return;
    }
    for (const PixelRect& part : a.update_parts)
        copy_rect_to_window(a, d, part);
}

// Packs each colour with red in bits 16 to 23, green in 8 to 15 and blue in the lowest byte, so
// red 255, green 128, blue 0 becomes 0xFF8000.
DisplayPalette palette_colours() {
    DisplayPalette colours{};
    for (int i = 0; i < kPaletteSize; ++i) {
        const Rgb& c = kPalette[i];
        colours[i] = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
    }
    return colours;
}

}  // namespace

GraphicArea& graphic_area() {
    return the_area;
}

// The corners may come in either order. Pixels 30 to 33 mark columns 0 and 1, and a range wholly
// outside the area gives a count of zero or less, which is cut to 0.
void mark_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    GraphicArea& a = the_area;
    if (a.tiles_x <= 0 || a.tiles_y <= 0) return;
    // The exact negative tile does not matter here: as a lower end -1 is raised to 0, and as an
    // upper end it leaves the range empty.
    auto tile = [](int32_t px) { return px >= 0 ? px / kTileSize : -1; };
    const int32_t c0 = std::max(tile(std::min(x1, x2)), 0);
    const int32_t c1 = std::min(tile(std::max(x1, x2)), a.tiles_x - 1);
    const int32_t r0 = std::max(tile(std::min(y1, y2)), 0);
    const int32_t r1 = std::min(tile(std::max(y1, y2)), a.tiles_y - 1);
    for (int32_t r = r0; r <= r1; ++r)
        std::fill_n(a.dirty.begin() + int64_t{r} * a.tiles_x + c0, std::max(c1 - c0 + 1, 0),
                    kDirty);
}

void mark_all_tiles() {
    std::fill(the_area.dirty.begin(), the_area.dirty.end(), kDirty);
}

void extend_update(const PixelRect& r) {
    std::vector<PixelRect>& parts = the_area.update_parts;
    // Neighbouring blocks join: the tiles of a row, then rows of equal span.
    if (!parts.empty()) {
        // Only the newest part and the one before it are compared, which keeps the cost of a call
        // small. In an area 96 wide, blocks 64 to 96, 32 to 64 and 0 to 32 of one row grow into a
        // single part, which then joins the part above if that spans 0 to 96 as well.
        PixelRect& last = parts.back();
        if (last.top == r.top && last.bottom == r.bottom &&
            (last.left == r.right || last.right == r.left)) {
            last.left = std::min(last.left, r.left);
            last.right = std::max(last.right, r.right);
            if (parts.size() >= 2) {
                PixelRect& above = parts[parts.size() - 2];
                if (above.left == last.left && above.right == last.right &&
                    above.bottom == last.top) {
                    above.bottom = last.bottom;
                    parts.pop_back();
                }
            }
        } else if (parts.size() <= kMostUpdateParts) {
            parts.push_back(r);
        }
    } else {
        parts.push_back(r);
    }
    PixelRect& u = the_area.update;
    u.left = std::min(u.left, r.left);
    u.right = std::max(u.right, r.right);
    u.top = std::min(u.top, r.top);
    u.bottom = std::max(u.bottom, r.bottom);
}

void resize_area() {
    GraphicArea& a = the_area;
    const MapRecord* map = main_map().get();
    // A main map larger than any display could show exhausts memory, before
    // any of the area's buffers is allocated (see pixel_budget.h).
    const int64_t area_w = int64_t{map->width} * kTileSize, area_h = int64_t{map->height} * kTileSize;
    if (area_w > kMostAreaSide || area_h > kMostAreaSide ||
        !within_pixel_budget(area_w, area_h)) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "kovra: a main map of %d x %d tiles is larger than the graphic area may be "
                      "(at most %d tiles a side and %d in all)",
                      map->width, map->height, static_cast<int>(kMostAreaSide / kTileSize),
                      static_cast<int>(kMostPicturePixels / kTilePixels));
        report_problem(line);
        exit_out_of_memory();
    }
    const int32_t w = map->width * kTileSize, h = map->height * kTileSize;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    const bool changed = w != a.width || h != a.height;
    a.width = w;
    a.height = h;
    a.tiles_x = map->width;
    a.tiles_y = map->height;
    a.text_mask_stride = (w + 15) / 16 * 2;
    a.dirty.assign(static_cast<size_t>(a.tiles_x) * static_cast<size_t>(a.tiles_y), kDirty);
    if (a.buffers_made) {
        a.make_buffers();
    } else {
        // Painting makes the buffers when it first reaches the layer.
        set_paint_area({nullptr, w, h, nullptr, nullptr});
        set_paint_area_maker([] { the_area.need_buffers(); });
    }
    Window& window = host().window;
    if (changed) {
        if (a.buffers_made) std::fill_n(a.background.begin(), pixels, kBlackIndex);
        a.scale.scaled_width = a.scale.scaled_height = -1;  // the tables are made again
        // The window fits the new area at its normal zoom (full screen keeps
        // the screen's size and chooses its mode elsewhere).
        if (!window.fills_screen())
            window.resize_client(
                {scaled_length(w, a.normal_zoom), scaled_length(h, a.normal_zoom)});
        else
            services().area_resized_in_full_screen(w, h);
    }
    // A new size is scaled into the client area as it is now (centred); the
    // same size keeps its scale and place.
    if (a.scale.scaled_width < 0) {
        const PixelSize client = window.client_size();
        rescale(client.width, client.height, WindowSizeState::normal);
    }
    mark_all_tiles();
    a.update = whole_area(a);
    a.update_whole = true;
    repaint_window();
}

void GraphicArea::make_buffers() {
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (background.size() < pixels) {
        background.assign(pixels, kBlackIndex);
        composition.assign(pixels, kBlackIndex);
    }
    text_mask.assign(static_cast<size_t>(text_mask_stride) * static_cast<size_t>(height), 0);
    buffers_made = true;
    // Painting reaches the layer and the tile marking through this canvas.
    set_paint_area(
        {background.data(), width, height,
         [](void*, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { mark_pixels(x1, y1, x2, y2); },
         nullptr});
}

void main_map_assigned() {
    if (!map_table().contains(0)) return;
    map_table()[0].make_unique();
    resize_area();
}

// Does not reset the update rectangle, so what is composed here is still copied to the window by
// the next redraw.
void compose() {
    GraphicArea& a = the_area;
    if (a.dirty.empty()) return;
    compose_dirty(a);
}

void redraw() {
    GraphicArea& a = the_area;
    if (services().console_mode()) {
        services().refresh_window_texts();
        return;
    }
    if (!a.window_shown) {
        a.window_shown = true;
        host().window.set_shown(true);
        return;  // the first paint draws everything
    }
    if (a.area_on) compose();
    services().refresh_window_texts();
    if (a.area_on && !a.update.empty()) copy_to_window(a, host().window);
    a.update = empty_update(a);
    a.update_parts.clear();
    a.update_whole = false;
    a.redraw_countdown = kRedrawTicks;
}

void repaint_window() {
    GraphicArea& a = the_area;
    if (a.window_shown && a.area_on) {
        const AreaScale& s = a.scale;
        host().window.fill_outside(s.offset_x, s.offset_y, s.scaled_width, s.scaled_height,
                                   kBlackIndex);
    }
    a.update = whole_area(a);
    a.update_whole = true;
    redraw();
}

void rescale(int32_t client_width, int32_t client_height, WindowSizeState state) {
    GraphicArea& a = the_area;
    if (a.width <= 0 || a.height <= 0) return;
    const bool full = host().window.fills_screen();
    const double zoom = fitting_zoom(client_width, client_height, a.width, a.height, full);
    if (!full && state == WindowSizeState::normal) a.normal_zoom = zoom;
    a.scale.set(zoom, a.width, a.height, client_width, client_height);
    // The window's input reads the mouse in tile units through this layout.
    AreaLayout& layout = area_layout();
    layout = {a.width,
              a.height,
              a.scale.offset_x,
              a.scale.offset_y,
              a.scale.scaled_width,
              a.scale.scaled_height,
              zoom,
              a.area_on};
    repaint_window();
}

void set_graphic_area_on(bool on) {
    if (the_area.area_on == on) return;
    the_area.area_on = on;
    repaint_window();
}

void redraw_tick() {
    // The old value is compared, so from 4 the fourth tick redraws. A redraw for another reason
    // sets the countdown back to 4 and so postpones the timed one.
    if (the_area.redraw_countdown-- <= 1) redraw();
}

void screen_capture() {
    GraphicArea& a = the_area;
    Window& window = host().window;
    if (a.width > 0 && a.height > 0) {
        const bool was_shown = a.window_shown;
        if (was_shown) {
            window.set_shown(false);
            // Messages are handled meanwhile, so the window is really gone.
            services().wait_until(AfterTicks{kCaptureWaitTicks}, kHeldByPause);
        }
        const AreaScale& s = a.scale;
        const int32_t x =
            s.offset_x + static_cast<int32_t>(std::nearbyint((s.zoom - 1) * a.width / 2));
        const int32_t y =
            s.offset_y + static_cast<int32_t>(std::nearbyint((s.zoom - 1) * a.height / 2));
        std::vector<uint8_t> rgb(static_cast<size_t>(a.width) * static_cast<size_t>(a.height) * 3,
                                 0);
        if (window.capture_screen(x, y, a.width, a.height, rgb)) {
            for (int32_t row = 0; row < a.height; ++row) {
                const uint8_t* from = rgb.data() + static_cast<size_t>(row) * a.width * 3;
                uint8_t* to = a.background_row(a.height - 1 - row);
                for (int32_t col = 0; col < a.width; ++col, from += 3)
                    to[col] = nearest_index(from[2], from[1], from[0]);
            }
        }
        if (was_shown) window.set_shown(true);
    }
    mark_all_tiles();
}

void show_main_window(bool shown) {
    GraphicArea& a = the_area;
    if (a.window_shown == shown) return;
    a.window_shown = shown;
    host().window.set_shown(shown);
    // What changed while the window was hidden is copied at the next redraw.
    if (shown) {
        a.update = whole_area(a);
        a.update_whole = true;
    }
}

void start_graphic_area() {
    GraphicArea& a = the_area;
    a = GraphicArea{};
    host().window.set_listener(&listener);
    host().window.set_palette(palette_colours());
    resize_area();
}

void stop_graphic_area() {
    host().window.set_listener(nullptr);
    set_paint_area({});
    set_paint_area_maker(nullptr);
    the_area = GraphicArea{};
}

}  // namespace kv
