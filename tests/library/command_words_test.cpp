#include "library/command_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kv {
namespace {

struct WordCase {
    std::string line;
    int32_t n;
    std::string word;
};

TEST(CommandWords, WordsAreSplitAtBlanksOutsideQuotesAndLoseTheirQuotes) {
    const WordCase cases[] = {
        {"prog.exe \"a b\" c", 0, "prog.exe"},
        {"prog.exe \"a b\" c", 1, "a b"},
        {"prog.exe \"a b\" c", 2, "c"},
        {"prog.exe \"a b\" c", 3, ""},
        {"prog.exe \"a b\" c", -1, ""},
        {"prog.exe \"a b\" c", INT32_MIN, ""},
        {"\"C:\\My Files\\prog.exe\" x", 0, "C:\\My Files\\prog.exe"},
        // Any byte 1..32 separates, runs of them count once, leading ones are skipped.
        {"  a\t\tb\r\n\001c ", 2, "c"},
        {"  a\t\tb\r\n\001c ", 3, ""},
        // Bytes of 128 and above are word characters.
        {"a \xE9t\xE9 b", 1, "\xE9t\xE9"},
        // A quote toggles in the middle of a word too; the word goes on behind it.
        {"x a\"b c\"d e", 1, "ab cd"},
        {"x a\"b c\"d e", 2, "e"},
        // A pair of quotes becomes one quote; a lone one disappears.
        {"x \"say \"\"hi\"\"\" y", 1, "say \"hi\""},
        {"x \"a\"\"b\"", 1, "a\"b"},
        {"x \"\"", 1, "\""},
        // An unclosed quote runs to the end of the line.
        {"x \"a b", 1, "a b"},
        {"x \"a b", 2, ""},
        // A 0 byte ends the line.
        {std::string("x a\0b c", 7), 1, "a"},
        {std::string("x a\0b c", 7), 2, ""},
        {"", 0, ""},
        {"   ", 0, ""},
    };
    for (const WordCase& c : cases)
        EXPECT_EQ(command_word(c.line, c.n), c.word) << "word " << c.n << " of [" << c.line << "]";
}

TEST(ReturnCode, AddsAHalfTruncatesAndClampsToTheUnsignedRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        uint32_t code;
    } cases[] = {
        {-5, 0},
        {-0.7, 0},  // -0.2 truncates to 0
        {0, 0},
        {0.49999999999999994, 0},
        {0.5, 1},
        {2.5, 3},
        {6.49, 6},
        {255, 255},
        {300.4, 300},
        {4294967294.4, 4294967294u},
        {4294967294.5, 4294967295u},
        {1e10, 4294967295u},
        {inf, 4294967295u},
        {-inf, 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(return_code_of(c.value), c.code) << c.value;
}

}  // namespace
}  // namespace kv
