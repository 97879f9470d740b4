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
