#include "platform/headless/event_script.h"

#include <algorithm>
#include <sstream>

namespace kv {

EventScript parse_event_script(const std::string& text) {
    EventScript script;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string tick_word, event;
        if (!(words >> tick_word) || tick_word[0] == '#') continue;
        auto fail = [&](const std::string& why) {
            script.error = std::to_string(number) + ": " + why;
            script.events.clear();
            return script;
        };
        uint64_t tick = 0;
        try {
            size_t used = 0;
            if (tick_word[0] == '-') throw std::invalid_argument("negative");
            tick = std::stoull(tick_word, &used);
            if (used != tick_word.size()) throw std::invalid_argument("junk");
        } catch (const std::exception&) {
            return fail("expected a tick number, found '" + tick_word + "'");
        }
        if (!(words >> event)) return fail("expected an event after the tick");
        ScriptedEvent scripted{tick, {}};
        if (event == "quit") {
            scripted.message = QuitMessage{};
        } else {
            return fail("unknown event '" + event + "' (known: quit)");
        }
        std::string extra;
        if (words >> extra) return fail("unexpected '" + extra + "' after " + event);
        script.events.push_back(scripted);
    }
    std::stable_sort(
        script.events.begin(), script.events.end(),
        [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.tick < b.tick; });
    return script;
}

}  // namespace kv
