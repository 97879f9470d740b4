// The timer tick runs the filled steps in the table's order and skips the
// sprites and the redraw while the program is paused.
#include <gtest/gtest.h>

#include <string>

#include "core/timer_tick.h"

namespace kv {
namespace {

std::string ran;

template <char kName>
void record() {
    ran += kName;
}

TEST(TimerTick, StepsRunInTheirFixedOrderAndPauseStopsSpritesAndRedraw) {
    // Filled in another order than they run.
    set_tick_step(TickStep::redraw, record<'R'>);
    set_tick_step(TickStep::file_idle, record<'F'>);
    set_tick_step(TickStep::mouse_reset, record<'M'>);
    set_tick_step(TickStep::sprite_motion, record<'S'>);
    set_tick_step(TickStep::network, record<'N'>);
    set_tick_step(TickStep::sound_refill, record<'W'>);
    timer_tick();
    EXPECT_EQ(ran, "MWFNSR");  // joystick and music are empty: skipped

    ran.clear();
    set_program_paused(true);
    timer_tick();
    set_program_paused(false);
    EXPECT_EQ(ran, "MWFN");

    ran.clear();
    set_tick_step(TickStep::network, nullptr);
    timer_tick();
    EXPECT_EQ(ran, "MWFSR");
    for (size_t i = 0; i < static_cast<size_t>(TickStep::count); ++i)
        set_tick_step(static_cast<TickStep>(i), nullptr);
}

}  // namespace
}  // namespace kv
