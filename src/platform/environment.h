#pragma once
// What the process learns from its surroundings: the "Language" setting, the
// user's default language (whose code page is the system's code page), the
// keyboard layouts.
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class Environment {
  public:
    virtual ~Environment() = default;
    // The "Language" setting (a primary language id); empty when not set.
    virtual std::optional<uint32_t> language_setting() = 0;
    // Primary language id of the user's default language (9 = English).
    virtual uint32_t user_default_language() = 0;
    // Loads and activates a keyboard layout named by 8 hex digits; false when
    // the system has no such layout.
    virtual bool activate_keyboard_layout(const std::string& name) = 0;
};

}  // namespace kv
