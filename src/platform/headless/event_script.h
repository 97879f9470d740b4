#pragma once
// Scripted events for headless runs: a text file of lines "TICK EVENT [ARGS]".
// Blank lines and lines starting with '#' are ignored. TICK counts timer ticks
// from the start of the program (0 = before the first tick).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/result.h"

namespace kv {

struct ScriptedEvent {
    uint64_t tick = 0;
    Message message;
};

// The events sorted by tick (stable), or "LINE: reason" for the first bad line.
Result<std::vector<ScriptedEvent>> parse_event_script(const std::string& text);

}  // namespace kv
