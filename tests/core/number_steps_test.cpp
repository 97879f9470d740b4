// The steps on two doubles compute in double precision where that is known
// to be exact and must give the very double that the extended-precision
// step rounds to, on every input, including those where rounding twice
// gives another double than rounding once.
#include "core/number_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <limits>
#include <random>

namespace {

using namespace kv::number_steps;

uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// The same double, or both NaN.
bool same(double a, double b) {
    return bits_of(a) == bits_of(b) || (std::isnan(a) && std::isnan(b));
}

struct Counts {
    int cases = 0;
    int rounded_twice = 0;  // where the extended step differs from one rounding
};

void check(double a, double b, Counts& counts) {
    const double sum = static_cast<double>(add(a, b));
    const double difference = static_cast<double>(subtract(a, b));
    ASSERT_TRUE(same(add_doubles(a, b), sum)) << a << " + " << b;
    ASSERT_TRUE(same(subtract_doubles(a, b), difference)) << a << " - " << b;
    ++counts.cases;
    if (!same(a + b, sum)) ++counts.rounded_twice;
    if (!same(a - b, difference)) ++counts.rounded_twice;
}

TEST(NumberSteps, SumsAndDifferencesOfDoublesGiveTheExtendedStepsDouble) {
    Counts counts;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double e53 = std::ldexp(1.0, -53) + std::ldexp(1.0, -105);
    const double fixed[][2] = {
        {1, e53},     {e53, 1},        {-1, -e53},   {1, -e53 / 2},  {3, 4},
        {0.1, 0.2},   {1e308, 1e308},  {-0.0, -0.0}, {0.0, -0.0},    {inf, -inf},
        {inf, 1},     {nan, 1},        {1, nan},     {5e-324, 5e-324}, {1e16, 1},
        {-1e16, 1},   {1.5, -1.5},
    };
    for (const auto& pair : fixed)
        check(pair[0], pair[1], counts);

    // Operands whose exact sum lies near half-way between two doubles: b is
    // a's half unit in the last place, nudged by a few units of b's own.
    std::mt19937_64 random(20270103);
    std::uniform_int_distribution<uint64_t> mantissa(0, (uint64_t{1} << 52) - 1);
    std::uniform_int_distribution<int> exponent(-60, 60), nudge(-3, 3), gap(40, 70);
    for (int i = 0; i < 200000; ++i) {
        const double a = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa(random)), -52),
                                    exponent(random));
        int e = 0;
        std::frexp(a, &e);
        const double half_unit = std::ldexp(1.0, e - 54);
        const double b = half_unit * (1.0 + std::ldexp(nudge(random), -gap(random)));
        const int sign = static_cast<int>(random() & 3);
        check(sign & 1 ? -a : a, sign & 2 ? -b : b, counts);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(counts.rounded_twice, 1000) << "the cases must include sums rounded twice";
}

// A double with `bits` significant bits (1 ... 53), random below the top
// one, scaled by 2^exponent.
double with_bits(std::mt19937_64& random, int bits, int exponent) {
    const uint64_t top = uint64_t{1} << (bits - 1);
    const uint64_t odd = bits == 1 ? 1 : top | (random() & (top - 1)) | 1;
    return std::ldexp(static_cast<double>(odd), exponent);
}

TEST(NumberSteps, ProductsAndQuotientsOfDoublesGiveTheExtendedStepsDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double fixed[][2] = {
        {3, 7},          {0.5, 5e-324},   {5e-324, 0.5},  {1e308, 4},       {-2, 1e-308},
        {1.5, 2.5},      {0, 8},          {-0.0, 4},      {inf, 2},         {nan, 2},
        {2, nan},        {4, 4},          {-4, 4},        {1, 3},           {3e-308, 0.25},
        {1.0977456781970063, 1.4521756245746542},         {1.1548109056071125, 1.8117271495228053},
    };
    for (const auto& pair : fixed) {
        const double a = pair[0], b = pair[1];
        EXPECT_TRUE(same(multiply_doubles(a, b), static_cast<double>(multiply(a, b)))) << a << " * " << b;
        EXPECT_TRUE(same(divide_doubles(a, b), static_cast<double>(divide(a, b)))) << a << " / " << b;
    }

    // Products of significands of 60 to 70 bits together: those up to 64
    // are exact in extended precision, the others may round twice.
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<int> bits(8, 53), exponent(-80, 80);
    int rounded_twice = 0;
    for (int i = 0; i < 1000000; ++i) {
        const int bits_a = bits(random);
        const int bits_b = std::max(1, std::min(53, 60 + static_cast<int>(random() % 11) - bits_a));
        const double a = with_bits(random, bits_a, exponent(random));
        const double b = with_bits(random, bits_b, exponent(random));
        const double product = static_cast<double>(multiply(a, b));
        ASSERT_TRUE(same(multiply_doubles(a, b), product)) << a << " * " << b;
        if (!same(a * b, product)) ++rounded_twice;
        // A power of two as divisor, and any divisor.
        const double power = std::ldexp(1.0, exponent(random) * 12);
        ASSERT_TRUE(same(divide_doubles(a, power), static_cast<double>(divide(a, power))))
            << a << " / " << power;
        ASSERT_TRUE(same(divide_doubles(a, b), static_cast<double>(divide(a, b))))
            << a << " / " << b;
    }
    EXPECT_GT(rounded_twice, 50) << "the cases must include products rounded twice";
}

}  // namespace
