/*
 * Answers language queries from environment variables, read through one injectable lookup at each
 * call. The explicit setting is taken as a number, while the user's default comes from a locale
 * name cut down to its lower-case language code.
 */
#include "platform/process_environment.h"

#include <cstdlib>
#include <cstring>

#include "platform/language_codes.h"

namespace kv {

namespace {

constexpr uint32_t kEnglish = 9;

}  // namespace

uint32_t language_of_locale(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return language_of_code(code).value_or(kEnglish);
}

ProcessEnvironment::ProcessEnvironment(Lookup getenv_fn)
    : getenv_(getenv_fn ? std::move(getenv_fn)
                        : Lookup([](const char* n) { return std::getenv(n); })) {}

std::optional<uint32_t> ProcessEnvironment::language_setting() {
    const char* value = getenv_("KOVRA_LANGUAGE");
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    // Base 0 takes decimal, hexadecimal and octal, so 0x409 and 1033 give the same id.
    unsigned long id = std::strtoul(value, &end, 0);
    if (*end != '\0' || id > 0xffffffffUL) return std::nullopt;  // not a number: as if unset
    return static_cast<uint32_t>(id);
}

uint32_t ProcessEnvironment::user_default_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv_(name);
        // The first variable that is not empty decides, even when its language turns out to be
        // unknown.
        if (value && *value) return language_of_locale(value);
    }
    return kEnglish;
}

bool ProcessEnvironment::activate_keyboard_layout(const std::string& name) {
    last_layout_ = name;
    return false;
}

}  // namespace kv
