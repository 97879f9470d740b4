// The locale order of texts.
#include "library/collation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "process/language.h"

namespace kv {
namespace {

constexpr int kCzech = 1;

bool greater(const char* a, const char* b) {
    return text_greater(TextHandle(a), TextHandle(b));
}
// Unlike greater, this also holds for equal texts.
bool ordered(const char* a, const char* b) {
    return text_ordered(TextHandle(a), TextHandle(b));
}

class Collation : public ::testing::Test {
  protected:
    // Language and collation locale outlive a test, so both are put back.
    void TearDown() override {
        set_current_language(kEnglishIndex);
        set_collation_locale(collation_locale_from_environment());
    }
};

TEST_F(Collation, LinguisticAndCaseSensitive) {
    set_collation_locale("en_US.UTF-8");
    // The encoding suffix is dropped from the reported name; how bytes are read depends on the
    // current language instead.
    EXPECT_EQ(collation_locale(), "en_US");
    EXPECT_TRUE(greater("b", "a"));
    EXPECT_FALSE(greater("a", "a"));
    EXPECT_TRUE(ordered("a", "a"));
    // Byte order would say the opposite, since 'A' is 65 and 'a' is 97.
    EXPECT_FALSE(greater("a", "A")) << "lower case sorts first";
    EXPECT_TRUE(greater("A", "a"));
    EXPECT_TRUE(ordered("a", "B")) << "letters before case";
    EXPECT_TRUE(greater("b", "A"));
    EXPECT_TRUE(ordered("", "a"));
    EXPECT_FALSE(greater("", ""));
    // The fifth characters decide: '2' comes after '1', whatever number follows.
    EXPECT_FALSE(ordered("item2", "item10")) << "digits compare as text";
    EXPECT_TRUE(greater("chata", "cesta"));
    EXPECT_FALSE(greater("chata", "hrad"));
}

TEST_F(Collation, HyphensAndApostrophesCountOnlyBetweenOtherwiseEqualTexts) {
    set_collation_locale("en_US.UTF-8");
    struct Case {
        const char* later;
        const char* earlier;
    };
    // The first three pairs are decided by letters alone: "co-op" counts as "coop", which follows
    // "coa". In the last two the letters are equal, and the text with the hyphen comes later.
    for (Case c : {Case{"co-op", "coa"}, Case{"it's", "ita"}, Case{"coop", "co-oa"},
                   Case{"co-op", "coop"}, Case{"re-sign", "resign"}}) {
        EXPECT_TRUE(greater(c.later, c.earlier)) << c.later << " after " << c.earlier;
        EXPECT_FALSE(ordered(c.later, c.earlier)) << c.later << " after " << c.earlier;
    }
    EXPECT_TRUE(ordered("co-op", "co-op"));
    EXPECT_FALSE(greater("a.b", "ab")) << "other punctuation still counts at once";
}

TEST_F(Collation, CzechOrderPutsChAfterH) {
    set_collation_locale("cs_CZ.UTF-8");
    EXPECT_EQ(collation_locale(), "cs_CZ");
    // Czech treats "ch" as one letter between h and i, hence after "hrad" but before "i".
    EXPECT_TRUE(greater("chata", "hrad"));
    EXPECT_TRUE(ordered("hrad", "chata"));
    EXPECT_FALSE(greater("chata", "i"));
    // The bytes are read in the current code page: "čaj" in 1250 sorts after "cz" in Czech.
    set_current_language(kCzech);
    // The literal is split because a hex escape would swallow the 'a' as another digit.
    EXPECT_TRUE(
        greater("\xe8"
                "aj",
                "cz"));
    set_collation_locale("en_US.UTF-8");
    // The code page is still 1250, only the locale changed: č now counts as an accented c, so 'a'
    // against 'z' decides.
    EXPECT_FALSE(
        greater("\xe8"
                "aj",
                "cz"));
}

TEST_F(Collation, RootOrderForThePosixLocale) {
    set_collation_locale("C.UTF-8");
    EXPECT_EQ(collation_locale(), "");
    EXPECT_TRUE(greater("b", "a"));
    set_collation_locale("POSIX");
    EXPECT_EQ(collation_locale(), "");
    set_collation_locale("");
    EXPECT_EQ(collation_locale(), "");
    EXPECT_FALSE(greater("chata", "hrad"));
}

// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied, because the pointer from getenv may not survive the setenv
        // below. The name is kept as a pointer and must outlive the object.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // An empty optional means the variable was unset, which differs from set but empty.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(Collation, LocaleFromTheEnvironment) {
    ScopedEnv all("LC_ALL", nullptr), collate("LC_COLLATE", "cs_CZ.UTF-8"),
        lang("LANG", "en_GB.UTF-8");
    EXPECT_EQ(collation_locale_from_environment(), "cs_CZ.UTF-8");
    {
        ScopedEnv override_all("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(collation_locale_from_environment(), "de_DE.UTF-8");
    }
    {
        // An empty LC_ALL counts as unset, and with LC_COLLATE gone too, LANG decides.
        ScopedEnv empty_all("LC_ALL", ""), no_collate("LC_COLLATE", nullptr);
        EXPECT_EQ(collation_locale_from_environment(), "en_GB.UTF-8");
    }
    // The inner scopes have ended, so cs_CZ applies again. The outer ones end before TearDown,
    // which then reads the original environment.
    set_collation_locale(collation_locale_from_environment());
    EXPECT_TRUE(greater("chata", "hrad"));
}

}  // namespace
}  // namespace kv
