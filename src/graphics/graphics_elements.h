#pragma once
// The elements of backgrounds and drawing, registered in the catalogue.
namespace kv {

void register_background_elements();
void register_drawing_elements();

// `color`: the colour number of the centre pixel (column 16 of row 16) of the
// picture-table entry in the item's first data word; white when there is no
// such entry. The compiler plants it with the entry that the item names.
long double op_colour_of_picture();

}  // namespace kv
