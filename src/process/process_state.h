#pragma once
// What the runtime keeps about its own process for the rest of the system.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "process/code_page.h"
#include "process/tick_length.h"

namespace kv {

struct ProcessState {
    // The program's own path and its command line, as bytes of the current
    // code page (the program sees them as texts).
    std::string program_path;
    std::string command_line;
    int32_t return_code = 0;
    // Period of the main timer, as start-up chose it: one tick (kTickMs)
    // headless, kWindowTimerPeriodMs in a window.
    uint32_t timer_period_ms = kTickMs;
    uint32_t random_seed = 0;
    uint32_t system_code_page = kDefaultCodePage;
};

ProcessState& process();

// The random seed of start-up, from the local time (wrapping 32-bit arithmetic).
uint32_t random_seed_from(const LocalTime& t);

// x87 extended precision (64-bit mantissa), rounding to nearest, every
// floating-point exception masked, for the whole run.
void set_up_floating_point();

}  // namespace kv
