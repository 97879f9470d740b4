// The readers' result: a value or a message, passed on between readers.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return failure(std::string("'") + c + "' is not a digit");
    return c - '0';
}

// An empty string fails at s[0], its terminator, and returns before s[1] is read. With "4x" the
// first digit gives 4 and the message about 'x' is handed on unchanged.
Result<int> parse_pair(const char* s) {
    Result<int> tens = parse_digit(s[0]);
    if (!tens) return tens.failure();
    Result<int> ones = parse_digit(s[1]);
    if (!ones) return ones.failure();
    return *tens * 10 + *ones;
}

TEST(Result, CarriesAValueOrTheMessageOfTheFirstFailure) {
    const Result<int> good = parse_pair("42");
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);
    EXPECT_TRUE(good.error().empty());
    const Result<int> bad = parse_pair("4x");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "'x' is not a digit");

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    // Dereferencing the moved Result yields an rvalue, so the unique_ptr is moved out; it cannot
    // be copied.
    std::unique_ptr<int> taken = *std::move(owned);
    EXPECT_EQ(*taken, 7);

    const Result<void> done;
    EXPECT_TRUE(done);
    // A failure is not tied to the value type, so one from a Result<int> can start a Result<void>.
    const Result<void> refused = bad.failure();
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), bad.error());
}

}  // namespace
}  // namespace kv
