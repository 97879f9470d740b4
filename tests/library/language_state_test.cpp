// Changing the language: the row found by primary number or the start-up
// language, the keyboard layouts asked for, and the exchange of every text
// that holds an image constant for the constant in the new language.
#include "library/language_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/text_table.h"
#include "platform/host.h"
#include "support/host_with.h"
#include "process/language.h"

namespace {

using namespace kv;

class RecordingEnvironment : public Environment {
  public:
    std::optional<uint32_t> language_setting() override { return std::nullopt; }
    uint32_t user_default_language() override { return 9; }
    bool activate_keyboard_layout(const std::string& name) override {
        asked.push_back(name);
        return name == accept;
    }
    std::vector<std::string> asked;
    std::string accept;
};

// Constant k in the "new language" is the letter of the current language's
// id, so a test sees which language the exchange took.
void numbered_constants(std::vector<TextHandle>& out) {
    out.clear();
    for (int k = 0; k < 2; ++k) {
        TextHandle t;
        t.set_constant(std::to_string(current_language().id) + ":" + std::to_string(k), k);
        out.push_back(t);
    }
}

class LanguageState : public ::testing::Test {
  protected:
    void SetUp() override {
        set_current_language(kEnglishIndex);
        remember_startup_language();
        set_host(&bundle);
        text_table().clear();
    }
    void TearDown() override {
        set_text_constant_source(nullptr);
        set_host(nullptr);
        set_current_language(kEnglishIndex);
        text_table().clear();
    }
    RecordingEnvironment environment;
    // The default parts, with an environment that records what it is asked.
    Host& base = host();
    Host bundle = test::host_with(base, {.environment = &environment});
};

TEST_F(LanguageState, KnownNumberBecomesCurrentAndUnknownReturnsToStartup) {
    change_language(7.2);  // rounded: German
    EXPECT_EQ(current_language().id, 7u);
    EXPECT_EQ(current_language().decimal_separator, ',');
    change_language(5);
    EXPECT_EQ(current_language().id, 5u);
    EXPECT_EQ(current_language().code_page, 1250u);
    for (double unknown : {12345.0, 0.0, -7.0, 1e300}) {
        change_language(5);
        change_language(unknown);
        EXPECT_EQ(current_language().id, 9u) << unknown;
    }
    EXPECT_EQ(startup_language_index(), kEnglishIndex);
}

TEST_F(LanguageState, KeyboardLayoutsAreTriedUpToTheFirstAt6144) {
    change_language(5);
    ASSERT_EQ(environment.asked.size(), 7u);
    EXPECT_EQ(environment.asked.front(), "00000005");
    EXPECT_EQ(environment.asked[1], "00000405");
    EXPECT_EQ(environment.asked.back(), "00001805");
    environment.asked.clear();
    environment.accept = "00000407";
    change_language(7);
    EXPECT_EQ(environment.asked, (std::vector<std::string>{"00000007", "00000407"}));
}

TEST_F(LanguageState, TextsHoldingConstantsTakeTheNewLanguage) {
    TextTable& texts = text_table();
    texts.append().set_constant("one", 0);
    texts.append().set_constant("two", 1);
    texts.append(texts[0]);               // a variable that holds constant 0
    texts.append().set_bytes("made");     // no constant
    texts.append().set_constant("x", 7);  // a constant the new language lacks
    change_language(5);                   // no source: the texts stay
    EXPECT_EQ(texts[0].view(), "one");
    set_text_constant_source(numbered_constants);
    change_language(5);
    EXPECT_EQ(texts[0].view(), "5:0");
    EXPECT_EQ(texts[1].view(), "5:1");
    EXPECT_EQ(texts[2].view(), "5:0");
    EXPECT_EQ(texts[3].view(), "made");
    EXPECT_EQ(texts[4].view(), "x");
    // The exchanged texts are still constants: a second change finds them.
    change_language(12345);
    EXPECT_EQ(texts[0].view(), "9:0");
    EXPECT_EQ(texts[2].view(), "9:0");
}

TEST_F(LanguageState, CodePageSetsTheCharacterSetAndKeepsTheLanguage) {
    const struct {
        double set;
        uint32_t code_page, charset;
    } cases[] = {{1250, 1250, 238}, {1251, 1251, 204},  {1252, 1252, 0},   {1253, 1253, 161},
                 {1254, 1254, 162}, {1256, 1256, 178},  {1257, 1257, 186}, {437, 437, 1},
                 {-3, 0, 1},        {1250.4, 1250, 238}};
    for (const auto& c : cases) {
        change_code_page(c.set);
        EXPECT_EQ(current_language().code_page, c.code_page) << c.set;
        EXPECT_EQ(current_language().charset, c.charset) << c.set;
        EXPECT_EQ(current_language().id, 9u);
    }
}

}  // namespace
