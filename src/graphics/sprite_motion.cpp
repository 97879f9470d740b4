// Motion and animation of the sprites of the sprite table.
//
// Numbers from the program may be anything (huge, infinite, NaN): every
// conversion to a pixel, a step count or a direction is cut to a range in
// which the arithmetic that follows cannot overflow.
#include "graphics/sprite_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/graphic_area.h"
#include "graphics/media_tables.h"
#include "process/tick_length.h"

namespace kv {

namespace {

// Far beyond any area, yet a pixel plus a picture's size stays an int32.
constexpr double kPixelLimit = 1e9;
constexpr double kCountLimit = 2147483000.0;

std::vector<int32_t> visible_list;
// Entries of this list and the next can outlive their sprite or its flag, so sprite_tick checks
// both before it acts on one.
std::vector<int32_t> moving_list;
std::vector<int32_t> animating_list;

int32_t rounded(double v, double limit) {
    // Clamping leaves NaN as it is, and converting NaN to an integer is undefined, so it becomes 0
    // first. An infinity is cut to the limit.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::nearbyint(std::clamp(v, -limit, limit)));
}

int32_t pixel_of(double tiles) {
    return rounded(tiles * kTileSize, kPixelLimit);
}

// The direction index nearest to an angle, for `directions` directions.
int32_t direction_of(double angle, int32_t directions) {
    const double sector = 2 * std::numbers::pi / directions;
    // Rounding comes before the wrap, so an angle just short of a full turn becomes 0. With 8
    // directions, -pi/2 gives -2, which wraps to 6.
    double d = std::nearbyint(angle / sector);
    if (!std::isfinite(d)) return 0;
    d = std::fmod(d, directions);
    if (d < 0) d += directions;
    return static_cast<int32_t>(d);
}

void join(std::vector<int32_t>& list, int32_t index) {
    // The flags alone cannot say it: a call's frame may copy a listed object.
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

void leave(std::vector<int32_t>& list, int32_t index) {
    const auto at = std::find(list.begin(), list.end(), index);
    if (at != list.end()) list.erase(at);
}

// A number outside the looks' phases counts as none but is kept: 12 is ignored with 8 phases and
// taken once looks with 16 arrive.
bool has_pending_phase(const SpriteObject& s) {
    return s.pending_phase >= 0 && s.pending_phase < s.looks->phases;
}

// Takes the pending phase; false when there is none.
bool take_pending_phase(SpriteObject& s) {
    if (!has_pending_phase(s)) return false;
    s.phase = s.pending_phase;
    s.pending_phase = -1;
    return true;
}

// A hidden sprite marks nothing, so code that shows or hides one must call this while the visible
// flag is set. The first picture's size stands for them all, and both corners are inclusive.
void mark(const SpriteObject& s) {
    if (!s.visible) return;
    const BackgroundRecord* first = s.looks->pictures[0].get();
    mark_pixels(s.pixel_x, s.pixel_y, s.pixel_x + first->width - 1,
                s.pixel_y + first->height - 1);
}

// The sprite is to be composed at its place in the next redraw: the tiles it
// now covers are marked, so every tile it enters is composed again (and any
// other sprite over them redrawn) just as the tiles it left.
void put_in_draw_list(SpriteObject& s) {
    mark(s);
}

void join_animating_if_it_qualifies(int32_t index, SpriteObject& s) {
    if (!s.visible || s.moving || s.looks->rest_phases <= 1) return;
    s.animating = 1;
    join(animating_list, index);
    // A countdown still running is kept, so calling this again does not put off the next phase.
    if (s.countdown <= 0) s.countdown = delay_ticks(s.looks->delay);
}

void leave_animating(int32_t index, SpriteObject& s) {
    s.animating = 0;
    leave(animating_list, index);
}

void stop_moving(int32_t index, SpriteObject& s) {
    s.steps_left = -1;
    s.moving = 0;
    leave(moving_list, index);
}

void place_at_target(SpriteObject& s) {
    s.current_x = s.target_x;
    s.current_y = s.target_y;
    s.pixel_x = pixel_of(s.current_x);
    s.pixel_y = pixel_of(s.current_y);
}

SpriteObject* sprite(int32_t index) {
    SpriteTable& table = sprite_table();
    return table.contains(index) ? &table[index] : nullptr;
}

// One tick of a moving sprite: a step, or the arrival after the last one.
void step_moving(int32_t index, SpriteObject& s) {
    // Fires at 0 or 1: a countdown of 3 waits two ticks and acts on the third.
    if (s.countdown-- > 1) return;
    const SpriteRecord* looks = s.looks.get();
    mark(s);
    // A move of one step fires twice: steps_left goes from 1 to 0 for the step, then to -1 for the
    // arrival.
    if (--s.steps_left < 0) {
        place_at_target(s);
        if (!take_pending_phase(s)) {
            // Folds a walking phase back into the standing ones and goes on by one. With 4
            // standing phases, phase 9 becomes 5, and (5 + 1) % 4 shows phase 2.
            const int32_t rest = looks->rest_phases;
            const int32_t standing = s.phase >= rest ? s.phase - rest : s.phase;
            s.phase = (standing + 1) % rest;
        }
        // Must come before the join below, which turns away a sprite still flagged as moving.
        s.moving = 0;
        leave(moving_list, index);
        join_animating_if_it_qualifies(index, s);
    } else {
        s.current_x += s.step_x;
        s.current_y += s.step_y;
        s.pixel_x = pixel_of(s.current_x);
        s.pixel_y = pixel_of(s.current_y);
        s.countdown = delay_ticks(looks->delay);
        // A pending phase replaces the advance. Otherwise the walk wraps to its first phase: with
        // 12 phases, 4 of them standing, 11 goes to 4. Without walking phases it wraps to 0.
        if (!take_pending_phase(s) && ++s.phase >= looks->phases)
            s.phase = looks->rest_phases >= looks->phases ? 0 : looks->rest_phases;
    }
    put_in_draw_list(s);
}

void step_animating(SpriteObject& s) {
    if (s.countdown-- > 1) return;
    mark(s);
    if (!take_pending_phase(s)) s.phase = (s.phase + 1) % s.looks->rest_phases;
    s.countdown = delay_ticks(s.looks->delay);
}

}  // namespace

int32_t delay_ticks(int32_t delay_ms) {
    // A delay counts as a further tick once it is within 22 ms of it: 32 ms gives 54 / 55 = 0 and
    // 33 ms gives 1. The 64-bit sum keeps a delay near the int32 maximum from overflowing.
    return static_cast<int32_t>(std::max<int64_t>((int64_t{delay_ms} + 22) / kTickMs, 0));
}

void sprite_move_to(int32_t index, double x, double y) {
    SpriteObject* found = sprite(index);
    if (!found) return;
    SpriteObject& s = *found;
    const SpriteRecord* looks = s.looks.get();
    s.target_x = x;
    s.target_y = y;
    const int32_t px = pixel_of(x), py = pixel_of(y);
    if (!s.visible) {
        s.current_x = x;
        s.current_y = y;
        s.pixel_x = px;
        s.pixel_y = py;
        return;
    }
    if (px == s.pixel_x && py == s.pixel_y) {
        mark(s);
        s.current_x = x;
        s.current_y = y;
        if (s.moving) stop_moving(index, s);
        if (looks->rest_phases == 1) s.phase = 0;
        put_in_draw_list(s);
        join_animating_if_it_qualifies(index, s);
        return;
    }
    leave_animating(index, s);
    const double dx = x - s.current_x, dy = y - s.current_y;
    s.direction = direction_of(std::atan2(dy, dx), looks->directions);
    // The stored angle is that of the chosen direction, not of the path: with 8 directions a
    // heading of 50 degrees is kept as 45.
    s.angle = s.direction * (2 * std::numbers::pi / looks->directions);
    // A sprite already walking keeps its countdown, so new targets neither hurry nor delay its
    // next step; one at rest starts at the next tick.
    if (!s.moving) {
        s.moving = 1;
        s.countdown = 1;
    }
    join(moving_list, index);
    if (s.phase < looks->rest_phases && looks->rest_phases < looks->phases)
        s.phase = looks->rest_phases - 1;  // the next step shows the first walking phase
    // The looks' step counts steps per tile: 2 with dx 3 and dy 4 makes 10 steps of 0.3 and 0.4
    // tiles.
    s.steps_left = rounded(looks->step * std::sqrt(dx * dx + dy * dy), kCountLimit);
    if (s.steps_left <= 0) {
        // A step of 0 means a jump. Any other move that rounds to no steps gets one, which also
        // keeps the divisions below off zero.
        if (looks->step == 0) {
            mark(s);
            s.current_x = x;
            s.current_y = y;
            s.pixel_x = px;
            s.pixel_y = py;
            stop_moving(index, s);
            put_in_draw_list(s);
            join_animating_if_it_qualifies(index, s);
            return;
        }
        s.steps_left = 1;
    }
    s.step_x = dx / s.steps_left;
    s.step_y = dy / s.steps_left;
}

void sprite_turn(int32_t index, double angle) {
    SpriteObject* s = sprite(index);
    if (!s) return;
    const int32_t directions = s->looks->directions;
    const int32_t d = direction_of(angle, directions);
    if (d == s->direction) return;
    s->direction = d;
    s->angle = d * (2 * std::numbers::pi / directions);
    mark(*s);
}

void sprite_show(int32_t index, bool on) {
    SpriteObject* found = sprite(index);
    if (!found || (found->visible != 0) == on) return;
    SpriteObject& s = *found;
    if (on) {
        // Set first, because joining the animating list and marking both ignore a hidden sprite.
        s.visible = 1;
        join(visible_list, index);
        join_animating_if_it_qualifies(index, s);
        mark(s);
        return;
    }
    mark(s);
    s.visible = 0;
    leave(visible_list, index);
    leave_animating(index, s);
    if (s.moving) {
        place_at_target(s);
        stop_moving(index, s);
    }
    const int32_t rest = s.looks->rest_phases;
    if (s.phase >= rest) s.phase %= rest;
}

void sprite_set_looks(int32_t index, const SpriteLooks& looks) {
    SpriteObject* found = sprite(index);
    if (!found || found->looks.get() == looks.get()) return;
    SpriteObject& s = *found;
    const SpriteRecord* old_looks = s.looks.get();
    const SpriteRecord* new_looks = looks.get();
    if (s.visible) {
        if (old_looks->rest_phases > 1 && new_looks->rest_phases == 1) leave_animating(index, s);
        // Has to run before the looks change, since the old picture size decides which tiles are
        // marked.
        mark(s);
    }
    // A walking phase keeps its place in the walk: phase 6 after 4 standing phases is the third
    // walking one, and with 2 standing phases it becomes 4.
    if (s.phase >= old_looks->rest_phases) {
        s.phase += new_looks->rest_phases - old_looks->rest_phases;
        if (s.phase >= new_looks->phases) s.phase = new_looks->rest_phases;
    } else if (s.phase >= new_looks->rest_phases) {
        s.phase = 0;
    }
    s.looks = looks;
    // Catches new looks without walking phases, where the first walking phase set above equals the
    // phase count.
    if (s.phase < 0 || s.phase >= new_looks->phases) s.phase = 0;
    // The stored angle chooses the direction among the new number of them.
    sprite_turn(index, s.angle);
    if (s.visible) join_animating_if_it_qualifies(index, s);
}

void sprite_assign_looks(SpriteObject& entry, const SpriteLooks& looks) {
    SpriteTable& table = sprite_table();
    const int64_t index = &entry - table.data();
    if (table.contains(index))
        sprite_set_looks(static_cast<int32_t>(index), looks);
    else
        entry.looks = looks;
}

void sprite_mark_for_redraw(int32_t index) {
    if (const SpriteObject* s = sprite(index)) mark(*s);
}

void sprite_tick() {
    SpriteTable& table = sprite_table();
    // Both lists are visited from their end; a sprite that arrives leaves
    // the moving list (behind the visit) and may join the animating one.
    for (size_t i = moving_list.size(); i-- > 0;) {
        const int32_t index = moving_list[i];
        if (!table.contains(index) || !table[index].moving) {
            moving_list.erase(moving_list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        step_moving(index, table[index]);
    }
    // A sprite that arrived in the loop above is visited here in the same tick, so a fresh
    // countdown of 2 is already down to 1 afterwards.
    for (size_t i = animating_list.size(); i-- > 0;) {
        const int32_t index = animating_list[i];
        if (!table.contains(index) || !table[index].animating || !table[index].visible ||
            table[index].looks->rest_phases <= 1) {
            animating_list.erase(animating_list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        step_animating(table[index]);
    }
}

void sprite_set_phase(int32_t index, double phase) {
    SpriteObject* s = sprite(index);
    if (!s) return;
    s->pending_phase = rounded(phase, kCountLimit);
    mark(*s);
}

// Predicts without changing anything, so its rules must stay equal to those of step_moving and
// step_animating.
int32_t sprite_next_phase(int32_t index) {
    const SpriteObject* found = sprite(index);
    if (!found) return 0;
    const SpriteObject& s = *found;
    if (has_pending_phase(s)) return s.pending_phase;
    const int32_t phases = s.looks->phases, rest = s.looks->rest_phases;
    if (!s.moving) return rest > 1 ? (s.phase + 1) % rest : s.phase;
    if (s.steps_left <= 0) return (s.phase < rest ? s.phase + 1 : s.phase - rest + 1) % rest;
    if (s.phase + 1 < phases) return s.phase + 1;
    return rest >= phases ? 0 : rest;
}

void sprite_set_status(int32_t index, double status) {
    SpriteObject* s = sprite(index);
    if (!s || s->status == status) return;
    s->status = status;
    s->status_shown = status > -1 ? 1 : 0;
    mark(*s);
}

void sprite_shift(double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    SpriteTable& table = sprite_table();
    // Hidden sprites move too. Target and position shift alike, so a walk under way keeps its
    // steps; pixels are worked out anew from the position so that rounding does not add up.
    for (int32_t i = 0; i < table.count(); ++i) {
        SpriteObject& s = table[i];
        if (dx != 0) {
            s.target_x += dx;
            s.current_x += dx;
            s.pixel_x = pixel_of(s.current_x);
        }
        if (dy != 0) {
            s.target_y += dy;
            s.current_y += dy;
            s.pixel_y = pixel_of(s.current_y);
        }
    }
    mark_all_tiles();
}

// The span looks into the list itself, so a call that adds or removes entries can invalidate it.
std::span<const int32_t> visible_sprites() {
    return visible_list;
}
std::span<const int32_t> moving_sprites() {
    return moving_list;
}
std::span<const int32_t> animating_sprites() {
    return animating_list;
}

// Only the lists are emptied; the flags in the sprite objects stay, and sprite_show does not list
// a sprite again that is already flagged visible.
void clear_sprite_lists() {
    visible_list.clear();
    moving_list.clear();
    animating_list.clear();
}

}  // namespace kv
