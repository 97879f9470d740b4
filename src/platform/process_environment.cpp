#include "platform/process_environment.h"

#include <cstdlib>
#include <cstring>

namespace kv {

namespace {

struct LocaleLanguage {
    const char* code;  // ISO 639-1
    uint32_t id;       // Windows primary language id
};

constexpr LocaleLanguage kLocaleLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
    {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1a}, {"sr", 0x1a}, {"bs", 0x1a},
    {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27},
};

constexpr uint32_t kEnglish = 9;

}  // namespace

uint32_t language_of_locale(const std::string& locale) {
    std::string code = locale.substr(0, locale.find_first_of("_.@"));
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& entry : kLocaleLanguages)
        if (code == entry.code) return entry.id;
    return kEnglish;
}

ProcessEnvironment::ProcessEnvironment(Lookup getenv_fn)
    : getenv_(getenv_fn ? std::move(getenv_fn)
                        : Lookup([](const char* n) { return std::getenv(n); })) {}

std::optional<uint32_t> ProcessEnvironment::language_setting() {
    const char* value = getenv_("KOVRA_LANGUAGE");
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    unsigned long id = std::strtoul(value, &end, 0);
    if (*end != '\0' || id > 0xffffffffUL) return std::nullopt;  // not a number: as if unset
    return static_cast<uint32_t>(id);
}

uint32_t ProcessEnvironment::user_default_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv_(name);
        if (value && *value) return language_of_locale(value);
    }
    return kEnglish;
}

bool ProcessEnvironment::activate_keyboard_layout(const std::string& name) {
    last_layout_ = name;
    return false;
}

}  // namespace kv
