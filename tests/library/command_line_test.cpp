/*
 * Checks how a command line is cut into numbered words with their quotes resolved, and how a
 * number becomes an unsigned 32-bit return code.
 */
#include "library/command_line.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

TEST(CommandLine, WordsWithQuotes) {
    const std::string line = "prog.exe \"a b\" c";
    struct Case {
        double n;
        const char* word;
    } cases[] = {{0, "prog.exe"}, {1, "a b"}, {2, "c"}, {3, ""}, {-1, ""}, {1.4, "a b"}};
    for (const Case& c : cases)
        EXPECT_EQ(command_par(line, c.n), c.word) << c.n;
    EXPECT_EQ(command_par("\"C:\\My Files\\a.txt\" x", 0), "C:\\My Files\\a.txt");
    // Each doubled quote leaves one quote in the word. The byte 1 separates like a blank, so
    // "last" is word 2, not 3.
    EXPECT_EQ(command_par("p say\"\"hi\"\" \x01 last", 1), "say\"hi\"");
    EXPECT_EQ(command_par("p say\"\"hi\"\" \x01 last", 2), "last");
    EXPECT_EQ(command_par("p \xe9t\xe9", 1), "\xe9t\xe9");  // bytes from 128 up belong to words
}

TEST(CommandLine, ReturnCodesAreClamped) {
    EXPECT_EQ(return_code_of(-5), 0u);
    EXPECT_EQ(return_code_of(1e10), 4294967295u);
    EXPECT_EQ(return_code_of(2.5), 3u);
    EXPECT_EQ(return_code_of(2.4), 2u);
    EXPECT_EQ(return_code_of(std::nan("")), 0u);
}

}  // namespace
}  // namespace kv
