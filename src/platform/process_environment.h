#pragma once
// The environment of a Linux process: the "Language" setting comes from
// KOVRA_LANGUAGE, the user's default language from the locale variables.
#include <functional>
#include <string>

#include "platform/environment.h"

namespace kv {

// Windows primary language id of a POSIX locale name such as "cs_CZ.UTF-8";
// 9 (English) for "C", "POSIX", an empty name or a language we do not know.
uint32_t language_of_locale(const std::string& locale);

class ProcessEnvironment final : public Environment {
  public:
    // `getenv` is injectable so that tests need not change the real environment.
    using Lookup = std::function<const char*(const char*)>;
    explicit ProcessEnvironment(Lookup getenv_fn = nullptr);

    std::optional<uint32_t> language_setting() override;
    uint32_t user_default_language() override;
    // Linux has no per-process keyboard layout that a program could switch;
    // the request is remembered (for diagnostics) and reported as not loaded.
    bool activate_keyboard_layout(const std::string& name) override;

    const std::string& last_layout_request() const { return last_layout_; }

  private:
    Lookup getenv_;
    std::string last_layout_;
};

}  // namespace kv
