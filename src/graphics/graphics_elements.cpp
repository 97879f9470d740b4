#include "graphics/graphics_elements.h"

#include "core/exec.h"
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

}  // namespace

CursorRef picture_cursor() {
    Picture picture;
    run_value(picture);
    const TileObject* cursor = mouse_cursor(picture);
    if (!cursor) return nullptr;
    return std::make_shared<PictureCursor>(std::move(picture), cursor);
}

void display_tick() {
    redraw_tick();
    screenshot_tick();
}

void stop_display() {
    // The screenshot asked for at the end shows the area as the program left it.
    final_screenshot();
    stop_graphic_area();
}

}  // namespace kv
