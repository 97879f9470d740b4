// Case change and UTF-16 conversion in the code pages of the language table.
#include "library/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "process/code_page.h"
#include "process/language.h"

namespace kv {
namespace {

using namespace std::string_literals;

constexpr int kCzech = 1, kGreek = 4, kRussian = 17, kTurkish = 22;

class CodePageText : public ::testing::Test {
  protected:
    void TearDown() override { set_current_language(kEnglishIndex); }

    static std::string upper(const std::string& bytes) {
        TextHandle t(bytes);
        text_upper(t);
        return std::string(t.view());
    }
    static std::string lower(const std::string& bytes) {
        TextHandle t(bytes);
        text_lower(t);
        return std::string(t.view());
    }
};

TEST_F(CodePageText, TableRowsUseSingleByteCodePages) {
    ASSERT_EQ(language_row(kCzech).code_page, 1250u);
    ASSERT_EQ(language_row(kGreek).code_page, 1253u);
    ASSERT_EQ(language_row(kRussian).code_page, 1251u);
    ASSERT_EQ(language_row(kTurkish).code_page, 1254u);
}

TEST_F(CodePageText, CaseFollowsUnicodeRulesInTheCurrentCodePage) {
    const struct {
        int language;
        std::string text, upper, lower;
    } cases[] = {
        // text, its upper case, its lower case.
        // 1252: ÿ's capital is Ÿ at 0x9F; ß and µ have no capital of one byte here.
        {kEnglishIndex, "abc\xe4\xf6\xff\xdf\xb5", "ABC\xc4\xd6\x9f\xdf\xb5",
         "abc\xe4\xf6\xff\xdf\xb5"},
        {kEnglishIndex, "\xc0\x8a\x8e Zz", "\xc0\x8a\x8e ZZ", "\xe0\x9a\x9e zz"},
        // 1250: "žluťoučký Kůň", "ŽLUŤOUČKÝ KŮŇ", "žluťoučký kůň".
        {kCzech, "\x9elu\x9dou\xe8k\xfd K\xf9\xf2", "\x8eLU\x8dOU\xc8K\xdd K\xd9\xd2",
         "\x9elu\x9dou\xe8k\xfd k\xf9\xf2"},
        // 1251: "привет ё" / "ПРИВЕТ Ё".
        {kRussian, "\xef\xf0\xe8\xe2\xe5\xf2 \xb8", "\xcf\xd0\xc8\xc2\xc5\xd2 \xa8",
         "\xef\xf0\xe8\xe2\xe5\xf2 \xb8"},
        // 1253: final sigma ς capitalises to Σ.
        {kGreek, "\xf2\xe1\xc1", "\xd3\xc1\xc1", "\xf2\xe1\xe1"},
        // 1254: dotless ı becomes I; İ becomes i (rules not tied to a locale).
        {kTurkish, "\xfdi\xdd", "II\xdd", "\xfdii"},
    };
    for (const auto& c : cases) {
        set_current_language(c.language);
        EXPECT_EQ(upper(c.text), c.upper) << language_row(c.language).name;
        EXPECT_EQ(lower(c.text), c.lower) << language_row(c.language).name;
    }
}

TEST_F(CodePageText, CaseChangeCopiesOnWriteAndStopsAtAZeroByte) {
    TextHandle constant;
    constant.set_constant("a\x81" "b\0c\x81"s, 9);  // 0x81 is undefined in 1252
    TextHandle changed = constant;
    text_upper(changed);
    // The bytes behind the 0 stay; the text keeps its length.
    EXPECT_EQ(changed.view(), "A\x81" "B\0c\x81"s);
    EXPECT_EQ(changed.constant_number(), kNoConstant);
    EXPECT_EQ(constant.view(), "a\x81" "b\0c\x81"s);
    EXPECT_EQ(constant.constant_number(), 9);

    TextHandle same = constant;
    text_lower(same);  // no byte changes, but the result is no longer the constant
    EXPECT_EQ(same.view(), constant.view());
    EXPECT_EQ(same.constant_number(), kNoConstant);
    EXPECT_EQ(constant.constant_number(), 9);

    EXPECT_EQ(lower("AB\0CD"s), "ab\0CD"s);
    EXPECT_EQ(upper("\0ab"s), "\0ab"s);
}

TEST_F(CodePageText, ToUtf16ReadsTheCurrentCodePage) {
    TextHandle t(
        "\xc8"
        "a\x80\x81"s);
    char16_t buffer[5];
    set_current_language(kCzech);
    ASSERT_EQ(text_to_utf16(t, buffer), 4);
    EXPECT_EQ(std::u16string(buffer, 4), u"\u010ca\u20ac\u0081");
    EXPECT_EQ(buffer[4], 0);
    set_current_language(kRussian);
    text_to_utf16(t, buffer);
    EXPECT_EQ(std::u16string(buffer, 4), u"\u0418a\u0402\u0403");
}

TEST_F(CodePageText, FromUtf16ReplacesWhatTheCodePageLacks) {
    TextHandle t;
    // Č is not in 1252, € is; a surrogate pair is one character; so is a lone surrogate.
    const char16_t units[] = u"\u010c\u20acx\U0001F600y\xd800";
    text_from_utf16(t, units, -1);
    EXPECT_EQ(t.view(), "?\x80x?y?");
    set_current_language(kCzech);
    text_from_utf16(t, units, 1);
    EXPECT_EQ(t.view(), "\xc8");
    text_from_utf16(t, nullptr, 5);
    EXPECT_EQ(t.record(), shared_empty_text());
    // A text survives the round trip in its own code page.
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (code_page_table(1250).defined(static_cast<uint8_t>(b)))
            all += static_cast<char>(b);
    TextHandle original(all);
    std::u16string wide(static_cast<std::size_t>(original.length()) + 1, u'\0');
    text_to_utf16(original, wide.data());
    TextHandle back;
    text_from_utf16(back, wide.data(), original.length());
    EXPECT_EQ(back.view(), original.view());
}

}  // namespace
}  // namespace kv
