#pragma once
// The integer views of a number that the numeric operations use (the
// extended value of an operand, before it is stored as a double).
#include <cmath>
#include <cstdint>

namespace kv {

// `integer`: toward zero through a signed 32-bit integer. A value whose
// truncation lies outside that range, and a NaN, give the most negative
// integer, as the processor's truncating conversion does.
inline int32_t truncate_to_int32(long double a) {
    if (!(a > -2147483649.0L && a < 2147483648.0L)) return INT32_MIN;
    return static_cast<int32_t>(a);
}

// The operand of a bit operation: rounded to the nearest 64-bit integer (ties
// to even), of which the low 32 bits are kept as an unsigned word. A value
// outside the 64-bit range, and a NaN, become the most negative 64-bit
// integer, whose low 32 bits are 0.
inline uint32_t to_word(long double a) {
    const long double r = std::nearbyint(a);
    if (!(r >= -0x1p63L && r < 0x1p63L)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(r)));
}

}  // namespace kv
