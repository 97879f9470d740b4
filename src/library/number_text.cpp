#include "library/number_text.h"

#include <cmath>
#include <cstring>

#include "process/language.h"

namespace kv {

namespace {

// Powers of ten as doubles: the formatter scales by them and the parser
// applies exponents with them, one factor per bit of the exponent.
constexpr double kPowers[] = {1e256, 1e128, 1e64, 1e32, 1e16, 1e8, 1e4, 100, 10};
constexpr double kInversePowers[] = {1e-256, 1e-128, 1e-64, 1e-32, 1e-16, 1e-8, 1e-4, 0.01, 0.1};
constexpr int kPowerExponents[] = {256, 128, 64, 32, 16, 8, 4, 2, 1};

// Scaling a number below 1: whenever x < below, x *= factor and the exponent
// drops by `exponent`; the last step brings x into [1, 10).
struct SmallStep {
    double below;
    double factor;
    int exponent;
};
constexpr SmallStep kSmallSteps[] = {
    {1e-256, 1e257, 257}, {1e-128, 1e129, 129}, {1e-64, 1e65, 65}, {1e-32, 1e33, 33},
    {1e-16, 1e17, 17},    {1e-8, 1e9, 9},       {1e-4, 1e5, 5},    {0.01, 1e3, 3},
    {0.1, 100, 2},        {1, 10, 1},
};

// y = x * 1e7 + 6e-8 splits the 15 digits into 8 + 7; the 6e-8 rounds the
// 15th digit up from a remainder of 0.4 of its unit.
constexpr double kDigitScale = 1e7;
constexpr double kRounding = 6e-8;
constexpr double kNineDigits = 1e8;
constexpr double kOneTenth = 0.1;

constexpr int kDigits = 15;

char* put(char* out, const char* text) {
    std::size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return out + n;
}

void put_digits(char* out, int32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
}

char* put_exponent(char* out, int e) {
    *out++ = 'e';
    if (e < 0) {
        *out++ = '-';
        e = -e;
    }
    char digits[4];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + e % 10);
        e /= 10;
    } while (e);
    while (n)
        *out++ = digits[--n];
    return out;
}

bool is_blank(unsigned char c) {
    return c == ' ' || c == '\t';
}

int digit_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

// Reading bytes with 0 behind the end, as from the record's terminator.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    unsigned char peek(std::size_t ahead = 0) const {
        return at + ahead < text.size() ? static_cast<unsigned char>(text[at + ahead]) : 0;
    }
    void skip_blanks() {
        while (is_blank(peek()))
            ++at;
    }
};

// value * base + digit over the digits below `base`; the first other byte ends it.
double parse_radix(Cursor& in, int base) {
    in.skip_blanks();
    long double value = 0;
    for (int d; (d = digit_value(in.peek())) < base; ++in.at)
        value = value * base + d;
    return static_cast<double>(value);
}

}  // namespace

int format_number(double value, char decimal_separator, char* out) {
    char* const start = out;
    if (value == INFINITY) return static_cast<int>(put(out, "1#INF") - start);
    if (value == -INFINITY) return static_cast<int>(put(out, "-1#INF") - start);
    // An unordered comparison counts as equal: NaN is shown as 0, like -0.
    if (value == 0 || std::isnan(value)) return static_cast<int>(put(out, "0") - start);

    bool negative = value < 0;
    long double x = std::fabs(value);
    int e = 0;
    if (x >= 1) {
        for (int i = 0; i < 9; ++i) {
            if (x >= kPowers[i]) {
                x *= kInversePowers[i];
                e += kPowerExponents[i];
            }
        }
    } else {
        for (const SmallStep& step : kSmallSteps) {
            if (x < step.below) {
                x *= step.factor;
                e -= step.exponent;
            }
        }
    }
    long double y = x * kDigitScale + kRounding;
    if (y >= kNineDigits) {
        y *= kOneTenth;
        ++e;
    }
    auto high = static_cast<int32_t>(y);                        // 8 digits
    auto low = static_cast<int32_t>((y - high) * kDigitScale);  // 7 digits
    char digits[kDigits];
    put_digits(digits, high, 8);
    put_digits(digits + 8, low, 7);
    int kept = kDigits;
    while (kept > 1 && digits[kept - 1] == '0')
        --kept;

    if (negative) *out++ = '-';
    if (e >= 0 && e <= 14) {
        std::memcpy(out, digits, static_cast<std::size_t>(e + 1));
        out += e + 1;
        if (kept > e + 1) {
            *out++ = decimal_separator;
            std::memcpy(out, digits + e + 1, static_cast<std::size_t>(kept - e - 1));
            out += kept - e - 1;
        }
    } else if (e >= -3 && e <= -1) {
        *out++ = '0';
        *out++ = decimal_separator;
        for (int i = 0; i < -e - 1; ++i)
            *out++ = '0';
        std::memcpy(out, digits, static_cast<std::size_t>(kept));
        out += kept;
    } else {
        *out++ = digits[0];
        if (kept > 1) {
            *out++ = decimal_separator;
            std::memcpy(out, digits + 1, static_cast<std::size_t>(kept - 1));
            out += kept - 1;
        }
        out = put_exponent(out, e);
    }
    return static_cast<int>(out - start);
}

void text_from_number(TextHandle& out, double value) {
    char bytes[kNumberTextCapacity];
    int length = format_number(value, current_language().decimal_separator, bytes);
    out.set_bytes(bytes, length);
}

double parse_number(std::string_view bytes) {
    Cursor in{bytes};
    bool negative = false;
    for (;; ++in.at) {
        unsigned char c = in.peek();
        if (c == '-') {
            negative = !negative;
        } else if (c != '+' && !is_blank(c)) {
            break;
        }
    }
    // Hexadecimal and binary numbers take no sign.
    if (in.peek() == '$') {
        ++in.at;
        return parse_radix(in, 16);
    }
    if (in.peek() == '%') {
        ++in.at;
        return parse_radix(in, 2);
    }

    long double value = 0;
    for (int d; (d = digit_value(in.peek())) < 10; ++in.at)
        value = value * 10 + d;
    if (in.peek() == '.' || in.peek() == ',') {
        ++in.at;
        long double power = 1;  // 10^k, one multiplication per fraction digit
        for (int d; (d = digit_value(in.peek())) < 10; ++in.at) {
            power *= 10;
            value += d / power;
        }
    }
    in.skip_blanks();
    if (in.peek() == 'E' || in.peek() == 'e') {
        ++in.at;
        bool exponent_negative = false;
        for (unsigned char c; is_blank(c = in.peek()) || c == '+' || c == '-'; ++in.at)
            if (c == '-') exponent_negative = !exponent_negative;
        int exponent = 0;
        for (int d; (d = digit_value(in.peek())) < 10; ++in.at)
            if (exponent < 100000) exponent = exponent * 10 + d;  // past 511 all act alike
        for (int i = 0; i < 9; ++i) {
            if (exponent >= kPowerExponents[i]) {
                value *= exponent_negative ? kInversePowers[i] : kPowers[i];
                exponent -= kPowerExponents[i];
            }
        }
    }
    if ((value == 1 || value == 0) && in.peek() == '#' && in.peek(1) == 'I' && in.peek(2) == 'N' &&
        in.peek(3) == 'F')
        return INFINITY;  // the sign is not applied
    return static_cast<double>(negative ? -value : value);
}

}  // namespace kv
