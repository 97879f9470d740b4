/*
 * Checks INI settings at three levels: text parsed and edited in memory, single strings read from
 * and written to a file on disk, and file aliases chosen by language. The in-memory tests compare
 * whole texts byte for byte where they edit, line ends included. The others work in a temporary
 * directory and read the file back after writing, so what reached the disk counts as well as the
 * return value. In the alias tests the order of steps matters: a read or write name goes into the
 * shared state first, then the alias call uses it, and the error flag of that state is checked
 * afterwards.
 */
#include "library/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "library/file_alias.h"
#include "platform/host.h"
#include "platform/linux_files.h"
#include "process/language.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

TEST(IniFile, SectionsAndKeysMatchWithoutLetterCase) {
    IniFile ini = IniFile::parse(
        "; settings\r\n[Section One]\r\n Key = Value \r\n;hidden=x\r\nq=\"quoted \"\r\n"
        "empty=\r\n[other]\nkey=second\n");
    EXPECT_EQ(ini.get("section one", "KEY"), "Value");
    EXPECT_EQ(ini.get(" SECTION ONE ", "q"), "quoted ");
    EXPECT_EQ(ini.get("Section One", "empty"), "");
    EXPECT_EQ(ini.get("other", "key"), "second");
    EXPECT_EQ(ini.get("Section One", ";hidden"), std::nullopt);
    EXPECT_EQ(ini.get("Section One", "missing"), std::nullopt);
    EXPECT_EQ(ini.get("missing", "key"), std::nullopt);
}

TEST(IniFile, WritingChangesOneLineAndKeepsTheRest) {
    IniFile ini = IniFile::parse("; top\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
    // The section is found as [a], but the key takes the spelling of the call, so x=1 becomes
    // X=one. A new key goes after the section's last key, ahead of the blank line; a new section
    // goes to the end behind a blank line.
    ini.set("A", "X", "one");
    ini.set("a", "z", "3");
    ini.set("c", "w", "4");
    ini.remove("b", "Y");
    ini.remove("b", "nothing");
    EXPECT_EQ(ini.bytes(), "; top\r\n[a]\r\nX=one\r\nz=3\r\n\r\n[b]\r\n\r\n[c]\r\nw=4\r\n");
}

TEST(IniFile, ProfileStringsOnFiles) {
    test::TempTree tree;
    FileSystem& files = host().files;
    const std::string ini = tree.path("Game.ini");
    EXPECT_EQ(profile_string(files, ini, "s", "k", "default"), "default");  // no file
    std::string value = "a long value";
    ASSERT_TRUE(write_profile_string(files, ini, "Scores", "Best", &value));
    EXPECT_EQ(tree.read("Game.ini"), "[Scores]\r\nBest=a long value\r\n");
    EXPECT_EQ(profile_string(files, tree.root() + "\\GAME.INI", "SCORES", "best", ""), value);
    // The limit is one more than the number of characters returned: 5 cuts the value to the 4 of
    // "a lo".
    EXPECT_EQ(profile_string(files, ini, "Scores", "Best", "", 5), "a lo");
    EXPECT_EQ(profile_string(files, ini, "Scores", "Worst", "none"), "none");
    ASSERT_TRUE(write_profile_string(files, ini, "Scores", "best", nullptr));
    EXPECT_EQ(tree.read("Game.ini"), "[Scores]\r\n");
    chmod(ini.c_str(), 0444);
    EXPECT_FALSE(write_profile_string(files, ini, "Scores", "Best", &value));
    EXPECT_EQ(tree.read("Game.ini"), "[Scores]\r\n");
}

class FileAliases : public ::testing::Test {
  protected:
    void SetUp() override {
        // The alias file in lower case, as a Linux copy may have it.
        tree.write(
            "data/aliases.ini",
            "[LANGID 5]\r\nlevel1.txt=Prvni\r\n"
            "[LANGID 9]\r\nlevel1.txt=Level one\r\nlevel2.txt=Level two\r\nlevels=All levels\r\n"
            "[LANGID 7]\r\nlevel3.txt=Stufe drei\r\n");
        languages.current = find_language(5);
        languages.startup = kEnglishIndex;
    }
    std::string alias_of(const std::string& name) {
        // The directory is "data" on disk and "DATA" here, so the alias file must be found without
        // regard to case. The level files themselves are not created: the name is enough.
        state.set_read_name(tree.root() + "\\DATA\\" + name);
        return file_alias(state, languages);
    }
    test::TempTree tree;
    FileState state;
    AliasLanguages languages;
};

TEST_F(FileAliases, LanguagesAreTriedInTheirOrder) {
    EXPECT_EQ(alias_of("LEVEL1.TXT"), "Prvni");       // the current language
    EXPECT_EQ(alias_of("level2.txt"), "Level two");   // the start-up language
    EXPECT_EQ(alias_of("Level3.Txt"), "Stufe drei");  // any other, in table order
    EXPECT_EQ(alias_of("LEVEL4.TXT"), "LEVEL4");      // none: the name without its extension
    EXPECT_EQ(alias_of("LEVELS\\"), "All levels");    // a directory by its own name
    EXPECT_FALSE(state.error());
    state.set_read_name("");
    EXPECT_EQ(file_alias(state, languages), "");
    EXPECT_TRUE(state.error());
}

TEST_F(FileAliases, TheCommandWritesTheCurrentLanguage) {
    state.set_write_name(tree.root() + "\\Data\\level4.txt");
    set_file_alias(state, languages, "  Ctvrta ");
    EXPECT_EQ(alias_of("level4.txt"), "Ctvrta");
    EXPECT_NE(tree.read("data/aliases.ini")
                  .find("[LANGID 5]\r\nlevel1.txt=Prvni\r\nlevel4.txt=Ctvrta\r\n"),
              std::string::npos);
    // After an empty alias the lookup acts as if no language had an entry for level4.txt and falls
    // back to the name without its extension.
    set_file_alias(state, languages, "");
    EXPECT_EQ(alias_of("level4.txt"), "level4");
    EXPECT_FALSE(state.error());
    state.set_write_name("");
    set_file_alias(state, languages, "x");
    EXPECT_TRUE(state.error());
}

}  // namespace
}  // namespace kv
