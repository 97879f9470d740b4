#pragma once
// The steps of the two-operand number operators and comparisons, shared by
// their elements and by the interpreter's fused items (which read plain
// operands straight from their items), so that both give the same digits.
//
// An operator step combines the running value (a double) with the next
// operand in extended precision; its caller rounds the result to a double.
// A comparison compares two doubles exactly; a NaN equals nothing and
// differs from everything.
#include <bit>
#include <cmath>
#include <cstdint>

namespace kv::number_steps {

inline long double add(double a, long double b) {
    return a + b;
}
inline long double subtract(double a, long double b) {
    return a - b;
}
inline long double multiply(double a, long double b) {
    return a * b;
}
// A divisor equal to the running quotient, or a NaN on either side, gives
// exactly 1: so 0 / 0 and x / x are 1 even for infinities.
inline long double divide(double a, long double b) {
    if (b == a || std::isnan(a) || std::isnan(b)) return 1;
    return a / b;
}

// --- steps on two doubles, giving the double the steps above round to ---------------
// Rounding the extended result of a + - * / of two doubles to a double is
// not always the double nearest to the exact result: when the exact result
// needs more than 64 significant bits, its rounding to 64 bits may land
// exactly half-way between two doubles, and that tie then goes to the even
// one, possibly the farther. So 1 + (2^-53 + 2^-105) is 1 here, where the
// nearest double is 1 + 2^-52 (and 1.0977456781970063 * 1.4521756245746542,
// 1.1548109056071125 / 1.8117271495228053 differ in the last bit the same
// way). A result computed directly in double precision is therefore the same
// only where the extended result is exact: then the one rounding to a double
// is the only rounding on both ways. The steps below compute in double
// precision where that is cheap to know and in extended precision
// everywhere else. (Staying in double precision matters: on some processors
// an x87 result stored and loaded again costs twice an SSE one.)

// a + b. When s = a + b rounded to a double is exact, s - a gives b and
// s - b gives a exactly (the difference of s and the larger operand is
// always exact); when it is not exact, the difference with the larger
// operand cannot give back the smaller one. Infinities and NaN fail the
// test and take the extended path, as do overflows.
inline double add_doubles(double a, double b) {
    const double s = a + b;
    if (s - a == b && s - b == a) return s;
    return static_cast<double>(add(a, b));
}
inline double subtract_doubles(double a, double b) {
    const double d = a - b;
    if (d - a == -b && d + b == a) return d;
    return static_cast<double>(subtract(a, b));
}
// The bits of a normal double's significand from its lowest set bit up (at
// most 53), or 0 for zero, subnormals, infinities and NaN.
inline int significant_bits(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t exponent = (bits >> 52) & 0x7ff;
    if (exponent == 0 || exponent == 0x7ff) return 0;
    return 53 - std::countr_zero(bits | (uint64_t{1} << 52));
}

// a * b. The product of two normal doubles whose significands hold at most
// 64 bits together (small integers, halves, powers of two) is exact in
// extended precision.
inline double multiply_doubles(double a, double b) {
    const int bits_a = significant_bits(a), bits_b = significant_bits(b);
    if (bits_a && bits_b && bits_a + bits_b <= 64) return a * b;
    return static_cast<double>(multiply(a, b));
}

// a / b. A quotient by a normal power of two is exact in extended precision
// (a scaling); the rules for equal operands and NaN come first.
inline double divide_doubles(double a, double b) {
    if (significant_bits(b) == 1 && b != a && !std::isnan(a)) return a / b;
    return static_cast<double>(divide(a, b));
}

// The step on two doubles that gives the same double as rounding `step`'s
// extended result: DoubleStep<step>::of(a, b).
template <long double (*step)(double, long double)>
struct DoubleStep {
    static double of(double a, double b) { return static_cast<double>(step(a, b)); }
};
template <>
struct DoubleStep<add> {
    static double of(double a, double b) { return add_doubles(a, b); }
};
template <>
struct DoubleStep<subtract> {
    static double of(double a, double b) { return subtract_doubles(a, b); }
};
template <>
struct DoubleStep<multiply> {
    static double of(double a, double b) { return multiply_doubles(a, b); }
};
template <>
struct DoubleStep<divide> {
    static double of(double a, double b) { return divide_doubles(a, b); }
};
template <long double (*step)(double, long double)>
inline double on_doubles(double a, double b) {
    return DoubleStep<step>::of(a, b);
}

struct Equal {
    static constexpr bool kFirstIsReference = true;
    static bool holds(double reference, double next) { return next == reference; }
};
struct Differ {
    static constexpr bool kFirstIsReference = false;
    static bool holds(double previous, double next) { return previous != next; }
};
struct NotIncreasing {
    static constexpr bool kFirstIsReference = false;
    static bool holds(double previous, double next) { return previous >= next; }
};
struct NotDecreasing {
    static constexpr bool kFirstIsReference = false;
    static bool holds(double previous, double next) { return previous <= next; }
};
struct Decreasing {
    static constexpr bool kFirstIsReference = false;
    static bool holds(double previous, double next) { return previous > next; }
};
struct Increasing {
    static constexpr bool kFirstIsReference = false;
    static bool holds(double previous, double next) { return previous < next; }
};

}  // namespace kv::number_steps
