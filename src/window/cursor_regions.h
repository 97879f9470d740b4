#pragma once
// Mouse cursor regions: rectangles of the graphic area (pixels, y from the
// bottom), each with the cursor shown while the mouse is inside it. The last
// region that holds the mouse decides; outside every region the cursor is
// the default arrow.
#include <cstdint>

#include "platform/window.h"

namespace kv {

// A region of x, y, w, h tiles; one with no area is ignored. Regions that lie
// wholly inside the new one are removed.
void add_cursor_region(double x, double y, double w, double h, CursorRef cursor);
// Sets the cursor for the mouse's position now.
void update_cursor();
void clear_cursor_regions();

}  // namespace kv
