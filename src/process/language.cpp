/*
 * Keeps a table of languages and one record of the language in force, derived from it. An id
 * becomes a row index by linear search, and set_current_language copies that row's values into the
 * record, which callers then read. Because these are copies, a later change to a row reaches the
 * record only when the language is set again. So apply_system_code_page, which can rewrite the
 * English row, has to run before English is set for the record to show its code page.
 */
#include "process/language.h"

#include <cstdio>

#include "process/code_page.h"

namespace kv {

namespace {

#define KV_ENGLISH_TEXTS                          \
    "Cancel", "All files", "Insufficient Memory", \
        "Sorry, this program will be terminated due to the insufficient memory!"

// Row order matters: kEnglishIndex and the three constants below are positions in this table. A
// text is split after a hex escape when the next letter is also a hex digit, because \x9a followed
// directly by e would be read as one longer escape.
LanguageRow rows[kLanguageCount] = {
    {2, "Bulgarian", 1251, 204, KV_ENGLISH_TEXTS},
    {5, "Czech", 1250, 238, "Storno",
     "V\x9a"
     "echny soubory",
     "Nedostatek pam\xecti",
     "Lituji, program bude ukon\xe8"
     "en z d\xf9vodu nedostatku pam\xecti!"},
    {6, "Danish", 1252, 0, KV_ENGLISH_TEXTS},
    {7, "German", 1252, 0, "Abbrechen", "Alle Dateien", "Speicherplatzmangel",
     "Ich bedauere, das Programm wird wegen Speicherplatzmangel beendet!"},
    {8, "Greek", 1253, 161, KV_ENGLISH_TEXTS},
    {9, "English", 1252, 0, KV_ENGLISH_TEXTS},
    {10, "Spanish", 1252, 0, KV_ENGLISH_TEXTS},
    {11, "Finnish", 1257, 186, KV_ENGLISH_TEXTS},
    {12, "French", 1252, 0, KV_ENGLISH_TEXTS},
    {14, "Hungarian", 1250, 238, KV_ENGLISH_TEXTS},
    {15, "Icelandic", 1257, 186, KV_ENGLISH_TEXTS},
    {16, "Italian", 1252, 0, KV_ENGLISH_TEXTS},
    {19, "Dutch", 1252, 0, KV_ENGLISH_TEXTS},
    {20, "Norwegian", 1257, 186, KV_ENGLISH_TEXTS},
    {21, "Polish", 1250, 238, "Anuluj", "Wszystkie pliki",
     "Brak pami\xea"
     "ci",
     "\xaf"
     "a\xb3uj\xea, program b\xea"
     "dzie zako\xf1"
     "czeny z powodu braku pami\xea"
     "ci!"},
    {22, "Portuguese", 1252, 0, KV_ENGLISH_TEXTS},
    {24, "Romanian", 1251, 204, KV_ENGLISH_TEXTS},
    {25, "Russian", 1251, 204, KV_ENGLISH_TEXTS},
    {26, "Croatian", 1250, 238, KV_ENGLISH_TEXTS},
    {27, "Slovak", 1250, 238, "Storno",
     "V\x9a"
     "etky s\xfa"
     "bory",
     "Nedostatok pam\xe4ti",
     "\xbcutujem, program bude ukon\xe8"
     "en\xfd z d\xf4vodu nedostatku pam\xe4ti!"},
    {28, "Albanian", 1253, 161, KV_ENGLISH_TEXTS},
    {29, "Swedish", 1257, 186, KV_ENGLISH_TEXTS},
    {31, "Turkish", 1254, 162, KV_ENGLISH_TEXTS},
};

#undef KV_ENGLISH_TEXTS

constexpr int kCzech = 1, kPolish = 14, kSlovak = 19;

CurrentLanguage current;
uint32_t system_charset_value = 0;

}  // namespace

const char kCompilerMarker[] = "Tolvek 32-compiler";

LanguageRow& language_row(int index) {
    return rows[index];
}

int find_language(uint32_t id) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (rows[i].id == id) return i;
    return -1;
}

uint32_t charset_of_code_page(uint32_t code_page) {
    switch (code_page) {
        case 1250:
            return 238;
        case 1251:
            return 204;
        case 1252:
            return 0;
        case 1253:
            return 161;
        case 1254:
            return 162;
        case 1256:
            return 178;
        case 1257:
            return 186;
        default:
            return 1;
    }
}

const CurrentLanguage& current_language() {
    return current;
}
// Valid before a language is set, since the record starts on the English index; exit_out_of_memory
// takes its texts from here.
const LanguageRow& current_language_row() {
    return rows[current.index];
}

void set_current_language(int index) {
    if (index < 0 || index >= kLanguageCount) index = kEnglishIndex;
    const LanguageRow& row = rows[index];
    current.index = index;
    current.id = row.id;
    current.code_page = row.code_page;
    current.charset = row.charset;
    // Tested on the index, so English keeps the point even when its row has taken another code
    // page.
    current.decimal_separator = index == kEnglishIndex ? '.' : ',';
    switch (index) {
        case kCzech:
            current.fallback_index = kSlovak;
            break;
        case kPolish:
        case kSlovak:
            current.fallback_index = kCzech;
            break;
        default:
            current.fallback_index = kEnglishIndex;
    }
}

// The row is left alone, so the next set_current_language replaces both values with the row's own.
void set_current_code_page(uint32_t code_page) {
    current.code_page = code_page;
    current.charset = charset_of_code_page(code_page);
}

void apply_system_code_page(uint32_t code_page) {
    system_charset_value = charset_of_code_page(code_page);
    // With 1250 the English row gets 1250 and 238; with 1251 it stays as it is and only the system
    // charset changes, to 204.
    if (code_page == 1250 || code_page == 1253 || code_page == 1254 || code_page == 1256) {
        rows[kEnglishIndex].code_page = code_page;
        rows[kEnglishIndex].charset = system_charset_value;
    }
}

uint32_t system_charset() {
    return system_charset_value;
}

int choose_language(std::optional<uint32_t> setting, uint32_t user_default_language) {
    // Only the user default is masked: 0x0405 gives 5, the Czech row at index 1. A setting is
    // matched whole.
    uint32_t id = (setting && *setting != 0) ? *setting : (user_default_language & 0xff);
    int index = find_language(id);
    return index >= 0 ? index : kEnglishIndex;
}

std::string activate_keyboard_layout(Environment& environment, uint32_t language_id) {
    // Language 5 tries 00000005, 00000405 and so on up to 00001805, seven names; an id of 7168 or
    // more tries none.
    for (uint32_t layout = language_id; layout < 7168; layout += 0x400) {
        char name[16];
        std::snprintf(name, sizeof name, "%08X", layout);
        if (environment.activate_keyboard_layout(name)) return name;
    }
    return {};
}

uint32_t code_page_of_language(uint32_t language_id) {
    int index = find_language(language_id);
    return index >= 0 ? rows[index].code_page : kDefaultCodePage;
}

}  // namespace kv
