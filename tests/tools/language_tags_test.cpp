// Language codes: the locale's language, and the tags of text blocks in sources.
#include <gtest/gtest.h>

#include "platform/process_environment.h"
#include "tools/source/language.h"

namespace kv {
namespace {

TEST(LanguageCodes, LocalesNameTheirLanguageByItsCode) {
    EXPECT_EQ(language_of_locale("cs_CZ.UTF-8"), 5u);
    EXPECT_EQ(language_of_locale("NB_no"), 0x14u);
    EXPECT_EQ(language_of_locale("ar_EG@latin"), 1u);  // a language without a row of its own
    EXPECT_EQ(language_of_locale("C"), 9u);
    EXPECT_EQ(language_of_locale(""), 9u);
}

TEST(LanguageCodes, SourceTagsAreTheCodesOfTheTablesRows) {
    EXPECT_EQ(language_tag(5), "cs");
    EXPECT_EQ(language_tag(20), "no");
    EXPECT_EQ(language_tag(1), "lang1");  // no row: the number
    EXPECT_EQ(parse_language_tag("cs"), 5u);
    EXPECT_EQ(parse_language_tag("lang1"), 1u);
    EXPECT_EQ(parse_language_tag("ar"), std::nullopt);
    EXPECT_EQ(parse_language_tag("nb"), std::nullopt);  // the row is tagged "no"
    for (uint32_t id : {2u, 9u, 27u, 31u, 7u})
        EXPECT_EQ(parse_language_tag(language_tag(id)), id);
}

}  // namespace
}  // namespace kv
