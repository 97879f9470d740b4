// Number and text literals of the source language: what the dumper writes
// reads back as the same value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tools/source/literals.h"
#include "tools/source/syntax.h"

using namespace kv;

namespace {

// Comparing bits is stricter than ==, which holds 0.0 equal to -0.0; a lost sign would pass
// unseen. The copy through memcpy is defined behaviour, where a pointer cast would break the
// aliasing rules.
uint64_t bits_of(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

// The inverse of bits_of, for values that are awkward to write as a literal, such as a NaN with a
// chosen payload.
double from_bits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// The one token that the lexer makes of `text`.
Token lone_token(const std::string& text) {
    std::vector<SourceError> errors;
    SourceOutline o = parse_outline(text, errors);
    EXPECT_TRUE(errors.empty()) << text << ": " << (errors.empty() ? "" : errors[0].message);
    // The size checks run left to right, so lines[0] is read only when a line exists. ASSERT_*
    // cannot be used in a function that returns a value, hence ADD_FAILURE and an empty token.
    if (o.lines.size() != 1 || o.lines[0]->tokens.size() != 1) {
        ADD_FAILURE() << text << " is not one token";
        return {};
    }
    return o.lines[0]->tokens[0];
}

TEST(SourceLiterals, NumbersAreWrittenShortestAndReadBackBitForBit) {
    // Shortest means the fewest digits that still read back to the same double: denorm_min is
    // about 4.94e-324, yet "5e-324" is enough, since no other double lies nearer.
    struct Case {
        double value;
        const char* text;  // null: only the round trip is checked
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {-12.5, "-12.5"},
        {1e20, "1e20"},
        {1e-7, "1e-7"},
        {123456789012.0, "123456789012"},
        {1.0 / 3, "0.3333333333333333"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::numeric_limits<double>::min(), nullptr},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {from_bits(0x000fffffffffffffull), nullptr},  // the largest subnormal
        {3.141592653589793, "3.141592653589793"},
    };
    for (const Case& c : cases) {
        const std::string text = number_text(c.value);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
        // The lexer takes it as one number literal, and it reads back exactly.
        const Token t = lone_token(text);
        EXPECT_EQ(t.kind, TokenKind::kNumber) << text;
        // The literal must reach the end of the text; a shorter length would mean that trailing
        // characters were not taken as part of the number.
        EXPECT_EQ(number_length(text, 0), text.size()) << text;
        EXPECT_EQ(bits_of(number_value(text)), bits_of(c.value)) << text;
    }
    EXPECT_EQ(number_text(HUGE_VAL), "inf");
    EXPECT_EQ(number_text(-HUGE_VAL), "-inf");
    EXPECT_EQ(number_text(std::nan("")), "nan");
    // A NaN has all exponent bits set and a non-zero fraction. These two carry payloads that "nan"
    // would lose, so their 64 bits are written out; the second also has its sign bit set and its
    // quiet bit clear.
    EXPECT_EQ(number_text(from_bits(0x7ff8000000000001ull)), "@0x7ff8000000000001");
    EXPECT_EQ(number_text(from_bits(0xfff0000000000123ull)), "@0xfff0000000000123");
}

TEST(SourceLiterals, NumbersOutsideTheRangeOfADoubleReadAsInfinityOrZero) {
    EXPECT_EQ(number_value("1e400"), HUGE_VAL);
    EXPECT_EQ(number_value("-1e400"), -HUGE_VAL);
    // 1e-400 lies far below the smallest subnormal, about 5e-324, so it becomes zero but keeps its
    // sign, which only the bits show.
    EXPECT_EQ(bits_of(number_value("1e-400")), bits_of(0.0));
    EXPECT_EQ(bits_of(number_value("-1e-400")), bits_of(-0.0));
    EXPECT_EQ(number_value(".5"), 0.5);
    EXPECT_EQ(number_value("2E3"), 2000.0);
}

TEST(SourceLiterals, TextsQuotedByTheDumperLexAndUnescapeToTheSameBytes) {
    struct Case {
        // A std::string, since the bytes may include a zero: "\0z" needs its length of 2 given, or
        // it would end up empty.
        std::string bytes;
        bool escape_high;
        const char* quoted;
    } cases[] = {
        {"plain", false, "\"plain\""},
        {"a\"b\\c", false, "\"a\\\"b\\\\c\""},
        {"line\r\n\ttab", false, "\"line\\r\\n\\ttab\""},
        {std::string("\x01\x7f", 2), false, "\"\\x01\\x7f\""},
        {"sv\xc4\x9bt", false, "\"sv\xc4\x9bt\""},   // UTF-8 stays
        {"sv\xc4\x9bt", true, "\"sv\\xc4\\x9bt\""},  // raw bytes are escaped
        {std::string("\0z", 2), true, "\"\\x00z\""},
    };
    for (const Case& c : cases) {
        const std::string q = quote_text(c.bytes, c.escape_high);
        EXPECT_EQ(q, c.quoted);
        const Token t = lone_token(q);
        EXPECT_EQ(t.kind, TokenKind::kText);
        // The token's text still holds its escapes; unescape turns them back into bytes.
        EXPECT_EQ(unescape(t.text), c.bytes);
    }
    // \xNN stays a byte of its own; the letter escapes are characters.
    const auto parts = literal_parts("a\\x41\\n");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_FALSE(parts[0].raw_byte);
    EXPECT_EQ(parts[0].text, "a");
    // 0x41 is the letter A, so the text alone could not tell the escape from a typed letter;
    // raw_byte does.
    EXPECT_TRUE(parts[1].raw_byte);
    EXPECT_EQ(parts[1].text, "A");
    EXPECT_FALSE(parts[2].raw_byte);
    EXPECT_EQ(parts[2].text, "\n");
}

TEST(SourceLiterals, BadEscapesSayWhatIsWrong) {
    const struct {
        const char* text;
        // The index of the backslash that starts the escape: in the third case it is 2, the last
        // character, with nothing after it.
        size_t at;
        const char* why;
    } bad[] = {{"\\x4", 0, "two hexadecimal digits"},
               {"\\q", 0, "unknown escape"},
               {"ab\\", 2, "ends in \\"}};
    for (const auto& c : bad) {
        const kv::Result<size_t> n = escape_length(c.text, c.at);
        ASSERT_FALSE(n) << c.text;
        EXPECT_NE(n.error().find(c.why), std::string::npos) << n.error();
    }
    // The length counts the backslash too: \x4f is 4 characters, \" is 2.
    EXPECT_EQ(escape_length("\\x4f", 0).value(), 4u);
    EXPECT_EQ(escape_length("\\\"", 0).value(), 2u);
}

}  // namespace
