// Slices, finding, lines, trimming and the fixed digit forms.
#include "library/text_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace std::string_literals;

// The std::string carries its own length, so a literal with the s suffix keeps embedded 0 bytes,
// while a plain literal is measured only up to its first 0. Cases that depend on a 0 byte
// therefore need the suffix.
TextHandle text(const std::string& bytes) {
    return TextHandle(bytes);
}

// One row type serves all three slice tables. Only the mid loop reads pos; the left and right rows
// put 0 there as a filler.
struct SliceCase {
    const char* what;
    int64_t pos, n;
    const char* expected;
};

TEST(TextSlices, ClampPositionsAndCounts) {
    const TextHandle source = text("abcdef");
    const SliceCase lefts[] = {{"negative", 0, -1, ""},     {"zero", 0, 0, ""},
                               {"two", 0, 2, "ab"},         {"whole", 0, 6, "abcdef"},
                               {"beyond", 0, 99, "abcdef"}, {"huge", 0, INT64_MAX, "abcdef"}};
    for (const auto& c : lefts) {
        TextHandle out;
        text_left(out, source, c.n);
        EXPECT_EQ(out.view(), c.expected) << "left " << c.what;
    }
    // The count runs from the end of the text. To get the tail from zero-based position 2 of six
    // bytes, the caller passes 6 - 2 = 4 and receives "cdef".
    const SliceCase rights[] = {{"negative", 0, -4, ""},
                                {"two", 0, 2, "ef"},
                                {"position 2 of the element", 0, 6 - 2, "cdef"},
                                {"beyond", 0, 99, "abcdef"}};
    for (const auto& c : rights) {
        TextHandle out;
        text_right(out, source, c.n);
        EXPECT_EQ(out.view(), c.expected) << "right " << c.what;
    }
    // The position is clamped first and the count is then taken from there, so -5 with count 2
    // gives the full two bytes "ab" rather than losing those before the start. From position 4
    // only two bytes remain, so 99 yields "ef". The extremes row asks for the same clamping where
    // careless arithmetic on the two values could overflow.
    const SliceCase mids[] = {{"inside", 1, 3, "bcd"},
                              {"negative position starts at 0", -5, 2, "ab"},
                              {"position beyond the end", 7, 2, ""},
                              {"count past the end", 4, 99, "ef"},
                              {"negative count", 2, -1, ""},
                              {"extremes", INT64_MIN, INT64_MAX, "abcdef"}};
    for (const auto& c : mids) {
        TextHandle out;
        text_mid(out, source, c.pos, c.n);
        EXPECT_EQ(out.view(), c.expected) << "mid " << c.what;
    }
}

TEST(TextSlices, ResultMayBeTheOperandAndIsNeverAConstant) {
    TextHandle t;
    t.set_constant("abcdef", 4);
    // The copy holds the same record, so slicing t into itself must leave that record's bytes as
    // they are.
    TextHandle copy = t;
    text_mid(t, t, 1, 3);
    EXPECT_EQ(t.view(), "bcd");
    EXPECT_EQ(copy.view(), "abcdef");
    // The slice covers all six bytes, yet the copy is still constant 4. Sharing its record would
    // carry the number along, so the whole of a constant cannot be shared the way an ordinary text
    // is.
    text_left(t, copy, 6);
    EXPECT_EQ(t.constant_number(), kNoConstant) << "a slice is a new text";
}

// Where a slice can share or reuse bytes it does, and the texts it came
// from never change: the whole of an ordinary text is shared, a text held
// only by the result is cut in place, a one-byte slice is one of the
// shared one-byte texts, and a writer of any of them copies first.
TEST(TextSlices, ShareOrCutInPlaceWithoutChangingTheOperand) {
    const TextHandle source = text("abcdef");
    TextHandle whole;
    text_mid(whole, source, 0, 99);
    EXPECT_TRUE(whole.shares_with(source)) << "the whole text is shared";
    whole.append('!');
    EXPECT_EQ(source.view(), "abcdef");
    EXPECT_EQ(whole.view(), "abcdef!");

    TextHandle unique = text("abcdef");
    text_mid(unique, unique, 2, 3);
    EXPECT_EQ(unique.view(), "cde");
    EXPECT_EQ(unique.data()[3], 0) << "the terminator follows the cut";
    EXPECT_EQ(unique.record()->refs, 1);

    // Two handles now hold this record, so although operand and result are the same handle, the
    // cut needs bytes of its own.
    TextHandle held = source;
    text_mid(held, held, 1, 2);
    EXPECT_EQ(held.view(), "bc");
    EXPECT_EQ(source.view(), "abcdef") << "a shared record is not cut";

    TextHandle first, second;
    // The two slices take 'c' from unrelated texts, at position 2 of "abcdef" and position 1 of
    // "xcx". Ending up with one record shows that it comes from a common one-byte text and not
    // from either operand.
    text_mid(first, source, 2, 1);
    text_mid(second, text("xcx"), 1, 1);
    EXPECT_TRUE(first.shares_with(second)) << "one-byte texts are shared";
    first.append('d');
    EXPECT_EQ(first.view(), "cd");
    EXPECT_EQ(second.view(), "c");
    // If this wrote into the common record, every later slice of 'c' would read 'z'. The third
    // slice below looks for exactly that damage.
    text_set_byte(second, 0, 'z');
    TextHandle third;
    text_mid(third, source, 2, 1);
    EXPECT_EQ(third.view(), "c") << "a writer copied the shared one-byte text";
    // A single 0 byte is a text of length 1 and must not be confused with the empty text, although
    // both begin with a 0.
    TextHandle zero;
    zero.set_bytes(std::string_view("\0", 1));
    EXPECT_EQ(zero.length(), 1);
    EXPECT_EQ(zero.data()[0], 0);
}

TEST(TextWriters, DeleteTrimAndSetByteCopyOnWrite) {
    struct DeleteCase {
        int64_t pos, n;
        const char* expected;
    } deletes[] = {
        {1, 2, "adef"}, {-5, 2, "cdef"}, {4, 100, "abcd"}, {0, 6, ""}, {10, 1, "abcdef"}};
    // A negative position counts as 0 and keeps its count, so {-5, 2} drops "ab". {4, 100} removes
    // only the two bytes left, and a position past the end removes nothing.
    for (const auto& c : deletes) {
        TextHandle original = text("abcdef");
        TextHandle t = original;
        text_delete(t, c.pos, c.n);
        EXPECT_EQ(t.view(), c.expected) << c.pos << "," << c.n;
        EXPECT_EQ(original.view(), "abcdef");
    }
    // A writer ends a constant even when it changes no byte; the sharers keep it.
    TextHandle constant;
    constant.set_constant("abc", 1);
    TextHandle writers[4] = {constant, constant, constant, constant};
    // Each of these four calls finds nothing to remove: position 5 lies behind the three bytes,
    // and "abc" has neither blanks at its ends nor forbidden characters.
    text_delete(writers[0], 5, 1);
    text_trim_left(writers[1]);
    text_trim_right(writers[2]);
    text_strip_file_name_chars(writers[3], 0);
    for (const auto& w : writers) {
        EXPECT_EQ(w.view(), "abc");
        EXPECT_EQ(w.constant_number(), kNoConstant);
    }
    EXPECT_EQ(constant.constant_number(), 1);
    // With nothing to trim or delete, the handle must stay on the shared empty record instead of
    // getting a record of its own.
    TextHandle empty;
    text_trim_left(empty);
    text_delete(empty, 0, 1);
    EXPECT_EQ(empty.record(), shared_empty_text());

    // Eight bytes with control characters at both ends. Trimming left removes 0x01, the blank and
    // the tab; trimming right removes 0x1f, the 0 byte and the blank. The two sides differ on 0
    // bytes: only the right trim takes them.
    TextHandle t = text("\x01 \tab \0\x1f"s);
    TextHandle shared = t;
    text_trim_left(t);
    EXPECT_EQ(t.view(), "ab \0\x1f"s);
    text_trim_right(t);
    EXPECT_EQ(t.view(), "ab");
    EXPECT_EQ(shared.view(), "\x01 \tab \0\x1f"s);
    TextHandle leading_zero = text("\0ab"s);
    text_trim_left(leading_zero);
    EXPECT_EQ(leading_zero.view(), "\0ab"s) << "trim left keeps 0 bytes";

    TextHandle s = text("abc");
    TextHandle s_shared = s;
    text_set_byte(s, 1, 'X');
    // Index 3 equals the length, where the terminator stands, so this write must be ignored just
    // like the one at -1.
    text_set_byte(s, 3, 'Y');
    text_set_byte(s, -1, 'Y');
    EXPECT_EQ(s.view(), "aXc");
    EXPECT_EQ(s_shared.view(), "abc");
}

TEST(TextWriters, StripFileNameCharsMovesTheCursor) {
    TextHandle t = text("a<b>c\x01?d\"e|f*g/h.txt");
    int32_t cursor = text_strip_file_name_chars(t, 4);  // at 'c', behind '<' and '>'
    EXPECT_EQ(t.view(), "abcdefgh.txt");
    // Two characters were removed in front of the cursor, so 4 becomes 2, which is still 'c' in
    // the new text. Removals behind the cursor do not move it.
    EXPECT_EQ(cursor, 2);
    // Colon and backslash are kept, so a full path passes unchanged and the cursor stays at 3.
    TextHandle clean = text("C:\\dir\\file.dat");
    EXPECT_EQ(text_strip_file_name_chars(clean, 3), 3);
    EXPECT_EQ(clean.view(), "C:\\dir\\file.dat");
}

TEST(TextConcat, NewRecordOfTheSummedLength) {
    TextHandle a;
    a.set_constant("ab", 2);
    TextHandle empty;
    TextHandle out;
    // Joining with an empty text changes no byte, but the result must still not take over the
    // constant's number.
    text_concat(out, a, empty);
    EXPECT_EQ(out.view(), "ab");
    EXPECT_EQ(out.constant_number(), kNoConstant);
    // The result is the left operand here and the right operand in the '<' call below, so its old
    // bytes must be read before they are replaced.
    text_concat(out, out, text("cd"));
    EXPECT_EQ(out.view(), "abcd");
    text_concat(out, out, "ef");
    text_concat(out, '<', out);
    text_concat(out, out, '>');
    EXPECT_EQ(out.view(), "<abcdef>");
    text_concat(out, empty, empty);
    EXPECT_EQ(out.record(), shared_empty_text());
}

TEST(TextFind, EdgeCases) {
    struct FindCase {
        std::string text, sub;
        int32_t expected;
    } cases[] = {
        {"abc", "", 0},         {"", "", 0},      {"abc", "bc", 1},  {"abc", "x", -1},
        {"abc", "c", 2},        {"aab", "ab", 1}, {"ab", "abc", -1}, {"", "a", -1},
        {"a\0b"s, "b", -1},      // one byte: stops at the embedded 0
        {"a\0bc"s, "bc", 2},     // longer: searches the whole text
        {"a\0b"s, "\0"s, -1},    // a 0 byte is never found byte-wise
        {"xa\0b"s, "a\0b"s, 1},  // ... but inside a longer text it is
    };
    // An empty sub is found at 0, even in an empty text. In "aab" the search for "ab" fails on its
    // second byte at 0 and has to start again at 1.
    for (const auto& c : cases)
        EXPECT_EQ(text_find(text(c.text), text(c.sub)), c.expected) << c.text << " / " << c.sub;

    TextHandle t = text("a\0ba"s);
    EXPECT_EQ(text_find_byte(t, 'a'), 0);
    EXPECT_EQ(text_find_byte_last(t, 'a'), 3);
    EXPECT_EQ(text_find_byte(t, 'b'), 2) << "the byte searches run over the whole length";
    EXPECT_EQ(text_find_byte(t, 'z'), -1);
    EXPECT_EQ(text_find_byte_last(t, 'z'), -1);
}

TEST(TextBytes, OutsideGivesZero) {
    TextHandle t = text("A\xff");
    EXPECT_EQ(text_byte_at(t, 0), 'A');
    // Bytes are read as unsigned: 0xff gives 255, not -1. A result of 0 can mean either a position
    // outside the text or a stored 0 byte.
    EXPECT_EQ(text_byte_at(t, 1), 255);
    EXPECT_EQ(text_byte_at(t, 2), 0);
    EXPECT_EQ(text_byte_at(t, -1), 0);
    EXPECT_EQ(text_last_byte(t), 255);
    EXPECT_EQ(text_last_byte(TextHandle()), 0);
    EXPECT_TRUE(text_equal(text("ab"), text("ab")));
    EXPECT_FALSE(text_equal(text("A"), text("a")));
    // The lengths 2 and 3 decide here; a comparison that stopped at the first 0 would call these
    // equal.
    EXPECT_FALSE(text_equal(text("ab"), text("ab\0"s)));
}

TEST(TextLines, CountAndLine) {
    struct LineCase {
        std::string text;
        int32_t count;
        std::vector<std::string> lines;  // lines 0, 1, ... then one more that must be empty
    } cases[] = {
        {"", 0, {""}},
        {"a", 1, {"a", ""}},
        {"\r", 1, {"\r", ""}},
        {"\n", 1, {"\n", ""}},
        {"a\r\nb", 2, {"a", "b", ""}},
        {"a\r\n", 1, {"a", ""}},
        {"\r\n", 1, {"", ""}},
        {"a\rb\nc", 1, {"a\rb\nc", ""}},
        {"a\r\r\nb", 2, {"a\r", "b", ""}},
        {"\r\n\r\nx", 3, {"", "", "x", ""}},
        {"a\r\nb\r\n", 2, {"a", "b", ""}},
    };
    for (const auto& c : cases) {
        TextHandle t = text(c.text);
        EXPECT_EQ(text_line_count(t), c.count) << testing::PrintToString(c.text);
        // The loop goes one index past the last line. An empty result alone cannot tell a blank
        // line from a missing one; the count has to.
        for (std::size_t n = 0; n < c.lines.size(); ++n) {
            TextHandle line;
            text_line(line, t, static_cast<int64_t>(n));
            EXPECT_EQ(line.view(), c.lines[n]) << testing::PrintToString(c.text) << " line " << n;
        }
        TextHandle first, negative;
        text_line(first, t, 0);
        text_line(negative, t, -3);
        EXPECT_EQ(negative.view(), first.view()) << "a negative index is line 0";
    }
}

TEST(TextDigits, FixedForms) {
    // Values are clamped, not cut to their last digits: 123 gives "99" rather than "23", 12345
    // gives "9999", and negative values give zero.
    struct DigitCase {
        int64_t v;
        const char *two, *blank, *four;
    } cases[] = {
        {-3, "00", " 0", "0000"},    {0, "00", " 0", "0000"},         {5, "05", " 5", "0005"},
        {42, "42", "42", "0042"},    {123, "99", "99", "0123"},       {1234, "99", "99", "1234"},
        {12345, "99", "99", "9999"}, {INT64_MIN, "00", " 0", "0000"},
    };
    for (const auto& c : cases) {
        // Starting from "x" shows that the digits are appended and the existing text is kept.
        TextHandle two, blank, four = text("x");
        text_append_two_digits(two, c.v);
        text_append_two_digits_blank(blank, c.v);
        text_append_four_digits(four, c.v);
        EXPECT_EQ(two.view(), c.two) << c.v;
        EXPECT_EQ(blank.view(), c.blank) << c.v;
        EXPECT_EQ(four.view(), std::string("x") + c.four) << c.v;
    }
    // The magnitude of INT64_MIN does not fit in int64_t, so simply negating the value before
    // producing digits would overflow.
    struct IntegerCase {
        int64_t v;
        const char* expected;
    } integers[] = {{0, "0"},
                    {7, "7"},
                    {-15, "-15"},
                    {INT32_MIN, "-2147483648"},
                    {INT64_MIN, "-9223372036854775808"},
                    {INT64_MAX, "9223372036854775807"}};
    for (const auto& c : integers) {
        TextHandle out;
        text_from_integer(out, c.v);
        EXPECT_EQ(out.view(), c.expected);
    }
    TextHandle hex;
    text_hex8(hex, 0);
    EXPECT_EQ(hex.view(), "00000000");
    // The handle still holds the previous eight digits; they are replaced, not appended to.
    text_hex8(hex, 0xDEADBEEF);
    EXPECT_EQ(hex.view(), "DEADBEEF");
    text_hex8(hex, 0xff);
    EXPECT_EQ(hex.view(), "000000FF");
}

}  // namespace
}  // namespace kv
