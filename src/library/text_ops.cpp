/*
 * Cuts, edits, joins, searches and formats byte texts held by TextHandle. The cutting functions
 * clamp their counts first and then go through slice(), which chooses between sharing, copying and
 * cutting in place; text_line() ends there too. Writers take their bytes from make_unique() before
 * changing them, and those that remove bytes finish with truncate(). The concatenations meet in
 * the form that takes two handles, and the padded decimal forms in append_digit_pair().
 */
#include "library/text_ops.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace kv {

namespace {

// The upper bound must not be below 0, since std::clamp is undefined for crossed bounds. Callers
// pass a length, a length minus an already clamped position, or a fixed maximum.
int64_t clamp(int64_t v, int64_t high) {
    return std::clamp<int64_t>(v, 0, high);
}

// A slice of `text` into `out`. A slice of a constant is never a constant,
// so it is new contents; the whole of any other text is shared, and a text
// that only `out` holds is cut in place.
void slice(TextHandle& out, const TextHandle& text, int64_t pos, int64_t n) {
    // Compares the handles' addresses, not their contents: only a call with one handle as both
    // source and result reaches keep_slice().
    if (&out != &text) {
        if (pos == 0 && n == text.length() && text.constant_number() == kNoConstant) {
            out = text;
            return;
        }
        out.set_bytes(text.data() + pos, static_cast<int32_t>(n));
        return;
    }
    out.keep_slice(static_cast<int32_t>(pos), static_cast<int32_t>(n));
}

bool is_blank_or_control(unsigned char c) {
    return c >= 1 && c <= 32;
}

// strchr would also match a 0 byte, through the terminator of its list, but such a byte already
// counts as below 32.
bool is_file_name_breaker(unsigned char c) {
    return c < 32 || std::strchr("\"*/<>?|", c) != nullptr;
}

// Only the tens digit is replaced by leading_zero: 7 gives "07" or " 7", 0 gives "00" or " 0", and
// 120 is clamped to "99".
void append_digit_pair(TextHandle& text, int64_t v, char leading_zero) {
    v = clamp(v, 99);
    char* tail = text.grow(2);
    tail[0] = v < 10 ? leading_zero : static_cast<char>('0' + v / 10);
    tail[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

void text_left(TextHandle& out, const TextHandle& text, int64_t n) {
    slice(out, text, 0, clamp(n, text.length()));
}

void text_right(TextHandle& out, const TextHandle& text, int64_t n) {
    // Clamped before the subtraction so that the start stays inside the text: with length 5, n = 9
    // becomes 5 and starts at 0, while n = 2 starts at 3.
    n = clamp(n, text.length());
    slice(out, text, text.length() - n, n);
}

void text_mid(TextHandle& out, const TextHandle& text, int64_t pos, int64_t n) {
    // The position goes first because the room left for n depends on it: with length 5, pos 3 and
    // n 10 give 2 bytes, and pos 8 gives an empty slice at 5.
    pos = clamp(pos, text.length());
    slice(out, text, pos, clamp(n, text.length() - pos));
}

void text_delete(TextHandle& text, int64_t pos, int64_t n) {
    pos = clamp(pos, text.length());
    n = clamp(n, text.length() - pos);
    // Must stay above the return for n == 0, so that a call which removes nothing still detaches
    // the text.
    char* bytes = text.make_unique();
    if (n == 0) return;
    // The tail moves down over the gap and the two ranges can overlap, hence memmove. "abcdef"
    // with pos 1 and n 2 moves "def" to index 1 and is then cut to "adef".
    std::memmove(bytes + pos, bytes + pos + n, static_cast<std::size_t>(text.length() - pos - n));
    text.truncate(static_cast<int32_t>(text.length() - n));
}

void text_trim_left(TextHandle& text) {
    int32_t n = 0;
    while (n < text.length() && is_blank_or_control(text.data()[n]))
        ++n;
    text_delete(text, 0, n);
}

void text_trim_right(TextHandle& text) {
    int32_t length = text.length();
    // Without the cast, a byte above 127 would be negative where char is signed and would be
    // trimmed like a blank.
    while (length > 0 && static_cast<unsigned char>(text.data()[length - 1]) <= 32)
        --length;
    text.make_unique();
    text.truncate(length);
}

void text_set_byte(TextHandle& text, int64_t i, char byte) {
    if (i < 0 || i >= text.length()) return;
    text.make_unique()[i] = byte;
}

int32_t text_strip_file_name_chars(TextHandle& text, int32_t cursor) {
    char* out = text.make_unique();
    int32_t kept = 0;
    int32_t removed_before_cursor = 0;
    for (int32_t i = 0; i < text.length(); ++i) {
        if (is_file_name_breaker(out[i])) {
            if (i < cursor) ++removed_before_cursor;
        } else {
            // kept never passes i, so the compaction overwrites only bytes already examined.
            out[kept++] = out[i];
        }
    }
    text.truncate(kept);
    return cursor - removed_before_cursor;
}

void text_concat(TextHandle& out, const TextHandle& a, const TextHandle& b) {
    // Built in a fresh handle: `out` may be a or b.
    TextHandle sum;
    // The sum is formed in 64 bits because two 32-bit lengths can overflow when added.
    char* bytes =
        sum.set_new(TextHandle::checked_length(static_cast<int64_t>(a.length()) + b.length()));
    std::memcpy(bytes, a.data(), static_cast<std::size_t>(a.length()));
    std::memcpy(bytes + a.length(), b.data(), static_cast<std::size_t>(b.length()));
    out = std::move(sum);
}

void text_concat(TextHandle& out, const TextHandle& a, const char* zero_terminated) {
    TextHandle b;
    b.set_bytes(zero_terminated, -1);
    text_concat(out, a, b);
}

void text_concat(TextHandle& out, char byte, const TextHandle& b) {
    TextHandle a(std::string_view(&byte, 1));
    text_concat(out, a, b);
}

void text_concat(TextHandle& out, const TextHandle& a, char byte) {
    TextHandle b(std::string_view(&byte, 1));
    text_concat(out, a, b);
}

int32_t text_find(const TextHandle& text, const TextHandle& sub) {
    if (sub.empty()) return 0;
    if (sub.length() == 1) {
        // Stops at the first 0 byte of the searched text, like a C string search.
        const char* found = std::strchr(text.data(), sub.data()[0]);
        // For a sub of one 0 byte strchr returns the terminator, so that hit is turned into -1.
        if (!found || sub.data()[0] == 0) return -1;
        return static_cast<int32_t>(found - text.data());
    }
    std::size_t at = text.view().find(sub.view());
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t text_find_byte(const TextHandle& text, char byte) {
    std::size_t at = text.view().find(byte);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

int32_t text_find_byte_last(const TextHandle& text, char byte) {
    std::size_t at = text.view().rfind(byte);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

bool text_equal(const TextHandle& a, const TextHandle& b) {
    return a.view() == b.view();
}

uint8_t text_byte_at(const TextHandle& text, int64_t i) {
    if (i < 0 || i >= text.length()) return 0;
    return static_cast<uint8_t>(text.data()[i]);
}

uint8_t text_last_byte(const TextHandle& text) {
    return text.empty() ? 0 : static_cast<uint8_t>(text.data()[text.length() - 1]);
}

int32_t text_line_count(const TextHandle& text) {
    const char* bytes = text.data();
    int32_t length = text.length();
    int32_t pairs = 0;
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (bytes[i] == kCarriageReturn && bytes[i + 1] == kLineFeed) {
            ++pairs;
            ++i;
        }
    }
    bool ends_with_pair =
        length >= 2 && bytes[length - 2] == kCarriageReturn && bytes[length - 1] == kLineFeed;
    return pairs + (length == 0 || ends_with_pair ? 0 : 1);
}

void text_line(TextHandle& out, const TextHandle& text, int64_t n) {
    const char* bytes = text.data();
    int32_t length = text.length();
    if (n < 0) n = 0;
    int32_t start = 0;
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (bytes[i] != kCarriageReturn || bytes[i + 1] != kLineFeed) continue;
        // n counts down once per pair, and the line that ends at this pair is wanted when it drops
        // below 0. In "a\r\nb" with n = 1 the pair takes n to 0, start becomes 3, and the code
        // after the loop returns "b".
        if (--n < 0) return slice(out, text, start, i - start);
        start = i + 2;
        ++i;
    }
    if (n == 0) return slice(out, text, start, length - start);
    out.make_empty();
}

void text_from_integer(TextHandle& out, int64_t value) {
    char digits[24];
    int n = 0;
    // Digits of the magnitude, computed on the negative side so INT64_MIN works.
    int64_t rest = value < 0 ? value : -value;
    do {
        // rest is zero or negative, so its remainder is too, and subtracting it gives the digit:
        // -45 yields '5', then '4', then the sign, and the reversal makes "-45".
        digits[n++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits[n++] = '-';
    std::reverse(digits, digits + n);
    out.set_bytes(digits, n);
}

void text_append_two_digits(TextHandle& text, int64_t v) {
    append_digit_pair(text, v, '0');
}

void text_append_two_digits_blank(TextHandle& text, int64_t v) {
    append_digit_pair(text, v, ' ');
}

void text_append_four_digits(TextHandle& text, int64_t v) {
    v = clamp(v, 9999);
    // 1234 splits into 12 and 34; 7 splits into 0 and 7 and appends "0007".
    append_digit_pair(text, v / 100, '0');
    append_digit_pair(text, v % 100, '0');
}

void text_hex8(TextHandle& out, uint32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* bytes = out.set_new(8);
    // Filled from the last digit backwards, four bits a step, so high zeros are kept: 26 gives
    // "0000001A".
    for (int i = 7; i >= 0; --i, value >>= 4)
        bytes[i] = kHex[value & 15];
}

}  // namespace kv
