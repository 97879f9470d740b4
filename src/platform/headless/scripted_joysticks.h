#pragma once
// The headless joysticks: what the joystick lines of the events file say
// (event_script.h). From a line's tick on, its joystick answers with the raw
// axes and buttons of the line, or is missing after a `none` line; a
// joystick without a line yet is missing, as on a machine without one.
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "platform/event_script.h"
#include "platform/headless/headless_host.h"
#include "platform/joysticks.h"

namespace kv {

class ScriptedJoysticks final : public Joysticks {
  public:
    ScriptedJoysticks(const HeadlessMessages& messages, const std::vector<ScriptedEvent>& events);
    std::optional<JoystickReading> read(int number) override;

  private:
    const HeadlessMessages& messages_;
    std::vector<std::pair<uint64_t, ScriptedJoystick>> lines_;  // in tick order
    size_t next_ = 0;
    std::array<std::optional<JoystickReading>, kCount> now_;
};

}  // namespace kv
