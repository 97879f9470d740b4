// The code-page tables and the conversions that read them.
#include "process/code_page.h"
#include "process/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(CodePages, TablesMapBytesToCharactersAndBack) {
    const CodePageTable& cp1250 = code_page_table(1250);
    EXPECT_EQ(cp1250.character(0x8a), u'Š');
    EXPECT_EQ(cp1250.byte_of(U'Š'), 0x8a);
    EXPECT_EQ(cp1250.byte_of(U'a'), 'a');
    EXPECT_FALSE(cp1250.defined(0x81));  // a gap of the code page
    EXPECT_EQ(cp1250.character(0x81), u'\x81');
    EXPECT_EQ(cp1250.byte_of(U'☺'), std::nullopt);
    EXPECT_EQ(cp1250.byte_of(U'\x81'), std::nullopt);
    EXPECT_EQ(cp1250.byte_of(U'😀'), std::nullopt);
    // A code page the system does not know: ASCII only.
    const CodePageTable& unknown = code_page_table(99999);
    EXPECT_TRUE(unknown.defined('A'));
    EXPECT_FALSE(unknown.defined(0xe9));
}

// Texts of ASCII bytes convert without a table: that holds only because
// every code page of the language table (and an unknown one) maps the bytes
// 0 ... 127 to the same characters, as this checks.
TEST(CodePages, AsciiIsTheSameInEveryCodePage) {
    std::vector<uint32_t> pages = {99999, kDefaultCodePage, kCodePageTexts};
    for (int i = 0; i < kLanguageCount; ++i)
        pages.push_back(language_row(i).code_page);
    std::string ascii;
    for (int b = 1; b < 128; ++b)
        ascii.push_back(static_cast<char>(b));
    for (uint32_t page : pages) {
        const CodePageTable& table = code_page_table(page);
        for (int b = 0; b < 128; ++b) {
            ASSERT_TRUE(table.defined(static_cast<uint8_t>(b))) << page << " byte " << b;
            ASSERT_EQ(table.character(static_cast<uint8_t>(b)), static_cast<char16_t>(b)) << page;
            ASSERT_EQ(table.byte_of(static_cast<char32_t>(b)), b) << page;
        }
        EXPECT_EQ(to_utf8(ascii, page), ascii);
        EXPECT_EQ(from_utf8(ascii, page), ascii);
        char out[8];
        to_utf8("abcdefghij", page, out, sizeof out);
        EXPECT_STREQ(out, "abcdefg") << "cut to the room, with the terminator";
    }
    EXPECT_EQ(code_page_to_console("a\n", 1250, "UTF-8"), "a\n");
    EXPECT_EQ(console_to_code_page("a\n", "UTF-8", 1250), "a\n");
}

TEST(CodePages, ExactFormsReportWhatDoesNotConvert) {
    std::string out, bad;
    EXPECT_TRUE(encode_exactly("a\xc5\xa0", 1250, out, bad));  // "aŠ"
    EXPECT_EQ(out, "a\x8a");
    EXPECT_FALSE(encode_exactly("x\xe2\x98\xba y", 1250, out, bad));  // "x☺ y"
    EXPECT_EQ(bad, "\xe2\x98\xba");
    EXPECT_FALSE(encode_exactly("a\xff", 1250, out, bad));  // not UTF-8
    EXPECT_EQ(bad, "\xff");

    std::string utf8;
    EXPECT_TRUE(decode_exactly(std::string("\x8a\0z", 3), 1250, utf8));
    EXPECT_EQ(utf8, std::string("\xc5\xa0\0z", 4));
    EXPECT_FALSE(decode_exactly("\x81", 1250, utf8));
}

TEST(CodePages, LossyFormsStopAtACharacterAndSubstitute) {
    char out[4];
    to_utf8("\x8a\x8a", 1250, out, sizeof out);  // room for one two-byte character
    EXPECT_STREQ(out, "\xc5\xa0");
    to_utf8("a\x81", 1250, out, sizeof out);
    EXPECT_STREQ(out, "a?");
    EXPECT_EQ(from_utf8("\xc5\xa0\xe2\x98\xba\xff", 1250), "\x8a??");
}

TEST(CodePages, TheConsoleCharacterSetGoesThroughItsOwnTable) {
    // Š is 0x8A in 1250 and 0xA9 in ISO-8859-2.
    EXPECT_EQ(code_page_to_console("\x8a\x81", 1250, "ISO-8859-2"), "\xa9?");
    EXPECT_EQ(console_to_code_page("\xa9", "ISO-8859-2", 1250), "\x8a");
    for (const char* utf8 : {"UTF-8", "utf8", "EUC-JP"}) {
        EXPECT_EQ(code_page_to_console("\x8a", 1250, utf8), "\xc5\xa0") << utf8;
        EXPECT_EQ(console_to_code_page("\xc5\xa0", utf8, 1250), "\x8a") << utf8;
    }
}

}  // namespace
}  // namespace kv
