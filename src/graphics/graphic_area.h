#pragma once
// The graphic area: the part of the main window that shows the program's
// world. It is composed in memory, one palette index per pixel, from the
// background layer, the tiles of the main map and the visible sprites, and
// copied to the window only where something changed, tile by tile.
//
// Every buffer is W x H bytes (W and H: the main map's width and height
// times 32), stored bottom row first. The dirty-tile map has one byte per
// tile of the main map, row by row from the bottom; the update rectangle is
// in area pixels with y = 0 at the top row.
//
// Redraw, in order: collect (every dirty tile, and every tile of a visible
// sprite that overlaps one, is composed again; such sprites join the draw
// list), background blocks under tiles that are not opaque, sprites of
// negative level, the tiles, the other sprites, then the copy of the update
// rectangle to the window (scaled through index tables when the window's
// zoom is not 1).
#include <cstdint>
#include <vector>

#include "graphics/area_scale.h"
#include "graphics/draw_list.h"
#include "platform/display.h"

namespace kv {

constexpr int32_t kRedrawTicks = 4;  // a timed redraw at least every fourth tick
constexpr int32_t kCaptureWaitTicks = 9;

// The rectangle sprites are drawn in, in pixels from the bottom-left.
struct SpriteClip {
    int32_t left = 0, bottom = 0, right = 32000000, top = 32000000;
};

struct GraphicArea {
    int32_t width = 0;  // W, H: pixels
    int32_t height = 0;
    int32_t tiles_x = 0;  // TW, TH: tiles
    int32_t tiles_y = 0;
    std::vector<uint8_t> background;      // what drawing commands paint
    std::vector<uint8_t> composition;     // the composed picture
    std::vector<uint8_t> text_mask;       // one bit per pixel, rows of whole 16-bit words
    int32_t text_mask_stride = 0;         // bytes per text-mask row
    std::vector<uint8_t> dirty;           // per tile: 1 = compose again
    PixelRect update{};                   // empty: left = W, right = 0, top = H, bottom = 0
    std::vector<PixelRect> update_parts;  // the blocks that make it up (while few)
    bool update_whole = false;            // the whole area is to be copied
    DrawList draw_list;
    int32_t redraw_countdown = kRedrawTicks;
    AreaScale scale;
    double normal_zoom = 1;  // the zoom of the window when neither maximised nor minimised
    SpriteClip sprite_clip;
    bool window_shown = false;
    bool area_on = true;  // off while the main window holds window elements

    // The pixel buffers are made when something is first drawn or read
    // (a console program never draws, and never pays for them); until then
    // the area has its size only, and its picture is all black.
    bool buffers_made = false;
    void need_buffers() {
        if (!buffers_made) make_buffers();
    }
    void make_buffers();
    uint8_t* background_data() {
        need_buffers();
        return background.data();
    }
    uint8_t* composition_data() {
        need_buffers();
        return composition.data();
    }
    uint8_t* background_row(int32_t y) { return background_data() + int64_t{y} * width; }
    uint8_t* composition_row(int32_t y) { return composition_data() + int64_t{y} * width; }
};

// The one graphic area of the run.
GraphicArea& graphic_area();

// Marks every tile touched by the rectangle (pixels from the bottom-left,
// corners inclusive) dirty, clipped to the area.
void mark_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void mark_all_tiles();
// Extends the update rectangle by a rectangle (top-based, exclusive ends).
void extend_update(const PixelRect& r);

// Takes the area's size from the main map (after every assignment to it, and
// at start-up): buffers, the window's size, everything dirty, a repaint.
void resize_area();
// After an assignment to the main map: makes its record the main map's own
// (later cell changes stay in it) and resizes the area.
void main_map_assigned();
// Composes the dirty tiles and copies the update rectangle to the window.
void redraw();
// Composes the dirty tiles without copying anything (for screenshots).
void compose();
// Black outside the scaled area, the whole area copied again.
void repaint_window();
// The main window's client area is now client_width x client_height.
void rescale(int32_t client_width, int32_t client_height, WindowSizeState state);
// Switches the graphic area off while the main window holds window elements,
// and on again; a change repaints the whole window.
void set_graphic_area_on(bool on);
// One timer tick: the redraw countdown, and the redraw when it runs out.
void redraw_tick();
// Refills the background layer with what the screen shows under the window
// (hidden meanwhile, for nine ticks of the message loop).
void screen_capture();

// Connects the graphic area to the host's display (start-up) and
// disconnects it (shutdown, tests).
void start_graphic_area();
void stop_graphic_area();

// Hides the main window (console mode goes on) or shows it again (console
// mode goes off); nothing when it already is so. The display's entry of
// core/services.h. While console mode lasts a redraw only applies the
// caption and status texts, so the window stays hidden.
void show_main_window(bool shown);

}  // namespace kv
