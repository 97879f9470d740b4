#pragma once
// The operations on entries of the sprite table that start and stop motion:
// the language's sprite elements and the two figures both act through these,
// and the timer tick advances what they start. Positions are in tile units,
// angles in radians; an index outside the table does nothing.
#include <cstdint>

#include "graphics/media.h"

namespace kv {

// Sets the target; a shown sprite then walks there step by step on the
// timer (or jumps, when its step is 0), a hidden one is put there at once.
void sprite_move_to(int32_t index, double x, double y);
// Turns to the direction nearest to the angle; a direction that does not
// change does nothing.
void sprite_turn(int32_t index, double angle);
// Shows or hides the sprite; hiding a moving sprite puts it at its target.
void sprite_show(int32_t index, bool on);
// Gives the sprite new looks, keeping the meaning of its phase and its angle.
void sprite_set_looks(int32_t index, const SpriteLooks& looks);
// Marks the tiles under a shown sprite for the next redraw.
void sprite_mark_for_redraw(int32_t index);
// One tick of motion and animation for the moving and animating sprites.
void sprite_tick();

}  // namespace kv
