#include "library/collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>

#include "library/code_page_text.h"
#include "process/language.h"
#include "process/memory.h"

namespace kv {

namespace {

UCollator* g_collator = nullptr;
bool g_collator_chosen = false;
std::string g_locale;

// "cs_CZ.UTF-8@euro" -> "cs_CZ"; "C" and "POSIX" -> "" (the root order).
std::string icu_locale_name(std::string_view posix) {
    std::size_t end = posix.find_first_of(".@");
    std::string_view name = posix.substr(0, end);
    if (name == "C" || name == "POSIX") return {};
    return std::string(name);
}

UCollator* collator() {
    if (!g_collator_chosen) set_collation_locale(collation_locale_from_environment());
    return g_collator;
}

// The text in UTF-16, in a small buffer of its own or an allocated one.
class Utf16 {
  public:
    explicit Utf16(const TextHandle& text) {
        units_ = text.length() < kInline ? inline_
                                         : static_cast<char16_t*>(memory::allocate(
                                               (static_cast<std::size_t>(text.length()) + 1) * 2));
        length_ = text_to_utf16(text, units_);
    }
    ~Utf16() {
        if (units_ != inline_) memory::free(units_);
    }
    Utf16(const Utf16&) = delete;
    Utf16& operator=(const Utf16&) = delete;

    const UChar* units() const { return units_; }
    int32_t length() const { return length_; }

  private:
    static constexpr int32_t kInline = 256;
    char16_t inline_[kInline];
    char16_t* units_;
    int32_t length_;
};

UCollationResult compare(const TextHandle& a, const TextHandle& b) {
    if (a.shares_with(b)) return UCOL_EQUAL;
    Utf16 ua(a), ub(b);
    UCollator* c = collator();
    if (!c) {
        // No collator at all (ICU without data): the order of the UTF-16 units.
        int32_t n = std::min(ua.length(), ub.length());
        for (int32_t i = 0; i < n; ++i)
            if (ua.units()[i] != ub.units()[i])
                return ua.units()[i] < ub.units()[i] ? UCOL_LESS : UCOL_GREATER;
        return ua.length() == ub.length() ? UCOL_EQUAL
                                          : (ua.length() < ub.length() ? UCOL_LESS : UCOL_GREATER);
    }
    return ucol_strcoll(c, ua.units(), ua.length(), ub.units(), ub.length());
}

}  // namespace

bool text_ordered(const TextHandle& a, const TextHandle& b) {
    return compare(a, b) != UCOL_GREATER;
}

bool text_greater(const TextHandle& a, const TextHandle& b) {
    return compare(a, b) == UCOL_GREATER;
}

std::string collation_locale_from_environment() {
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

void set_collation_locale(std::string_view posix_locale) {
    if (g_collator) ucol_close(g_collator);
    g_locale = icu_locale_name(posix_locale);
    UErrorCode status = U_ZERO_ERROR;
    g_collator = ucol_open(g_locale.c_str(), &status);
    if (U_FAILURE(status)) {
        if (g_collator) ucol_close(g_collator);
        status = U_ZERO_ERROR;
        g_locale.clear();
        g_collator = ucol_open("", &status);
        if (U_FAILURE(status)) g_collator = nullptr;
    }
    g_collator_chosen = true;
}

const std::string& collation_locale() {
    collator();
    return g_locale;
}

}  // namespace kv
