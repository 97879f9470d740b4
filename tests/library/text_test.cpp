// The text handle: the shared empty text, sharing, copy on write and the
// constant number.
#include "library/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

int32_t refs(const TextHandle& h) {
    return h.record()->refs;
}
int32_t empty_refs() {
    return shared_empty_text()->refs;
}

TEST(TextHandle, EmptyHandlesShareTheStaticEmptyTextAndCountIt) {
    int32_t before = empty_refs();
    {
        TextHandle a, b;
        TextHandle c("x");
        c.make_empty();
        EXPECT_EQ(a.record(), shared_empty_text());
        EXPECT_EQ(c.record(), shared_empty_text());
        EXPECT_EQ(empty_refs(), before + 3);
        EXPECT_EQ(a.data()[0], 0);
        EXPECT_EQ(a.constant_number(), kNoConstant);
    }
    EXPECT_EQ(empty_refs(), before);
}

TEST(TextHandle, FromBytesMeasuresNegativeLengthsAndKeepsEmbeddedZeros) {
    TextHandle t;
    t.set_bytes("ab\0cd", -1);
    EXPECT_EQ(t.view(), "ab");
    t.set_bytes("ab\0cd", 5);
    EXPECT_EQ(t.view(), std::string_view("ab\0cd", 5));
    EXPECT_EQ(t.data()[5], 0) << "a record always ends with a 0 byte";
    t.set_bytes(nullptr, 5);
    EXPECT_EQ(t.record(), shared_empty_text());
    // From the handle's own bytes: copied before the old record goes.
    t.set_bytes("hello", 5);
    t.set_bytes(t.data() + 1, 3);
    EXPECT_EQ(t.view(), "ell");
}

TEST(TextHandle, AssignmentSharesAndWritersCopy) {
    TextHandle a("abc");
    TextHandle b;
    b = a;
    EXPECT_TRUE(b.shares_with(a));
    EXPECT_EQ(refs(a), 2);
    b = b;  // self-assignment keeps the record alive
    EXPECT_EQ(b.view(), "abc");
    EXPECT_EQ(refs(a), 2);

    b.append('d');
    EXPECT_FALSE(b.shares_with(a));
    EXPECT_EQ(a.view(), "abc");
    EXPECT_EQ(b.view(), "abcd");
    EXPECT_EQ(refs(a), 1);
    EXPECT_EQ(refs(b), 1);

    const TextRecord* unique = b.record();
    b.make_unique()[0] = 'X';  // unique already: changed in place
    EXPECT_EQ(b.record(), unique);
    EXPECT_EQ(b.view(), "Xbcd");
}

TEST(TextHandle, MoveLeavesTheSourceEmpty) {
    TextHandle a("abc");
    const TextRecord* record = a.record();
    TextHandle b(std::move(a));
    EXPECT_EQ(b.record(), record);
    EXPECT_EQ(a.record(), shared_empty_text());
    TextHandle c("zz");
    c = std::move(b);
    EXPECT_EQ(c.record(), record);
    EXPECT_EQ(refs(c), 1);
    EXPECT_TRUE(b.empty());
}

TEST(TextHandle, ConstantNumberStaysOnSharersAndLeavesWriters) {
    TextHandle constant;
    constant.set_constant("Hello", 7);
    TextHandle copy = constant;
    EXPECT_EQ(copy.constant_number(), 7);

    copy.append(" world");
    EXPECT_EQ(copy.constant_number(), kNoConstant);
    EXPECT_EQ(constant.constant_number(), 7);

    // A unique constant that is written stops being a constant in place.
    const TextRecord* record = constant.record();
    constant.make_unique();
    EXPECT_EQ(constant.record(), record);
    EXPECT_EQ(constant.constant_number(), kNoConstant);

    // An empty constant is a record of its own: it must keep its number.
    TextHandle empty_constant;
    empty_constant.set_constant("", 3);
    EXPECT_NE(empty_constant.record(), shared_empty_text());
    EXPECT_EQ(empty_constant.length(), 0);
    EXPECT_EQ(empty_constant.constant_number(), 3);

    // New contents are never a constant.
    empty_constant.set_bytes("x", 1);
    EXPECT_EQ(empty_constant.constant_number(), kNoConstant);
}

TEST(TextHandle, AppendingNeverWritesTheSharedEmptyText) {
    TextHandle t;
    t.append("ab");
    t.append(std::string_view("\0c", 2));
    t.append('d');
    TextHandle more("ef");
    t.append(more);
    EXPECT_EQ(t.view(), std::string_view("ab\0cdef", 7));
    EXPECT_EQ(t.data()[7], 0);
    EXPECT_EQ(shared_empty_text()->length, 0);
    EXPECT_EQ(shared_empty_text()->bytes()[0], 0);
    TextHandle untouched;
    untouched.append("", 0);
    EXPECT_EQ(untouched.record(), shared_empty_text());
}

TEST(TextHandle, AppendingItsOwnBytesSurvivesTheReallocation) {
    TextHandle t("abc");
    t.append(t);
    EXPECT_EQ(t.view(), "abcabc");
    t.append(t.data() + 1, 2);
    EXPECT_EQ(t.view(), "abcabcbc");
    // Shared record: the writer copies, the other handle keeps the old value.
    TextHandle shared = t;
    t.append(shared);
    EXPECT_EQ(t.view(), "abcabcbcabcabcbc");
    EXPECT_EQ(shared.view(), "abcabcbc");
    // Many small appends to a unique record: the same record keeps growing.
    std::string expected = t.data();
    for (int i = 0; i < 1000; ++i) {
        t.append(static_cast<char>('a' + i % 26));
        expected += static_cast<char>('a' + i % 26);
    }
    EXPECT_EQ(t.view(), expected);
    EXPECT_EQ(refs(t), 1);
}

// Putting bytes in front: the room in front is used in place (the record
// moves down, so no bytes are copied), sharers keep their value, and the
// text's own bytes may be the source.
TEST(TextHandle, PrependingUsesTheRoomInFrontAndCopiesShared) {
    TextHandle t("cd");
    t.prepend("b", 1);  // a new record, with room in front
    EXPECT_EQ(t.view(), "bcd");
    const char* tail = t.data() + 1;
    t.prepend("a", 1);  // in place: the old bytes stay where they were
    EXPECT_EQ(t.view(), "abcd");
    EXPECT_EQ(t.data() + 2, tail);
    EXPECT_EQ(t.data()[4], 0);
    t.prepend(t.data() + 2, 2);  // its own bytes
    EXPECT_EQ(t.view(), "cdabcd");
    t.prepend(t);
    EXPECT_EQ(t.view(), "cdabcdcdabcd");

    TextHandle shared = t;
    t.prepend("<", 1);
    EXPECT_EQ(t.view(), "<cdabcdcdabcd");
    EXPECT_EQ(shared.view(), "cdabcdcdabcd");

    // Many small prepends, then appends and a truncation on the same record.
    std::string expected(t.view());
    for (int i = 0; i < 1000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        t.prepend(&c, 1);
        expected.insert(expected.begin(), c);
    }
    t.append("!");
    expected += "!";
    EXPECT_EQ(t.view(), expected);
    EXPECT_EQ(refs(t), 1);
    t.truncate(3);
    EXPECT_EQ(t.view(), expected.substr(0, 3));
    TextHandle untouched;
    untouched.prepend("", 0);
    EXPECT_EQ(untouched.record(), shared_empty_text());
}

TEST(TextHandle, TruncateShortensOnlyAndCopiesShared) {
    TextHandle a("abcdef");
    TextHandle b = a;
    b.truncate(3);
    EXPECT_EQ(b.view(), "abc");
    EXPECT_EQ(a.view(), "abcdef");
    EXPECT_EQ(b.data()[3], 0);
    b.truncate(10);
    EXPECT_EQ(b.view(), "abc");
    b.truncate(-1);
    EXPECT_EQ(b.length(), 0);
    char* bytes = a.set_new(4);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    EXPECT_EQ(a.set_new(0), shared_empty_text()->bytes());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

TEST(TextHandleDeathTest, ATextTooLongForARecordIsMemoryExhaustion) {
    TextHandle t("ab");
    EXPECT_EXIT(t.grow(INT32_MAX - 1), ::testing::ExitedWithCode(253), "Insufficient Memory");
    EXPECT_EXIT(TextHandle::checked_length(INT64_C(1) << 31), ::testing::ExitedWithCode(253),
                "Insufficient Memory");
    EXPECT_EQ(TextHandle::checked_length(1000), 1000);
}

}  // namespace
}  // namespace kv
