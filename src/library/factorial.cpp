/*
 * Answers factorials by table lookup alone, so build_factorial_table must run before the first
 * factorial_of call; until then the entries are zero.
 */
#include "library/factorial.h"

#include <limits>

#include "library/integer_operand.h"

namespace kv {

namespace {

double table[kFactorialEntries];

}  // namespace

void build_factorial_table() {
    table[0] = 1;
    table[1] = 1;
    for (int32_t i = 2; i < kFactorialEntries; ++i)
        table[i] = static_cast<double>(static_cast<long double>(i) * table[i - 1]);
}

double factorial_of(double a) {
    const int32_t n = integer_operand(a);
    constexpr int32_t last = kFactorialEntries - 1;
    if (n >= 0) return table[n <= last ? n : last];
    // For -3 the result is -table[3], which is -6, while -171 falls through to negative infinity.
    if (n >= -(last - 1)) return (-n) % 2 == 1 ? -table[-n] : table[-n];
    return -std::numeric_limits<double>::infinity();
}

}  // namespace kv
