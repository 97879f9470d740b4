#pragma once
// The operations on entries of the sprite table that start and stop motion:
// the language's sprite elements and the two figures both act through these,
// and the timer tick advances what they start. Positions are in tile units,
// angles in radians; an index outside the table does nothing.
//
// Three lists of sprite-table indexes say which sprites a tick visits: the
// visible sprites, the moving ones and the animating ones (shown, standing,
// with more than one standing phase). A tick visits the moving list and then
// the animating list, each from its last entry to its first.
//
// Timing counts ticks of 55 ms: a delay of d milliseconds is (d + 22) / 55
// ticks, and a countdown of 0 or 1 fires at the next tick. A move of n steps
// takes n steps of movement and one more tick to settle, one step per delay.
#include <cstdint>
#include <span>

#include "graphics/media.h"
#include "graphics/sprite_object.h"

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

// --- the rest of the sprite's state, for the language's elements -----------------

// The phase to show at the next step (rounded); the sprite is redrawn.
void sprite_set_phase(int32_t index, double phase);
// The phase the next step will show: the pending one, or the one after the
// current phase by the rules of standing, walking and arriving.
int32_t sprite_next_phase(int32_t index);
// The status bar's value; -1 (or less) hides the bar. Unchanged does nothing.
void sprite_set_status(int32_t index, double status);
// Moves every sprite of the table, target and position, by dx and dy tiles
// (0 does nothing) and marks the whole area.
void sprite_shift(double dx, double dy);
// Assigning a sprite value to a variable: the entry takes the looks as
// sprite_set_looks does (an entry outside the table just takes them).
void sprite_assign_looks(SpriteObject& entry, const SpriteLooks& looks);

// A delay in milliseconds as timer ticks: (d + 22) / 55, never below 0.
int32_t delay_ticks(int32_t delay_ms);

// The lists, in the order the sprites joined them (entries of sprites that
// left the table are dropped when next visited).
std::span<const int32_t> visible_sprites();
std::span<const int32_t> moving_sprites();
std::span<const int32_t> animating_sprites();
// Empties the lists (start of a run, tests).
void clear_sprite_lists();

}  // namespace kv
