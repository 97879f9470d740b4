#include "platform/headless/scripted_joysticks.h"

namespace kv {

ScriptedJoysticks::ScriptedJoysticks(const HeadlessMessages& messages,
                                     const std::vector<ScriptedEvent>& events)
    : messages_(messages) {
    for (const ScriptedEvent& e : events)
        if (e.joystick) lines_.emplace_back(e.tick, *e.joystick);
}

std::optional<JoystickReading> ScriptedJoysticks::read(int number) {
    if (number < 0 || number >= kCount) return std::nullopt;
    // The lines of every tick delivered so far (the events file's ticks are
    // the timer ticks the messages have brought).
    for (; next_ < lines_.size() && lines_[next_].first <= messages_.ticks(); ++next_) {
        const ScriptedJoystick& line = lines_[next_].second;
        now_[line.number] = line.reading;
    }
    return now_[number];
}

}  // namespace kv
