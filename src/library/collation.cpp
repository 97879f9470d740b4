/*
 * Orders two texts by the rules of a locale, using ICU. Both public comparisons rest on compare,
 * which converts the texts to UTF-16 and asks the collator once or twice, depending on hyphens and
 * apostrophes. The collator and its locale name are shared by the whole process; they are set on
 * first need from the environment, or earlier by set_collation_locale, which closes the collator
 * it replaces.
 */
#include "library/collation.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "library/code_page_text.h"
#include "platform/unicode_library.h"
#include "process/language.h"
#include "process/memory.h"

namespace kv {

namespace {

UCollator* g_collator = nullptr;
// Kept apart from the pointer because null is also the lasting result of a failed open; without
// the flag, each comparison that needs the collator would try to open it again.
bool g_collator_chosen = false;
std::string g_locale;

// "cs_CZ.UTF-8@euro" -> "cs_CZ"; "C" and "POSIX" -> "" (the root order).
std::string icu_locale_name(std::string_view posix) {
    // With neither character present, end is npos and the whole name is kept. The names are tested
    // after the cut, so "C.UTF-8" gives the root order too.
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
        // The conversion adds a 0 unit, hence the strict comparison: 255 characters fill the 256
        // inline units, while 256 characters need an allocation of 257 units, two bytes each.
        units_ = text.length() < kInline ? inline_
                                         : static_cast<char16_t*>(memory::allocate(
                                               (static_cast<std::size_t>(text.length()) + 1) * 2));
        length_ = text_to_utf16(text, units_);
    }
    ~Utf16() {
        if (units_ != inline_) memory::free(units_);
    }
    // units_ can point into the object itself, so a plain copy would refer to the other object's
    // buffer, or free the same block twice.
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
    // Answers before any conversion and without opening the collator.
    if (a.shares_with(b)) return UCOL_EQUAL;
    Utf16 ua(a), ub(b);
    UCollator* c = collator();
    if (!c) {
        // No collator at all (ICU without data): the order of the UTF-16 units.
        int32_t n = std::min(ua.length(), ub.length());
        for (int32_t i = 0; i < n; ++i)
            if (ua.units()[i] != ub.units()[i])
                return ua.units()[i] < ub.units()[i] ? UCOL_LESS : UCOL_GREATER;
        // The common part is equal, so the shorter text sorts first: "ab" before "abc".
        return ua.length() == ub.length() ? UCOL_EQUAL
                                          : (ua.length() < ub.length() ? UCOL_LESS : UCOL_GREATER);
    }
    // The word order: hyphens and apostrophes do not count in the first
    // comparison ("co-op" sorts after "coa", "it's" after "ita"); only texts
    // equal without them are told apart by them ("coop" before "co-op").
    auto is_word_mark = [](UChar u) { return u == u'-' || u == u'\''; };
    const bool marked = std::any_of(ua.units(), ua.units() + ua.length(), is_word_mark) ||
                        std::any_of(ub.units(), ub.units() + ub.length(), is_word_mark);
    if (marked) {
        auto strip = [&](const Utf16& t) {
            std::u16string out;
            out.reserve(static_cast<std::size_t>(t.length()));
            for (int32_t i = 0; i < t.length(); ++i)
                if (!is_word_mark(t.units()[i])) out.push_back(t.units()[i]);
            return out;
        };
        std::u16string sa = strip(ua), sb = strip(ub);
        UCollationResult words = unicode::compare(c, reinterpret_cast<const UChar*>(sa.data()),
                                              static_cast<int32_t>(sa.size()),
                                              reinterpret_cast<const UChar*>(sb.data()),
                                              static_cast<int32_t>(sb.size()));
        if (words != UCOL_EQUAL) return words;
        // Equal but for the marks: the text with fewer of them sorts first.
        const std::size_t marks_a = static_cast<std::size_t>(ua.length()) - sa.size();
        const std::size_t marks_b = static_cast<std::size_t>(ub.length()) - sb.size();
        // The length lost by stripping is the number of marks: "co-op" shrinks from 5 units to 4
        // and has one, "coop" has none.
        if (marks_a != marks_b) return marks_a < marks_b ? UCOL_LESS : UCOL_GREATER;
    }
    // Reached when neither text has marks, or when both have equally many; the full texts then let
    // the collator tell different positions of the marks apart.
    return unicode::compare(c, ua.units(), ua.length(), ub.units(), ub.length());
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
        // A variable that is set but empty counts as unset, and the search goes on to the next
        // name.
        if (value && *value) return value;
    }
    return {};
}

void set_collation_locale(std::string_view posix_locale) {
    if (g_collator) unicode::close_collator(g_collator);
    g_locale = icu_locale_name(posix_locale);
    UErrorCode status = U_ZERO_ERROR;
    g_collator = unicode::open_collator(g_locale.c_str(), &status);
    // ICU reports a fallback to the root rules as a warning, which is not a failure here; g_locale
    // then keeps the requested name.
    if (U_FAILURE(status)) {
        if (g_collator) unicode::close_collator(g_collator);
        // ICU calls return at once when the status passed in already holds a failure, so it must
        // be reset before the second attempt.
        status = U_ZERO_ERROR;
        g_locale.clear();
        g_collator = unicode::open_collator("", &status);
        if (U_FAILURE(status)) g_collator = nullptr;
    }
    g_collator_chosen = true;
}

const std::string& collation_locale() {
    // Makes the choice of locale happen first, so the name is valid even before any comparison.
    collator();
    return g_locale;
}

}  // namespace kv
