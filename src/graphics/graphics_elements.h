#pragma once
// The graphics subsystems as the subsystem table (core/subsystem.h) names
// them: the elements each registers in the catalogue, the display's tick and
// shutdown, and the pictures' service to the window's cursor regions.
#include "platform/window.h"

namespace kv {

void register_picture_elements();  // pictures, maps, cells, icon files, screen capture
void register_background_elements();
void register_drawing_elements();
// Sprite properties, shifting and clipping all sprites (their tick step is
// sprite_tick, graphics/sprite_motion.h).
void register_sprite_elements();
void register_sprite_file_elements();  // file_sprite

// The display's tick step: the redraw countdown, then the screenshot of the
// tick when one is due.
void display_tick();
// The display at shutdown: the screenshot asked for at the end, then the
// graphic area leaves the host's display.
void stop_display();

// Runs the picture operand at the execution pointer and gives the cursor
// made from it, for the window's cursor regions (null: the default arrow).
CursorRef picture_cursor();

// `color`: the colour number of the centre pixel (column 16 of row 16) of the
// picture-table entry in the item's first data word; white when there is no
// such entry. The compiler plants it with the entry that the item names.
long double op_colour_of_picture();

}  // namespace kv
