#pragma once
// The steps of the two-operand number operators and comparisons, shared by
// their elements and by the interpreter's fused items (which read plain
// operands straight from their items), so that both give the same digits.
//
// An operator step combines the running value (a double) with the next
// operand in extended precision; its caller rounds the result to a double.
// A comparison compares two doubles exactly; a NaN equals nothing and
// differs from everything.
#include <cmath>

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
// only where the exact result is itself a double: then both roundings keep
// it. For a sum that is cheap to know (below); a product or a quotient
// would need the exact remainder, so those stay in extended precision.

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
inline double multiply_doubles(double a, double b) {
    return static_cast<double>(multiply(a, b));
}
inline double divide_doubles(double a, double b) {
    return static_cast<double>(divide(a, b));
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
