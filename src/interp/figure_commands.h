#pragma once
// The two figures of the language, sprites 0 and 1 of the sprite table, driven
// like a turtle over the main map: step to the cell ahead, turn, show or hide,
// go to a column or row, put a tile ahead or under, and the functions that
// report where a figure is and what it faces. The motion itself is the
// sprites' (graphics/sprite_motion.h).
#include <cstdint>

namespace kv {

// Registers the figure commands and functions in the catalogue.
void register_figure_commands();

// Waits, one timer tick at a time through the message loop, while the figure
// still has steps to walk and no interrupt is set. Most commands of a figure
// do this first, so that a sequence of them is seen as a walk.
void wait_for_figure(int32_t figure);

// Start of the run: figure 0 is shown, figure 1 stays hidden until the
// program shows it.
void show_first_figure();

}  // namespace kv
