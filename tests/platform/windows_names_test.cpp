/*
 * Checks how Windows file names, masks, command lines and file times are carried over to Linux.
 * The fixture builds a small tree in a temporary directory and makes it drive D: through a
 * DriveMap that is fed from a std::map instead of the real environment. Its resolve() then turns a
 * Windows name and a host working directory into a host path. The remaining tests touch no files
 * and call the functions directly, mostly over tables of cases.
 */
#include "platform/windows_names.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/linux_files.h"
#include "platform/programs.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

// The lambda owns a copy of the map, so the pointer it returns points into that copy and not into
// the parameter, which is gone after the return. A name not in the map gives nullptr, as getenv
// does for an unset variable.
DriveMap drives(std::map<std::string, std::string> values) {
    return DriveMap([values](const char* name) -> const char* {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    });
}

// A data directory laid out in lower case, as it may arrive on Linux.
class WindowsNames : public ::testing::Test {
  protected:
    void SetUp() override {
        tree.write("game/data/levels/level1.txt", "one");
        tree.write("game/data/Žluťoučký kůň.txt", "horse");
        // The root of D: is known only once the temporary tree exists, so the map is filled here
        // and not in the member's initializer.
        map = drives({{"KOVRA_DRIVE_D", tree.path("game")}});
    }
    // A failed resolve becomes a text that no host path equals, so the table can expect a missing
    // drive like any other result.
    std::string resolve(const std::string& name, const std::string& cwd) {
        ResolvedName r = resolve_windows_name(name, map, cwd);
        return r.ok ? r.path : "<missing drive>";
    }
    test::TempTree tree;
    DriveMap map;
};

TEST_F(WindowsNames, ResolveSeparatorsDrivesAndLetterCase) {
    const std::string game = tree.path("game");
    const std::string level = game + "/data/levels/level1.txt";
    // Parts found on disk take the disk's spelling, and parts that do not exist keep the caller's:
    // DATA\NEWDIR\LEVEL1.TXT becomes data/NEWDIR/LEVEL1.TXT. Dots and blanks at the end of a part
    // are dropped, so "levels " finds levels and "..." vanishes altogether.
    struct Case {
        std::string name;
        // A host path, from which the current drive follows: anywhere under game it is D:, and at
        // "/" it is not.
        std::string cwd;
        std::string expected;
    } cases[] = {
        {"DATA\\LEVELS\\LEVEL1.TXT", game, level},
        {"Data/Levels\\Level1.Txt", game, level},
        {"D:\\DATA\\LEVELS\\LEVEL1.TXT", "/", level},
        {"d:levels\\level1.txt", game + "/data", level},        // D: is current: its directory
        {"D:data\\levels\\level1.txt", "/", level},             // D: is not: its root
        {"\\DATA\\LEVELS\\LEVEL1.TXT", game + "/data", level},  // the current drive's root
        {"C:" + tree.root() + "\\GAME\\data\\LEVELS\\level1.TXT", "/", level},
        {"..\\..\\..\\..\\..\\..\\..\\..\\..\\x", game, game + "/x"},  // never above D:'s root
        {".\\DATA\\.\\levels\\..\\LEVELS\\NEW.TXT", game, game + "/data/levels/NEW.TXT"},
        {"DATA\\NEWDIR\\LEVEL1.TXT", game, game + "/data/NEWDIR/LEVEL1.TXT"},
        {"data.\\...\\levels \\level1.txt. ", game, level},
        {"DATA\\ŽLUŤOUČKÝ KŮŇ.TXT", game, game + "/data/Žluťoučký kůň.txt"},
        {"E:\\x", game, "<missing drive>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve(c.name, c.cwd), c.expected) << c.name << " from " << c.cwd;
}

TEST_F(WindowsNames, DriveFormOfHostPaths) {
    EXPECT_EQ(windows_form(tree.path("game/data"), map), "D:\\data");
    EXPECT_EQ(windows_form(tree.path("game"), map), "D:\\");
    EXPECT_EQ(windows_form("/usr/lib", map), "C:\\usr\\lib");
    // With C: moved to game, no drive covers /usr/lib, so the result has no drive letter. In the
    // map above C: has no setting and still stands for the host's root.
    DriveMap c_elsewhere = drives({{"KOVRA_DRIVE_C", tree.path("game")}});
    EXPECT_EQ(windows_form("/usr/lib", c_elsewhere), "\\usr\\lib");
    std::string root;
    EXPECT_FALSE(c_elsewhere.root('Q', root));
}

TEST(FileNames, DeviceNamesAndForbiddenCharacters) {
    // A device is recognised by the last part of the name up to its first dot, ignoring letter
    // case and blanks before the dot: "nul .dat" is the null device, "x.nul" a file. COM1 is a
    // device, COM0 and COM10 are not. A device used as a directory is invalid, and so is a colon
    // after more than one letter.
    struct Case {
        // A std::string and not a char pointer, so that the case with a zero byte keeps its length
        // of 3; a C string would end at "a", a plain file name.
        std::string name;
        NameKind kind;
    } cases[] = {
        {"NUL", NameKind::null_device},
        {"nul.txt", NameKind::null_device},
        {"C:\\games\\Nul.Tar.Gz", NameKind::null_device},
        {"nul .dat", NameKind::null_device},
        {"con", NameKind::console},
        {"CON.log", NameKind::console},
        {"AUX", NameKind::other_device},
        {"prn.txt", NameKind::other_device},
        {"COM1", NameKind::other_device},
        {"lpt9.out", NameKind::other_device},
        {"COM0", NameKind::file},
        {"COM10", NameKind::file},
        {"nullish.txt", NameKind::file},
        {"console", NameKind::file},
        {"x.nul", NameKind::file},
        {"C:\\data\\level1.txt", NameKind::file},
        {"c:relative", NameKind::file},
        {"nul\\inside.txt", NameKind::invalid},
        {"a<b", NameKind::invalid},
        {"a>b", NameKind::invalid},
        {"ab:c", NameKind::invalid},
        {"a\"b", NameKind::invalid},
        {"a|b", NameKind::invalid},
        {"a?b", NameKind::invalid},
        {"*.txt", NameKind::invalid},
        {std::string("a\0b", 3), NameKind::invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kind_of_name(c.name), c.kind) << c.name;
    // In a mask the wildcards are wildcards.
    EXPECT_EQ(kind_of_name("*.t?t", true), NameKind::file);
    EXPECT_EQ(kind_of_name("a|*.txt", true), NameKind::invalid);
}

TEST(FileMasks, WildcardsIgnoreLetterCase) {
    // A question mark stands for exactly one character: in level12.txt it takes the 1, and the
    // mask's dot then meets the 2. "*.*" and "readme.*" also match a name without a dot. The mask
    // must cover the whole name, so "*b" does not match "abc".
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"Level1.TXT", "*.txt", true},
        {"level1.txt", "LEVEL?.*", true},
        {"level12.txt", "level?.txt", false},
        {"readme", "*.*", true},
        {"readme", "readme.*", true},
        {"a.b.c", "*.c", true},
        {"abc", "*b", false},
        {"Ärger.dat", "ä*", true},
        {".", "*", true},
        {"x.bmp", "*.jpg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matches_mask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FileNames, LetterCaseIsFoldedAndBytesThatAreNotUtf8CompareAsThemselves) {
    // A byte that is not valid UTF-8 matches only itself, while the letters around it are still
    // folded: "a\xff" equals "A\xff" but not "a\xfe".
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"\xc5\xa0KOLA", "\xc5\xa1kola", true},  // "ŠKOLA", "škola"
        {"a\xff", "A\xff", true},
        {"a\xff", "a\xfe", false},
        {"\xc1\x81", "a", false},  // an overlong 'A' is two bytes, not a letter
        {"x\xc5", "X\xc5", true},  // a sequence cut short
        {"\xc5\xa0", "\xc5", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_name_ignoring_case(c.a, c.b), c.same) << c.a << " ~ " << c.b;
}

TEST(CommandLines, SplitLikeTheOriginalSystem) {
    using Words = std::vector<std::string>;
    // Backslashes count as escapes only before a quote, where each pair gives one. Three and a
    // quote give a backslash and a literal quote; two and a quote give a backslash, and the quote
    // closes the word. In c\d the backslash stays. Inside quotes a doubled quote gives one.
    struct Case {
        const char* line;
        Words words;
    } cases[] = {
        {"  prog.exe  a  b ", {"prog.exe", "a", "b"}},
        {"\"C:\\My Files\\p.exe\" \"a b\" c", {"C:\\My Files\\p.exe", "a b", "c"}},
        {"p a\\\\\\\"b c\\d", {"p", "a\\\"b", "c\\d"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_command_line(c.line), c.words) << c.line;
}

TEST(FileTimes, HostTimesAndFileTimes) {
    // File times count 100 ns units from 1601, and 1970 lies 11644473600 seconds later; times
    // 10,000,000 that is the number here.
    EXPECT_EQ(file_time_of_host(0, 0), 116444736000000000u);
    // One second before 1601 would be negative, which the unsigned result cannot hold, so it
    // becomes 0.
    EXPECT_EQ(file_time_of_host(-11644473601, 0), 0u);  // before 1601
    int64_t s, ns;
    // The 15 units past 1970 are 15 * 100 = 1500 ns.
    host_time_of_file_time(116444736000000000u + 15, s, ns);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ns, 1500);
}

}  // namespace
}  // namespace kv
