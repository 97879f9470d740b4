#pragma once
// One record per subsystem: how it registers its elements, the step of the
// timer tick it fills, and what it does when the run starts and when it
// stops. The table of records is written once, in its documented order, in
// interp/subsystem_table.cpp (the lowest folder that sees every subsystem;
// docs/architecture.md shows it); nothing else lists the subsystems.
//
// The table's order is the order of shutdown: the runtime stops the records
// one after another from the first to the last, and starts them in the same
// order before the main call. The tick steps run in their own fixed order
// (TickStep, core/timer_tick.h), whatever a record's place in the table;
// every step belongs to exactly one record.
//
// A subsystem still to come has its record already, at its place: its
// elements are `no_elements_yet`, and its step (if it has one) is named with
// no function, so the step does nothing until the subsystem fills it.
#include <span>
#include <string_view>

#include "core/timer_tick.h"

namespace kv {

using SubsystemFunction = void (*)();

// The elements of a subsystem still to come: it registers nothing yet.
void no_elements_yet();

// A record's tick step when it has none.
constexpr TickStep kNoTickStep = TickStep::count;

struct SubsystemRecord {
    std::string_view name;
    // Registers the subsystem's compile forms in the catalogue; null for a
    // part that has no elements of its own (the display's are the pictures',
    // the main timer has none).
    SubsystemFunction register_elements = nullptr;
    TickStep tick_step = kNoTickStep;
    TickFunction tick = nullptr;      // null: the step does nothing yet
    SubsystemFunction start = nullptr;  // when the run starts (after the main window exists)
    SubsystemFunction stop = nullptr;   // at shutdown
};

// Registers every record's elements and fills the tick steps, in table order.
void register_subsystems(std::span<const SubsystemRecord> table);
// The run's start and the shutdown: every record's start, then (after the
// main call) every record's stop, in table order.
void start_subsystems(std::span<const SubsystemRecord> table);
void stop_subsystems(std::span<const SubsystemRecord> table);

}  // namespace kv
