#pragma once
// Factorials come from a table of 172 doubles built once at start-up: entry 0
// and 1 are 1, entry i is i times entry i - 1, so entry 171 has overflowed to
// positive infinity.
#include <cstdint>

namespace kv {

constexpr int32_t kFactorialEntries = 172;

void build_factorial_table();

// The factorial of the integer n nearest to `a` (ties to even): entry n for
// 0 <= n <= 171, positive infinity above; for -170 <= n < 0 entry -n, negative
// when -n is odd; negative infinity below -170 (and for a NaN, which converts
// to the most negative integer).
double factorial_of(double a);

}  // namespace kv
