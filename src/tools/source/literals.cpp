#include "tools/source/literals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>

namespace kv {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// An unlisted letter stands for itself, which is right for the quote and the backslash;
// escape_length is what refuses unknown letters.
char letter_escape(char e) {
    switch (e) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return e;  // \\ and \"
    }
}

}  // namespace

Result<size_t> escape_length(std::string_view s, size_t at) {
    if (at + 1 >= s.size()) return failure("a text that ends in \\, expected an escape and a closing \"");
    const char e = s[at + 1];
    if (e == 'x') {
        if (at + 3 >= s.size() || hex_value(s[at + 2]) < 0 || hex_value(s[at + 3]) < 0)
            return failure("a bad escape, expected \\x and two hexadecimal digits");
        return size_t{4};
    }
    if (e == '\\' || e == '"' || e == 'n' || e == 'r' || e == 't') return size_t{2};
    return failure("an unknown escape, expected \\\\, \\\", \\n, \\r, \\t or \\xNN");
}

// Does not report errors: a lone backslash at the end is kept as a character, and \x without two
// digits becomes a plain x. The body a\x41\n gives three parts: "a", the raw byte 0x41 and a line
// feed.
std::vector<LiteralPart> literal_parts(std::string_view body) {
    std::vector<LiteralPart> parts;
    // Neighbouring characters share one part; a raw byte closes it, so the next character starts a
    // new one.
    auto chars = [&]() -> std::string& {
        if (parts.empty() || parts.back().raw_byte) parts.push_back({});
        return parts.back().text;
    };
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 >= body.size()) {
            chars().push_back(body[i]);
            continue;
        }
        const char e = body[++i];
        if (e == 'x' && i + 2 < body.size() && hex_value(body[i + 1]) >= 0 &&
            hex_value(body[i + 2]) >= 0) {
            parts.push_back({true, std::string(1, static_cast<char>(hex_value(body[i + 1]) * 16 +
                                                                    hex_value(body[i + 2])))});
            // Skips the two digits; the loop's own step then passes the last of them.
            i += 2;
        } else {
            chars().push_back(letter_escape(e));
        }
    }
    return parts;
}

std::string unescape(std::string_view body) {
    std::string out;
    for (const LiteralPart& p : literal_parts(body))
        out += p.text;
    return out;
}

std::string quote_text(std::string_view bytes, bool escape_high) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 on compare as large values and index kHex correctly.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            // The three letter escapes come before the control character test, which would
            // otherwise write them as \x0a, \x0d and \x09.
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f || (escape_high && c >= 0x80)) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

std::string hex_text(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// `out` is written only on success. An empty `hex` succeeds and gives no bytes.
bool bytes_from_hex(std::string_view hex, std::string& out) {
    if (hex.size() % 2) return false;
    std::string bytes;
    for (size_t k = 0; k < hex.size(); k += 2) {
        const int high = hex_value(hex[k]), low = hex_value(hex[k + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    out = std::move(bytes);
    return true;
}

namespace {

// Edits between a and b (optimal string alignment), or more than `limit`.
size_t edit_distance(std::string_view a, std::string_view b, size_t limit) {
    const size_t n = a.size(), m = b.size();
    // The lengths alone force at least this many edits, so a hopeless pair costs no table.
    if ((n > m ? n - m : m - n) > limit) return limit + 1;
    // Three rows of the table are enough: `now` for the first i letters of a, `row` for i - 1 and
    // `before` for i - 2, which only the swap case needs.
    std::vector<size_t> before(m + 1), row(m + 1), now(m + 1);
    for (size_t j = 0; j <= m; ++j)
        row[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        now[0] = i;
        size_t best = now[0];
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            now[j] = std::min({row[j] + 1, now[j - 1] + 1, row[j - 1] + cost});
            // Two neighbouring letters swapped count as one edit, so "ab" and "ba" are 1 apart,
            // not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                now[j] = std::min(now[j], before[j - 2] + 1);
            best = std::min(best, now[j]);
        }
        // Later rows cannot come back under the limit. Adjacent rows' minima differ by at most
        // one, so even a swap, which reaches back two rows and adds 1, ends above it.
        if (best > limit) return limit + 1;
        // Moves the rows on without copying; `now` gets the oldest buffer, which the next pass
        // overwrites.
        before.swap(row);
        row.swap(now);
    }
    return row[m];
}

bool is_subsequence(std::string_view part, std::string_view whole) {
    size_t i = 0;
    for (char c : whole)
        if (i < part.size() && part[i] == c) ++i;
    return i == part.size();
}

}  // namespace

std::optional<std::string> closest_name(std::string_view name,
                                        const std::vector<std::string_view>& names) {
    // One slip in a short name, about one in three in a longer one.
    const size_t limit = std::max<size_t>(1, name.size() / 3);
    std::optional<std::string> best;
    // Starts one above the limit, so a candidate beyond it cannot win: it is not smaller, and
    // `keeps` is false for it in a tie. A name of 9 letters allows 3 edits, one of 5 letters only
    // 1.
    size_t best_distance = limit + 1;
    bool best_keeps_letters = false;
    for (std::string_view candidate : names) {
        if (candidate == name) continue;
        const size_t d = edit_distance(name, candidate, limit);
        // Between equally close names, one that only adds letters is the
        // likelier: letters are left out more often than mistyped.
        const bool keeps = d <= limit && is_subsequence(name, candidate);
        if (name.size() < 3 && !keeps) continue;  // any short name is one slip from another
        if (d < best_distance || (d == best_distance && keeps && !best_keeps_letters)) {
            best_distance = d;
            best_keeps_letters = keeps;
            best = std::string(candidate);
        }
    }
    return best;
}

// Accepts "12." and ".5", since digits on either side of the point count together; "-" or "."
// alone gives 0.
size_t number_length(std::string_view s, size_t i) {
    size_t j = i;
    if (j < s.size() && s[j] == '-') ++j;
    size_t digits = 0;
    while (j < s.size() && is_digit(s[j]))
        ++j, ++digits;
    if (j < s.size() && s[j] == '.') {
        ++j;
        while (j < s.size() && is_digit(s[j]))
            ++j, ++digits;
    }
    if (digits == 0) return 0;
    if (j < s.size() && (s[j] == 'E' || s[j] == 'e')) {
        size_t k = j + 1;
        if (k < s.size() && s[k] == '-') ++k;
        size_t exp_digits = 0;
        while (k < s.size() && is_digit(s[k]))
            ++k, ++exp_digits;
        // An exponent letter without digits is left out: "2e" has length 1.
        if (exp_digits) j = k;
    }
    return j - i;
}

double number_value(std::string_view literal) {
    double d = 0;
    // Out of range: from_chars leaves d alone; the literal means infinity or
    // zero, with its sign.
    auto [end, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), d);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        const bool minus = !literal.empty() && literal[0] == '-';
        const size_t e = literal.find_first_of("Ee");
        const bool tiny =
            e != std::string_view::npos && e + 1 < literal.size() && literal[e + 1] == '-';
        d = tiny ? 0.0 : HUGE_VAL;
        // Negating 0.0 gives -0.0, so the sign of a tiny negative literal survives.
        if (minus) d = -d;
    }
    return d;
}

std::string number_text(double d) {
    if (std::isnan(d)) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        // Only this bit pattern may be written as "nan"; others need their bits, or the sign and
        // payload would be lost.
        if (bits == 0x7ff8000000000000ull) return "nan";
        char b[24];
        auto [end, ec] = std::to_chars(b, b + sizeof b, bits, 16);
        (void)ec;
        const std::string digits(b, end);
        return "@0x" + std::string(16 - digits.size(), '0') + digits;
    }
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char b[40];
    // Without a precision, to_chars gives the shortest digits that restore the same double,
    // independent of the locale.
    auto [end, ec] = std::to_chars(b, b + sizeof b, d);
    (void)ec;
    std::string s(b, end);
    // The exponent as the source writes it: no plus sign, no leading zeros.
    if (const size_t e = s.find('e'); e != std::string::npos) {
        // 1e+300 becomes 1e300 and 1e-07 becomes 1e-7. The plus has to go because number_length
        // does not accept one after the exponent letter.
        size_t digits = e + 1;
        if (s[digits] == '+')
            s.erase(digits, 1);
        else if (s[digits] == '-')
            ++digits;
        // Stops before the last digit, so an exponent cannot lose all its digits.
        while (digits + 1 < s.size() && s[digits] == '0')
            s.erase(digits, 1);
    }
    return s;
}

}  // namespace kv
