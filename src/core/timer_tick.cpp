#include "core/timer_tick.h"

#include <array>
#include <cstddef>

namespace kv {

namespace {

std::array<TickFunction, static_cast<size_t>(TickStep::count)> steps{};
bool paused = false;

}  // namespace

void set_tick_step(TickStep step, TickFunction function) {
    steps[static_cast<size_t>(step)] = function;
}

void timer_tick() {
    // The table's order is the enum's; pausing stops the table at the sprites.
    const auto end = paused ? TickStep::sprite_motion : TickStep::count;
    for (size_t i = 0; i < static_cast<size_t>(end); ++i)
        if (steps[i]) steps[i]();
}

bool program_paused() {
    return paused;
}

void set_program_paused(bool value) {
    paused = value;
}

}  // namespace kv
