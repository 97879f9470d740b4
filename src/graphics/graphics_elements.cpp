#include "graphics/graphics_elements.h"

#include "core/exec.h"
#include "core/timer_tick.h"
#include "core/window_link.h"
#include "graphics/graphic_area.h"
#include "graphics/screenshot.h"
#include "graphics/tile_cursor.h"

namespace kv {

namespace {

// A picture's cursor for the window's cursor regions; the handle keeps the
// record, which owns the cursor, alive.
struct PictureCursor final : CursorImage {
    Picture picture;
    const TileObject* cursor;
    PictureCursor(Picture p, const TileObject* c) : picture(std::move(p)), cursor(c) {}
    const TileObject* tile_object() const override { return cursor; }
};

CursorRef picture_cursor() {
    Picture picture;
    run_value(picture);
    const TileObject* cursor = mouse_cursor(picture);
    if (!cursor) return nullptr;
    return std::make_shared<PictureCursor>(std::move(picture), cursor);
}

}  // namespace

void register_graphics_elements() {
    window_link().picture_cursor = picture_cursor;
    register_picture_elements();
    register_sprite_elements();
    register_sprite_file_elements();
    set_tick_step(TickStep::redraw, [] {
        redraw_tick();
        screenshot_tick();
    });
    set_wait_redraw(redraw);
}

}  // namespace kv
