/*
 * Reads an events file in which "quit" is the only event and returns its events in tick order. A
 * stream yields the lines, a second one splits each into words, and the first bad line ends the
 * parse with its number and a reason.
 */
#include "platform/headless/event_script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace kv {

Result<std::vector<ScriptedEvent>> parse_event_script(const std::string& text) {
    std::vector<ScriptedEvent> events;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the '\r' of a Windows line end in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string tick_word, event;
        if (!(words >> tick_word) || tick_word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            return failure(std::to_string(number) + ": " + why);
        };
        uint64_t tick = 0;
        const char* end = tick_word.data() + tick_word.size();
        const auto [stop, problem] = std::from_chars(tick_word.data(), end, tick);
        // The number must fill the whole word, so "12x" is refused although 12 was read.
        if (problem != std::errc{} || stop != end)
            return fail("expected a tick number, found '" + tick_word + "'");
        if (!(words >> event)) return fail("expected an event after the tick");
        ScriptedEvent scripted{tick, {}};
        if (event == "quit") {
            scripted.message = QuitMessage{};
        } else {
            return fail("unknown event '" + event + "' (known: quit)");
        }
        std::string extra;
        // Even a trailing '#' remark is refused here; comments need their own line.
        if (words >> extra) return fail("unexpected '" + extra + "' after " + event);
        events.push_back(scripted);
    }
    // Stable, so events of the same tick keep their file order.
    std::stable_sort(
        events.begin(), events.end(),
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
    return events;
}

}  // namespace kv
