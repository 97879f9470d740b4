#include "library/command_words.h"

namespace kv {

namespace {

bool is_separator(unsigned char c) {
    return c >= 1 && c <= 32;
}

// The word without its quotes: "" becomes ", a lone " disappears.
std::string unquoted(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '"') {
            out += word[i];
        } else if (i + 1 < word.size() && word[i + 1] == '"') {
            out += '"';
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string command_word(std::string_view line, int32_t n) {
    if (n < 0) return {};
    if (size_t end = line.find('\0'); end != std::string_view::npos) line = line.substr(0, end);
    size_t i = 0;
    for (int32_t word = 0;; ++word) {
        while (i < line.size() && is_separator(static_cast<unsigned char>(line[i])))
            ++i;
        if (i == line.size()) return {};
        const size_t start = i;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && is_separator(static_cast<unsigned char>(c)))
                break;
        }
        if (word == n) return unquoted(line.substr(start, i - start));
    }
}

uint32_t return_code_of(double value) {
    // In extended precision, as the interpreter computes: 0.49999999999999994
    // stays below 1 and sets 0.
    const long double v = static_cast<long double>(value) + 0.5L;
    if (!(v >= 1.0L)) return 0;  // below 1 truncates to 0 (and a NaN fails every test)
    if (v >= 4294967295.0L) return 4294967295u;
    return static_cast<uint32_t>(v);
}

}  // namespace kv
