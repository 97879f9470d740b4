#pragma once
// Run-time notices: what the language does silently (a call beyond the depth
// budget is skipped, an item that cannot compile is left out, `wait` in
// console mode waits without a window…), told on stderr when the user asks
// for it (`kovra run --warn`). Each kind is told once per run; the program's
// behaviour never changes. Off, a notice costs one test of a flag, and every
// place that gives one is already off the fast path.
#include <cstdint>
#include <string_view>

namespace kv {

enum class Notice : uint8_t {
    item_left_out,    // the compiler left an item out of the program
    call_depth,       // a call beyond the call-depth budget was skipped
    wait_in_console,  // a wait in console mode
    count,
};

void enable_notices(bool on);
bool notices_enabled();

// Tells `text` on stderr as one line, the first time this kind arrives.
void notice(Notice kind, std::string_view text);

}  // namespace kv
