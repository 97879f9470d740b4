#pragma once
// Numbers used as counts, positions, indexes or codes. The operand is first
// stored as a double, then rounded to the nearest integer, ties to even (the
// processor's default rounding); a value outside the integer's range, and a
// NaN, become the most negative integer, as the processor's conversion gives.
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

// Truncates toward zero; the most negative integer outside the range and
// for a NaN (the processor's conversion), never undefined.
inline int32_t truncated_or_min(double value) {
#if defined(__SSE2__)
    return _mm_cvttsd_si32(_mm_set_sd(value));
#else
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
#endif
}

inline int32_t integer_operand(double value) {
    // A whole number in range (the common case: an index, a count) needs no
    // rounding call: it survives the truncation unchanged (a NaN never
    // compares equal; anything out of range becomes INT32_MIN, which equals
    // the value only when the value is exactly that).
    const int32_t whole = truncated_or_min(value);
    if (static_cast<double>(whole) == value) return whole;
    double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

inline int64_t integer_operand64(double value) {
    const int32_t whole = truncated_or_min(value);
    if (static_cast<double>(whole) == value) return whole;
    double rounded = std::nearbyint(value);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

}  // namespace kv
