// The subsystem table: every step of the timer tick has exactly one owner,
// every service is filled by its owner, and registering the table fills
// the steps it names (in the tick's order, whatever the table's).
#include "interp/subsystem_table.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "core/timer_tick.h"
#include "interp/elements.h"

namespace kv {
namespace {

TEST(SubsystemTable, EveryTickStepHasOneOwnerAndEveryNameIsListedOnce) {
    std::array<int, static_cast<size_t>(TickStep::count)> owners{};
    std::set<std::string> names;
    for (const SubsystemRecord& s : subsystem_table()) {
        EXPECT_TRUE(names.insert(std::string(s.name)).second) << s.name << " is listed twice";
        if (s.tick_step == kNoTickStep) {
            EXPECT_EQ(s.tick, nullptr) << s.name << " has a tick function but no step";
            continue;
        }
        ++owners[static_cast<size_t>(s.tick_step)];
        // A subsystem still to come names its step but fills nothing yet.
        if (s.register_elements == no_elements_yet)
            EXPECT_EQ(s.tick, nullptr) << s.name;
        else
            EXPECT_NE(s.tick, nullptr) << s.name << " names a step it does not fill";
    }
    for (size_t step = 0; step < owners.size(); ++step)
        EXPECT_EQ(owners[step], 1) << "tick step " << step;
}

TEST(SubsystemTable, EveryServiceIsFilledByItsOwner) {
    const Services defaults;
    const Services& filled = filled_services();
    EXPECT_NE(filled.console_mode, defaults.console_mode);
    EXPECT_NE(filled.caption_shown, defaults.caption_shown);
    EXPECT_NE(filled.restore_console_title, defaults.restore_console_title);
    EXPECT_NE(filled.redraw, defaults.redraw);
    EXPECT_NE(filled.show_main_window, defaults.show_main_window);
    EXPECT_NE(filled.picture_cursor, defaults.picture_cursor);
    EXPECT_NE(filled.shown_caption, defaults.shown_caption);
    EXPECT_NE(filled.refresh_window_texts, defaults.refresh_window_texts);
    EXPECT_NE(filled.area_resized_in_full_screen, defaults.area_resized_in_full_screen);
    EXPECT_NE(filled.music_done, defaults.music_done);
    EXPECT_NE(filled.wait_until, defaults.wait_until);
    // A new entry joins this list: the structure's size counts the entries.
    EXPECT_EQ(sizeof(Services), 11 * sizeof(void (*)()));
}

std::string ran;
template <char kName>
void record() {
    ran += kName;
}
void registered() {
    ran += 'e';
}

TEST(SubsystemTable, RegisteringFillsTheStepsInTheTicksOrderAndStopsRunInTheTablesOrder) {
    for (size_t i = 0; i < static_cast<size_t>(TickStep::count); ++i)
        set_tick_step(static_cast<TickStep>(i), nullptr);
    const SubsystemRecord table[] = {
        {.name = "redraws", .register_elements = registered, .tick_step = TickStep::redraw,
         .tick = record<'R'>, .stop = record<'1'>},
        {.name = "still to come", .register_elements = no_elements_yet,
         .tick_step = TickStep::joystick},
        {.name = "mouse", .register_elements = registered, .tick_step = TickStep::mouse_reset,
         .tick = record<'M'>, .stop = record<'2'>},
    };
    register_subsystems(table);
    EXPECT_EQ(ran, "ee");
    ran.clear();
    timer_tick();
    EXPECT_EQ(ran, "MR");
    ran.clear();
    stop_subsystems(table);
    EXPECT_EQ(ran, "12");
    for (size_t i = 0; i < static_cast<size_t>(TickStep::count); ++i)
        set_tick_step(static_cast<TickStep>(i), nullptr);
}

}  // namespace
}  // namespace kv
