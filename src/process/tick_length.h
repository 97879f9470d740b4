#pragma once
// The timer tick of the language's timing rules, written once: every count
// of ticks, every default that is "one tick" and the main timer's period
// come from here.
#include <cstdint>

namespace kv {

// A tick counts as 55 ms: the main timer's period in a headless run, and
// the usual delay of a sprite's animation phase.
constexpr uint32_t kTickMs = 55;
// Seconds become ticks at the timer's exact rate, 18.20648 per second, of
// which 55 ms is the rounded length (so `wait 100` is 1821 ticks, not 1818).
constexpr double kTicksPerSecond = 18.20648;
// A window's timer ticks every 60 ms, as the language's timer does on
// current systems; only headless runs keep kTickMs, so that their virtual
// time is the same on every machine.
constexpr uint32_t kWindowTimerPeriodMs = 60;

}  // namespace kv
