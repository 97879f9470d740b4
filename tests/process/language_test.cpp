/*
 * Tests how a language row is chosen from a setting and locale variables, what that row then
 * supplies, and the start-up steps around it: keyboard layout, command line, random seed, floating
 * point and the out-of-memory exit. A map or a recording class stands in for the real environment,
 * so the choice does not depend on the variables of the machine. The current language and the
 * language table are shared by the whole process, so a test that changes them can affect those run
 * after it.
 */
#include "process/language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/process_environment.h"
#include "process/code_page.h"
#include "process/exit.h"
#include "process/process_state.h"
#include "runtime/startup.h"

using namespace kv;

namespace {

// An environment whose variables come from a map, not from the process.
ProcessEnvironment environment_with(std::map<std::string, std::string> vars) {
    // The lambda owns the map, so the pointers it returns stay valid as long as the stored
    // function does. A name not in the map gives null, which is how an unset variable looks.
    return ProcessEnvironment([vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    });
}

int language_for(std::map<std::string, std::string> vars) {
    ProcessEnvironment env = environment_with(std::move(vars));
    return choose_language(env.language_setting(), env.user_default_language());
}

TEST(Language, ChoiceFromSettingAndLocale) {
    struct Case {
        std::map<std::string, std::string> vars;
        // A row position in the table, not a language id: the setting holds an id, so "5" selects
        // row 1 and "0x1b" (27) selects row 19. An id without a row gives English and does not go
        // on to LANG.
        int index;
    } cases[] = {
        {{}, kEnglishIndex},
        {{{"LANG", "sk_SK.UTF-8"}}, 19},
        {{{"LANG", "cs_CZ.UTF-8"}}, 1},
        {{{"LC_ALL", "de_DE"}, {"LANG", "cs_CZ.UTF-8"}}, 3},        // LC_ALL first
        {{{"LC_MESSAGES", "pl_PL"}, {"LANG", "cs_CZ.UTF-8"}}, 14},  // then LC_MESSAGES
        {{{"LANG", "ja_JP.UTF-8"}}, kEnglishIndex},                 // a language outside the table
        {{{"LANG", "C"}}, kEnglishIndex},
        {{{"KOVRA_LANGUAGE", "5"}, {"LANG", "de_DE"}}, 1},               // the setting wins
        {{{"KOVRA_LANGUAGE", "0"}, {"LANG", "de_DE"}}, 3},               // 0: the user default
        {{{"KOVRA_LANGUAGE", "13"}, {"LANG", "de_DE"}}, kEnglishIndex},  // not in the table
        {{{"KOVRA_LANGUAGE", "x"}, {"LANG", "sk"}}, 19},  // not a number: as if unset
        {{{"KOVRA_LANGUAGE", "0x1b"}}, 19},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& [k, v] : c.vars)
            label += k + "=" + v + " ";
        EXPECT_EQ(language_for(c.vars), c.index) << label;
    }
}

TEST(Language, CurrentStateFollowsTheRow) {
    set_current_language(19);  // Slovak
    EXPECT_EQ(current_language().id, 27u);
    EXPECT_EQ(current_language().fallback_index, 1);
    EXPECT_EQ(current_language().decimal_separator, ',');
    EXPECT_EQ(current_language().code_page, 1250u);
    set_current_language(1);
    // Rows 1 and 19 name each other, so code that followed fallback_index until it ended would
    // loop.
    EXPECT_EQ(current_language().fallback_index, 19);
    set_current_language(14);
    EXPECT_EQ(current_language().fallback_index, 1);
    set_current_language(3);
    EXPECT_EQ(current_language().fallback_index, kEnglishIndex);
    set_current_language(kEnglishIndex);
    EXPECT_EQ(current_language().decimal_separator, '.');
}

TEST(Language, SystemCodePageDecidesTheEnglishRow) {
    // 1251 changes the system charset but leaves the English row at 1252; 1250 below changes the
    // row too.
    apply_system_code_page(1251);
    EXPECT_EQ(system_charset(), 204u);
    EXPECT_EQ(language_row(kEnglishIndex).code_page, 1252u);
    EXPECT_EQ(language_row(kEnglishIndex).charset, 0u);
    apply_system_code_page(1250);
    EXPECT_EQ(language_row(kEnglishIndex).code_page, 1250u);
    EXPECT_EQ(language_row(kEnglishIndex).charset, 238u);
    EXPECT_EQ(charset_of_code_page(874), 1u);
    // language_row gives a reference into the shared table, so without this later tests would see
    // English as 1250.
    language_row(kEnglishIndex).code_page = 1252;  // leave the table as it was
    language_row(kEnglishIndex).charset = 0;
}

TEST(Language, StoredTextsAreCodePage1250) {
    EXPECT_EQ(to_utf8(language_row(19).out_of_memory_message, 1250),
              "Ľutujem, program bude ukončený z dôvodu nedostatku pamäti!");
    EXPECT_EQ(to_utf8(language_row(14).out_of_memory_caption, 1250), "Brak pamięci");
    EXPECT_EQ(to_utf8(language_row(1).all_files, 1250), "Všechny soubory");
    // These texts are ASCII, the same bytes in every code page, so they are compared without
    // conversion.
    EXPECT_STREQ(language_row(3).cancel, "Abbrechen");
    EXPECT_STREQ(language_row(8).cancel, "Cancel");  // French uses the English texts
}

// Records which layouts start-up asks for; loads only the one named.
class LayoutEnvironment : public Environment {
  public:
    explicit LayoutEnvironment(std::string available) : available_(std::move(available)) {}
    std::optional<uint32_t> language_setting() override { return std::nullopt; }
    uint32_t user_default_language() override { return kEnglishId; }
    bool activate_keyboard_layout(const std::string& name) override {
        // Recorded before the answer, so refused layouts are listed too.
        asked.push_back(name);
        return name == available_;
    }
    std::vector<std::string> asked;

  private:
    std::string available_;
};

TEST(KeyboardLayout, TriesTheLanguagesLayoutsInOrder) {
    LayoutEnvironment slovak("0000041B");
    // 27 is 0x1B, the first name tried; adding 1024 (0x400) gives 0000041B, which loads and ends
    // the search.
    EXPECT_EQ(activate_keyboard_layout(slovak, 27), "0000041B");
    EXPECT_EQ(slovak.asked, (std::vector<std::string>{"0000001B", "0000041B"}));

    LayoutEnvironment none("");
    EXPECT_EQ(activate_keyboard_layout(none, 5), "");
    ASSERT_EQ(none.asked.size(), 7u);  // 5 + k * 1024 below 7168
    EXPECT_EQ(none.asked.front(), "00000005");
    // The last try is 5 + 6 * 1024 = 6149, or 0x1805; one more step would give 7173, past the
    // limit.
    EXPECT_EQ(none.asked.back(), "00001805");
}

TEST(Process, CommandLineQuotesPartsWithBlanksOrQuotes) {
    EXPECT_EQ(make_command_line("game.kvi", {}), "game.kvi");
    EXPECT_EQ(make_command_line("my game.kvi", {"-x", "two words", "say \"hi\"", ""}),
              "\"my game.kvi\" -x \"two words\" \"say \"\"hi\"\"\" \"\"");
}

TEST(Process, RandomSeedFromLocalTime) {
    LocalTime t;
    t.day = 18;
    t.minute = 30;
    t.second = 41;
    t.millisecond = 250;
    // The bracket is 77010 + 5617 + 250 = 82877; its product exceeds 32 bits and wraps, which
    // unsigned arithmetic defines.
    uint32_t expected = (30u * 2567u + 41u * 137u + 250u) * 486875u - 18u * 1331825386u;
    EXPECT_EQ(random_seed_from(t), expected);
    t = LocalTime{};
    t.day = 31;
    EXPECT_EQ(random_seed_from(t), 0u - 31u * 1331825386u);  // wraps
}

TEST(Process, FloatingPointRunsInExtendedPrecision) {
    set_up_floating_point();
    // volatile keeps the compiler from folding the sum, so it runs under the mode just set. 1 +
    // 2^-60 needs 61 bits of mantissa.
    volatile long double one = 1.0L;
    volatile long double tiny = 0x1p-60L;  // lost in double, kept in 64-bit mantissa
    EXPECT_NE(one + tiny, one);
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));  // division by zero is masked, not a trap
}

TEST(ProcessDeathTest, OutOfMemoryShowsTheCurrentLanguagesMessage) {
    EXPECT_EXIT(
        {
            set_current_language(1);
            exit_out_of_memory();
        },
        ::testing::ExitedWithCode(253),
        "Nedostatek paměti: Lituji, program bude ukončen z důvodu nedostatku paměti!");
    // The choice of row 1 above happened in the death test's child process, so this text depends
    // on the parent's current language being English.
    EXPECT_EXIT(exit_out_of_memory(), ::testing::ExitedWithCode(253), "Insufficient Memory: Sorry");
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    // The expected text is split because the hex escape would otherwise take the "a" as another
    // digit.
    EXPECT_EQ(from_utf8("Čau ☺", 1250),
              "\xc8"
              "au ?");
    EXPECT_EQ(to_utf8(from_utf8("žluťoučký kůň", 1250), 1250), "žluťoučký kůň");
    EXPECT_EQ(from_utf8("bad \xff byte", 1252), "bad ? byte");
}

}  // namespace
