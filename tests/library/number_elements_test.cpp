// The numeric elements on execution arrays laid out as the compiler does.
#include <cmath>
#include <limits>
#include <string>

#include "element_fixture.h"
#include "library/factorial.h"
#include "library/library_elements.h"
#include "library/random.h"
#include "process/process_state.h"

namespace kv::test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");
constexpr int32_t kPlus = 39, kMinus = 40, kTimes = 41, kDivide = 42, kMod = 89, kPower = 111;

class NumberElements : public ElementTest {
  protected:
    void SetUp() override {
        ElementTest::SetUp();
        register_number_elements();
        // The factorial elements read their results from this table, so it has to be built before
        // a test runs one of them.
        build_factorial_table();
    }
};

struct Case {
    const char* what;
    int32_t id;
    std::vector<Emit> operands;
    double expected;  // NaN: the result must be a NaN
};

void expect_cases(ElementTest& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The element returns extended precision, but the tables hold doubles, so the result is
        // rounded to a double before the comparison. NaN needs its own branch because it is
        // unequal even to itself, and a plain equality check would fail on a correct result.
        const long double got = t.number(c.id, c.operands);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << " gave " << static_cast<double>(got);
        else
            EXPECT_EQ(static_cast<double>(got), c.expected) << c.what;
    }
}

// A number operand that shows the random seed at the time it runs.
long double op_seed() {
    return process().random_seed;
}

TEST_F(NumberElements, OperatorsWorkLeftToRightWithTheirOneOperandForms) {
    // Grouping from the left shows most clearly in power: (2^3)^2 is 64, where grouping from the
    // right would give 2^9 = 512. For mod, 100 mod 30 is 10 and 10 mod 7 is 3. The result of mod
    // takes the sign of the left operand, so -7 mod 3 is -1 and not 2. A negative base with a
    // fractional exponent gives NaN, even for an exponent close to one third.
    expect_cases(*this, {
                            {"10 - 3 - 2", kMinus, {num(10), num(3), num(2)}, 5},
                            {"- 3", kMinus, {num(3)}, -3},
                            {"+ 4", kPlus, {num(4)}, 4},
                            {"1 + 2 + 3 + 4", kPlus, {num(1), num(2), num(3), num(4)}, 10},
                            {"2 * 3 * 4", kTimes, {num(2), num(3), num(4)}, 24},
                            {"2 power 3 power 2", kPower, {num(2), num(3), num(2)}, 64},
                            {"-8 power 1/3", kPower, {num(-8), num(1.0 / 3)}, kNaN},
                            {"0 power -1", kPower, {num(0), num(-1)}, kInf},
                            {"-7 mod 3", kMod, {num(-7), num(3)}, -1},
                            {"7 mod -3", kMod, {num(7), num(-3)}, 1},
                            {"7.5 mod 2", kMod, {num(7.5), num(2)}, 1.5},
                            {"100 mod 30 mod 7", kMod, {num(100), num(30), num(7)}, 3},
                            {"5 mod 0", kMod, {num(5), num(0)}, kNaN},
                            {"inc 4", 683, {num(4)}, 5},
                            {"dec 4", 684, {num(4)}, 3},
                        });
}

TEST_F(NumberElements, DivisionOfEqualValuesOrWithANaNGivesOne) {
    // Plain floating-point division would give NaN for 0 / 0, inf / inf and every row with a NaN
    // operand; here they all give 1. Division by zero of a value other than zero keeps its usual
    // signed infinity. With one operand the element returns the reciprocal, so "/ 4" is 0.25.
    expect_cases(*this, {
                            {"0 / 0", kDivide, {num(0), num(0)}, 1},
                            {"5 / 5", kDivide, {num(5), num(5)}, 1},
                            {"inf / inf", kDivide, {num(kInf), num(kInf)}, 1},
                            {"NaN / 2", kDivide, {num(kNaN), num(2)}, 1},
                            {"2 / NaN", kDivide, {num(2), num(kNaN)}, 1},
                            {"1 / 0", kDivide, {num(1), num(0)}, kInf},
                            {"-1 / 0", kDivide, {num(-1), num(0)}, -kInf},
                            {"12 / 3 / 2", kDivide, {num(12), num(3), num(2)}, 2},
                            // The rule applies at each step to the running quotient.
                            {"8 / 2 / 4", kDivide, {num(8), num(2), num(4)}, 1},
                            {"/ 4", kDivide, {num(4)}, 0.25},
                            {"/ 0", kDivide, {num(0)}, kInf},
                        });
}

TEST_F(NumberElements, TheRunningValueIsRoundedToADoubleAfterEachStep) {
    // In extended precision 1e16 + 1 + 1 is exact; as a double each + 1 is
    // lost to rounding (ties to even).
    EXPECT_EQ(number(kPlus, {num(1e16), num(1), num(1)}), 1e16L);
    // The operand itself arrives in extended precision: 1e16 + (1 + 1) keeps it.
    EXPECT_EQ(number(kPlus, {num(1e16), nested(kPlus, {num(1), num(1)})}), 1e16L + 2);
    // A function of one number returns the extended value: 1 / 3 is not rounded.
    const long double third = number(kDivide, {num(3)});
    // This relies on long double being wider than double, as on x86 Linux. The extended third has
    // more bits than 1.0 / 3, so the two differ until the next line rounds the result to a double.
    // Where both types have the same width this check would fail.
    EXPECT_NE(third, static_cast<long double>(1.0 / 3));
    EXPECT_EQ(static_cast<double>(third), 1.0 / 3);
}

TEST_F(NumberElements, FunctionsOfOneNumber) {
    const double pi = 3.141592653589793;
    // Integer (99) cuts toward zero, so -2.7 gives -2. A NaN or a value outside the signed 32-bit
    // range gives -2147483648, which 2^31 shows, being one past the largest integer. Frac (100) is
    // the operand minus that integer and keeps its sign. Arccotg is negative for a negative
    // operand: -1 gives -pi/4, not the 3 pi/4 of the other common convention.
    expect_cases(*this, {
                            {"integer -2.7", 99, {num(-2.7)}, -2},
                            {"integer 2.9999", 99, {num(2.9999)}, 2},
                            {"integer 2^31", 99, {num(2147483648.0)}, -2147483648.0},
                            {"integer -2^31", 99, {num(-2147483648.0)}, -2147483648.0},
                            {"integer NaN", 99, {num(kNaN)}, -2147483648.0},
                            {"frac 5.25", 100, {num(5.25)}, 0.25},
                            {"frac -5.25", 100, {num(-5.25)}, -0.25},
                            {"abs -3", 101, {num(-3)}, 3},
                            {"sqrt 2.25", 102, {num(2.25)}, 1.5},
                            {"sqrt -1", 102, {num(-1)}, kNaN},
                            {"ln -1", 109, {num(-1)}, kNaN},
                            {"log 1000", 108, {num(1000)}, 3},
                            {"ln 1", 109, {num(1)}, 0},
                            {"nexp 0", 110, {num(0)}, 1},
                            {"arcsin 2", 94, {num(2)}, kNaN},
                            {"sqr -3", 424, {num(-3)}, 9},
                            {"arccotg 0", 97, {num(0)}, pi / 2},
                            {"arccotg -1", 97, {num(-1)}, -pi / 4},
                            {"arctg 1", 96, {num(1)}, pi / 4},
                            {"degrad 180", 106, {num(180)}, pi},
                            {"raddeg pi", 107, {num(pi)}, 180},
                            {"cos 0", 91, {num(0)}, 1},
                            {"cotg pi/4", 93, {num(pi / 4)}, 1},
                        });
    // Kept out of the table because the table wants exact equality: 2.7 has no exact binary form,
    // and taking 2 away leaves a value slightly off the double nearest to 0.7.
    EXPECT_NEAR(static_cast<double>(number(100, {num(-2.7)})), -0.7, 1e-15);
    // Past the signed 32-bit range the truncation is the most negative integer.
    EXPECT_EQ(static_cast<double>(number(100, {num(3e9)})), 3e9 + 2147483648.0);
}

TEST_F(NumberElements, FactorialsComeFromTheTable) {
    // The operand is rounded to an integer first, so 2.5 gives 2! = 2 and 3.5 gives 4! = 24. A
    // negative operand gives the factorial of its magnitude, negated when that is odd: -3 gives -6
    // and -4 gives 24. 170 is the largest operand whose factorial fits a double; 171 gives
    // infinity and -171 minus infinity. NaN and 1e10 also end at minus infinity, so a large
    // positive operand is not clamped to the top of the table.
    expect_cases(*this, {
                            {"fact 5", 103, {num(5)}, 120},
                            {"fact 0", 103, {num(0)}, 1},
                            {"fact 1", 103, {num(1)}, 1},
                            {"fact -3", 103, {num(-3)}, -6},
                            {"fact -4", 103, {num(-4)}, 24},
                            {"fact 2.5 (ties to even)", 103, {num(2.5)}, 2},
                            {"fact 3.5 (ties to even)", 103, {num(3.5)}, 24},
                            {"fact 20", 103, {num(20)}, 2432902008176640000.0},
                            {"fact 170", 103, {num(170)}, 7.257415615307994e306},
                            {"fact 171", 103, {num(171)}, kInf},
                            {"fact 172", 103, {num(172)}, kInf},
                            {"fact -170", 103, {num(-170)}, 7.257415615307994e306},
                            {"fact -169", 103, {num(-169)}, -4.2690680090047027e304},
                            {"fact -171", 103, {num(-171)}, -kInf},
                            {"fact NaN", 103, {num(kNaN)}, -kInf},
                            {"fact 1e10", 103, {num(1e10)}, -kInf},
                        });
}

TEST_F(NumberElements, BitOperationsWorkOnUnsigned32BitWords) {
    // Operands are reduced to their low 32 bits: -1 becomes 4294967295, and 2^32 + 5 becomes 5.
    // 2^64 is too large even for a 64-bit integer and yields 0. The left and right operations
    // rotate by one place instead of shifting, so the bit that leaves one end enters at the other:
    // 2^31 goes left to 1, and 1 goes right to 2^31.
    expect_cases(*this, {
                            {"bit_not 0", 736, {num(0)}, 4294967295.0},
                            {"bit_not 4294967295", 736, {num(4294967295.0)}, 0},
                            {"bit_left 2^31", 738, {num(2147483648.0)}, 1},
                            {"bit_left 3", 738, {num(3)}, 6},
                            {"bit_right 1", 739, {num(1)}, 2147483648.0},
                            {"bit_and -1 255", 733, {num(-1), num(255)}, 255},
                            {"bit_and 2.5 (ties to even)", 733, {num(2.5)}, 2},
                            {"bit_and 2^32+5", 733, {num(4294967301.0)}, 5},
                            {"bit_and 2^64 (out of range)", 733, {num(18446744073709551616.0)}, 0},
                            {"bit_or 1 2 4", 734, {num(1), num(2), num(4)}, 7},
                            {"bit_xor 7 2 4", 735, {num(7), num(2), num(4)}, 1},
                            {"bit_not -2", 736, {num(-2)}, 1},
                        });
}

TEST_F(NumberElements, ConstantsAreTheirDoubles) {
    // Ids 114 to 120 are pi/4 times 1 to 7, which is why 117 repeats the value of 98.
    const std::pair<int32_t, double> constants[] = {
        {98, 3.141592653589793},
        {633, 6.283185307179586},
        {105, 2.718281828459045},
        {114, 0.7853981633974483},
        {115, 1.5707963267948966},
        {116, 2.356194490192345},
        {117, 3.141592653589793},
        {118, 3.9269908169872414},
        {119, 4.71238898038469},
        {120, 5.497787143782138},
        {634, 0.03125},
        {635, -1},
        {737, 4294967295.0},
    };
    // There is no cast to double here, unlike in the tables: the extended result must equal the
    // double exactly. A constant carrying pi to extended precision would fail.
    for (auto [id, value] : constants)
        EXPECT_EQ(number(id, {}), value) << element_name(id);
}

TEST_F(NumberElements, RandomDrawsFollowTheSeedAndComeAfterTheOperand) {
    // The seed belongs to the process and every draw changes it, so each part of this test sets it
    // again first. A draw sets the seed to seed * 214013 + 2531011 and returns the new seed
    // divided by 2^32; from 0 that leaves just 2531011.
    process().random_seed = 0;
    EXPECT_EQ(draw_random(), 2531011 / 4294967296.0);
    EXPECT_EQ(process().random_seed, 2531011u);
    // The multiplication wraps modulo 2^32: 0xFFFFFFFF * 214013 + 2531011
    // = 2531011 - 214013 (mod 2^32).
    process().random_seed = 0xFFFFFFFFu;
    EXPECT_EQ(draw_random(), 2316998 / 4294967296.0);

    // rand with an operand: a times the draw.
    process().random_seed = 0;
    // The sum 6 + 4 scales the draw to [0, 10). Exact equality is possible because ten times
    // 2531011 over 2^32 fits a double without rounding.
    EXPECT_EQ(number(104, {nested(kPlus, {num(6), num(4)})}), 10 * (2531011 / 4294967296.0));
    EXPECT_EQ(process().random_seed, 2531011u);
    // The operand runs before the draw: it sees the seed not yet advanced.
    process().random_seed = 0;
    // op_seed returns the seed it finds, here 0, and 0 times the draw is 0. Had the draw come
    // first, the operand would have been 2531011 and the product above zero.
    EXPECT_EQ(number(104, {[] { append(Callback(op_seed)); }}), 0);

    // Without an operand: the draw alone.
    process().random_seed = 0;
    EXPECT_EQ(number(104, {}), 2531011 / 4294967296.0);

    // Every value lies in [0, 1).
    process().random_seed = 12345;
    // The largest possible draw is 4294967295 / 4294967296, which a double holds without rounding
    // up to 1. ASSERT ends the test at the first value out of range.
    for (int i = 0; i < 1000; ++i) {
        const double r = draw_random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
}  // namespace kv::test
