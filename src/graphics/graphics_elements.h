#pragma once
// The elements of the graphics subsystem, registered in the catalogue.
namespace kv {

// Every element of pictures, maps, the display, backgrounds and drawing, and
// the display's steps of the timer tick.
void register_graphics_elements();

void register_picture_elements();  // pictures, maps, cells, icon files, screen capture
void register_background_elements();
void register_drawing_elements();
// Sprite properties, shifting and clipping all sprites, and the sprites'
// step of the timer tick.
void register_sprite_elements();
void register_sprite_file_elements();  // file_sprite

// `color`: the colour number of the centre pixel (column 16 of row 16) of the
// picture-table entry in the item's first data word; white when there is no
// such entry. The compiler plants it with the entry that the item names.
long double op_colour_of_picture();

}  // namespace kv
