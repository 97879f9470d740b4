#pragma once
// Scripted events for headless runs: a text file of lines "TICK EVENT [ARGS]".
// Blank lines and lines starting with '#' are ignored. TICK counts timer ticks
// from the start of the program (0 = before the first tick).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace kv {

struct ScriptedEvent {
    uint64_t tick = 0;
    Message message;
};

struct EventScript {
    std::vector<ScriptedEvent> events;  // sorted by tick, stable
    std::string error;                  // "LINE: reason" when parsing failed
    bool ok() const { return error.empty(); }
};

EventScript parse_event_script(const std::string& text);

}  // namespace kv
