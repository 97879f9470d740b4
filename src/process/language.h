#pragma once
// The language table and the current-language state. Row numbers are the
// language indexes used everywhere; texts are shown in the current language,
// with the fallback language and English behind it.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "process/code_page.h"

namespace kv {

constexpr int kLanguageCount = 23;
constexpr int kEnglishIndex = 5;
constexpr uint32_t kEnglishId = 9;

struct LanguageRow {
    uint32_t id;  // Windows primary language id
    const char* name;
    uint32_t code_page;  // ANSI code page of the texts
    uint32_t charset;    // font character set
    // The runtime's own texts, stored in code page 1250.
    const char* cancel;
    const char* all_files;
    const char* out_of_memory_caption;
    const char* out_of_memory_message;
};

// The marker text kept beside the table in the runtime's data; never read.
extern const char kCompilerMarker[];

LanguageRow& language_row(int index);
// Index of the row with this language id, or -1.
int find_language(uint32_t id);

// Font character set matching an ANSI code page (1 = the default charset).
uint32_t charset_of_code_page(uint32_t code_page);

struct CurrentLanguage {
    int index = kEnglishIndex;
    uint32_t id = kEnglishId;
    uint32_t code_page = kDefaultCodePage;
    uint32_t charset = 0;
    char decimal_separator = '.';
    int fallback_index = kEnglishIndex;
};

const CurrentLanguage& current_language();
const LanguageRow& current_language_row();
// Makes `index` current and derives the rest of the state from its row.
void set_current_language(int index);
// Changes the code page of text conversions (and the font character set that
// goes with it) and keeps the rest of the current language.
void set_current_code_page(uint32_t code_page);

// The system's code page decides the system charset; for 1250, 1253, 1254 and
// 1256 the English row takes that code page and charset, so English texts are
// shown in the system's code page.
void apply_system_code_page(uint32_t code_page);
uint32_t system_charset();

// The language choice: the "Language" setting when present and not 0, else
// the user's default language; an id outside the table keeps English.
int choose_language(std::optional<uint32_t> setting, uint32_t user_default_language);

// The code page of a language's row (kDefaultCodePage when the table does not
// have it).
uint32_t code_page_of_language(uint32_t language_id);

// Asks the host for the keyboard layouts of a language until one loads: the
// 8-digit upper-case hexadecimal of the language id plus k × 0x400, for every
// k that stays below 7168. Returns the one that loaded, or an empty text.
std::string activate_keyboard_layout(Environment& environment, uint32_t language_id);

}  // namespace kv
