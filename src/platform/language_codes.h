#pragma once
// The two-letter ISO 639-1 codes of the primary language ids: locales name
// their language by them, and sources tag their text blocks with them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

struct LanguageCode {
    const char* code;  // ISO 639-1
    uint32_t id;       // primary language id
};

// Where several codes name one id, the first is the id's own code.
inline constexpr LanguageCode kLanguageCodes[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a}, {"fi", 0x0b}, {"fr", 0x0c},
    {"he", 0x0d}, {"hu", 0x0e}, {"is", 0x0f}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"no", 0x14}, {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1a}, {"sr", 0x1a}, {"bs", 0x1a},
    {"sk", 0x1b}, {"sq", 0x1c}, {"sv", 0x1d}, {"th", 0x1e}, {"tr", 0x1f}, {"ur", 0x20},
    {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27},
};

// The id of a code, in lower case as given.
constexpr std::optional<uint32_t> language_of_code(std::string_view code) {
    for (const LanguageCode& entry : kLanguageCodes)
        if (code == entry.code) return entry.id;
    return std::nullopt;
}

// The code of an id, or null.
constexpr const char* code_of_language(uint32_t id) {
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.id == id) return entry.code;
    return nullptr;
}

}  // namespace kv
