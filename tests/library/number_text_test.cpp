// The number formatter and parser, and the integer operand rule.
#include "library/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "library/integer_operand.h"
#include "process/language.h"

namespace kv {
namespace {

constexpr int kCzech = 1;

std::string format(double v, char separator = '.') {
    char out[kNumberTextCapacity];
    int n = format_number(v, separator, out);
    return std::string(out, static_cast<std::size_t>(n));
}

// Volatile: the operands are computed at run time as a program computes them.
volatile double one = 1, two = 2, three = 3, tenth = 0.1, fifth = 0.2;

TEST(NumberFormat, Table) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {tenth + fifth, "0.3"},  // 15 digits absorb the binary error
        {one / three, "0.333333333333333"},
        {two / three, "0.666666666666667"},
        {123456789012345678.0, "1.23456789012346e17"},
        {-0.25, "-0.25"},
        {1e100, "1e100"},
        {1234.5, "1234.5"},
        {100, "100"},
        {1e14, "100000000000000"},
        {0.5, "0.5"},
        {0.001, "0.001"},
        {1e15, "1e15"},
        {0.0001, "1e-4"},
        {1.5e-300, "1.5e-300"},
        {0, "0"},
        {-0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
        {INFINITY, "1#INF"},
        {-INFINITY, "-1#INF"},
        {1, "1"},
        {-7, "-7"},
        {0.1, "0.1"},
        {10, "10"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e15"},
        {999999999999999.9, "1e15"},  // the rounding carries into a new digit
        {0.0099999999999999999, "0.01"},
        {0.000123, "1.23e-4"},
        {-1.5e-7, "-1.5e-7"},
        {1.7976931348623157e308, "1.79769313486232e308"},
        {4.9406564584124654e-324, "4.94065645841247e-324"},
        {2.2250738585072014e-308, "2.2250738585072e-308"},
        {3.14159265358979323846, "3.14159265358979"},
        {12.000000000000002, "12"},
        {1e-100, "1e-100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.value), c.expected) << c.value;
}

TEST(NumberFormat, SeparatorOfTheCurrentLanguage) {
    TextHandle out;
    set_current_language(kCzech);
    text_from_number(out, 2.5);
    EXPECT_EQ(out.view(), "2,5");
    text_from_number(out, 1.5e-300);
    EXPECT_EQ(out.view(), "1,5e-300");
    set_current_language(kEnglishIndex);
    text_from_number(out, 2.5);
    EXPECT_EQ(out.view(), "2.5");
}

TEST(NumberParse, Table) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"-$FF", 255},  // hexadecimal and binary numbers take no sign
        {"$ ff", 255},
        {"$", 0},
        {"$7fZ", 127},
        {"%101", 5},
        {"-%11", 3},
        {"%102", 2},
        {"  --3", 3},
        {"+-+4", -4},
        {"\t- 7", -7},
        {"1e-3x", 0.001},
        {"abc", 0},
        {"", 0},
        {"2,5", 2.5},
        {"2.5", 2.5},
        {".5", 0.5},
        {"12abc", 12},
        {"1.5 e 2", 150},
        {"1e--2", 100},  // each "-" of the exponent toggles its sign
        {"1e+-+2", 0.01},
        {"1e", 1},
        {"3e0", 3},
        {"0.1", 0.1},
        {"123456789012345678", 123456789012345678.0},
        {"1.79769313486232e308", INFINITY},  // the largest double's text is above it
        {"4.94065645841247e-324", 4.94065645841247e-324},
        {"1e1000", INFINITY},  // an exponent above 511 acts as 511
        {"1e-1000", 0},
        {"1e400", INFINITY},
        {"1#INF", INFINITY},
        {"-1#INF", INFINITY},  // the sign is not applied to infinity
        {"0#INF", INFINITY},
        {"2#INF", 2},
        {"1 #INF", INFINITY},
        {"1#INFINITY", INFINITY},
        {"1#inf", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_number(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::signbit(parse_number("-0")));
    // A record's terminator and embedded 0 bytes end the number.
    EXPECT_EQ(parse_number(std::string_view("12\0"
                                            "3",
                                            4)),
              12);
    EXPECT_EQ(parse_number(std::string_view("12", 1)), 1);
}

TEST(NumberParse, ReadsWhatTheFormatterWrote) {
    TextHandle text;
    text_from_number(text, INFINITY);
    EXPECT_EQ(text_to_number(text), INFINITY);
    set_current_language(kCzech);
    text_from_number(text, -1234.5625);
    EXPECT_EQ(text.view(), "-1234,5625");
    EXPECT_EQ(text_to_number(text), -1234.5625);
    set_current_language(kEnglishIndex);

    // 15 digits do not hold every double, but the text read back is within
    // the 15th digit of the original; for moderate magnitudes, where the
    // power-of-ten constants lose nothing that matters, it is stable too.
    // (Far out, 1e256 and its kin as doubles can move the 15th digit by one.)
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-320, 300);
    for (int i = 0; i < 20000; ++i) {
        int e = exponent(random);
        double v = mantissa(random) * std::pow(10.0, e) * (i % 2 ? -1 : 1);
        std::string first = format(v);
        double back = parse_number(first);
        if (std::abs(e) < 30) {
            EXPECT_EQ(format(back), first) << v;
        }
        if (std::fabs(v) > 1e-300) {
            EXPECT_NEAR(back / v, 1, 1e-14) << v << " -> " << first;
        }
    }
}

TEST(IntegerOperand, RoundsToNearestTiesToEven) {
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999999999999996, 2},
        {0.49999999999999994, 0},
        {-0.4, 0},
        {2147483647.4, 2147483647},
        {2147483647.5, INT32_MIN},  // rounds to 2^31: out of range
        {-2147483648.5, INT32_MIN},
        {-2147483647.5, -2147483648},
        {-2147483649.0, INT32_MIN},
        {1e300, INT32_MIN},
        {INFINITY, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
        // Whole numbers take the path without rounding, up to the ends.
        {7.0, 7},
        {-7.0, -7},
        {-0.0, 0},
        {2147483647.0, 2147483647},
        {-2147483648.0, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-INFINITY, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(integer_operand(c.value), c.expected) << c.value;

    // The operand is stored as a double first: 2.5 + 2^-60 becomes 2.5, then 2.
    long double extended = 2.5L + 0x1p-60L;
    EXPECT_EQ(integer_operand(static_cast<double>(extended)), 2);
    EXPECT_EQ(integer_operand(extended), 2);

    EXPECT_EQ(integer_operand64(4294967295.5), 4294967296);
    EXPECT_EQ(integer_operand64(-2147483648.0), -2147483648);
    EXPECT_EQ(integer_operand64(2147483648.0), 2147483648);
    EXPECT_EQ(integer_operand64(-2147483649.0), -2147483649);
    EXPECT_EQ(integer_operand64(-4294967297.5), -4294967298);
    EXPECT_EQ(integer_operand64(9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(integer_operand64(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(integer_operand64(std::numeric_limits<double>::quiet_NaN()), INT64_MIN);
}

}  // namespace
}  // namespace kv
