#pragma once
// Numbers used as counts, positions, indexes or codes. The operand is first
// stored as a double, then rounded to the nearest integer, ties to even (the
// processor's default rounding); a value outside the integer's range, and a
// NaN, become the most negative integer, as the processor's conversion gives.
#include <cmath>
#include <cstdint>

namespace kv {

inline int32_t integer_operand(double value) {
    // A whole number in range (the common case: an index, a count) needs no
    // rounding call; the comparisons are false for a NaN.
    if (value >= -2147483648.0 && value <= 2147483647.0) {
        const auto whole = static_cast<int32_t>(value);
        if (whole == value) return whole;
    }
    double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

inline int64_t integer_operand64(double value) {
    if (value >= -2147483648.0 && value <= 2147483647.0) {
        const auto whole = static_cast<int32_t>(value);
        if (whole == value) return whole;
    }
    double rounded = std::nearbyint(value);
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

}  // namespace kv
