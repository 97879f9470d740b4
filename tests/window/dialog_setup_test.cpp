// What the dialogs make of their operands: the message box's buttons, icon,
// default button and caption, and the file dialogs' folder, name, default
// extension, filters and chosen filter.
#include <gtest/gtest.h>

#include <string>

#include "window/dialog_setup.h"

namespace kv {
namespace {

TEST(MessageBoxSetup, OutOfRangeButtonsIconsAndDefaultsAreCorrected) {
    struct Case {
        int64_t buttons, icon, default_button;
        ButtonSet set;
        DialogIcon shown;
        int32_t default_taken;
    };
    const Case cases[] = {
        {4, 0, 5, ButtonSet::yes_no, DialogIcon::none, 2},  // past the set: its last
        {0, 1, 1, ButtonSet::ok, DialogIcon::stop, 1},
        {2, 2, 3, ButtonSet::abort_retry_ignore, DialogIcon::question, 3},
        {3, 3, 0, ButtonSet::yes_no_cancel, DialogIcon::exclamation, 1},  // 0 or less: the first
        {5, 4, -7, ButtonSet::retry_cancel, DialogIcon::information, 1},
        {1, 7, 2, ButtonSet::ok_cancel, DialogIcon::none, 2},  // icon 7: none
        {6, -1, 2, ButtonSet::ok, DialogIcon::none, 1},         // set 6: OK alone
        {-1, 5, 9, ButtonSet::ok, DialogIcon::none, 1},
        {3, 0, 3, ButtonSet::yes_no_cancel, DialogIcon::none, 3},
    };
    for (const Case& c : cases) {
        const MessageBoxSetup s = message_box_setup("Title", c.buttons, c.icon, c.default_button);
        EXPECT_EQ(s.buttons, c.set) << c.buttons;
        EXPECT_EQ(s.icon, c.shown) << c.icon;
        EXPECT_EQ(s.default_button, c.default_taken) << c.buttons << " " << c.default_button;
    }
}

TEST(MessageBoxSetup, TheCaptionEndsAtItsFirstCarriageReturn) {
    EXPECT_EQ(message_box_setup("first\r\nsecond", 0, 0, 1).caption, "first");
    EXPECT_EQ(message_box_setup("a\rb\rc", 0, 0, 1).caption, "a");
    EXPECT_EQ(message_box_setup("one line\n", 0, 0, 1).caption, "one line\n");
    EXPECT_EQ(message_box_setup("\rhidden", 0, 0, 1).caption, "");
}

// The filters as one line: "description|masks" each, then the chosen one
// and the default extension.
std::string shown(const FileDialogSetup& s) {
    std::string out = "[" + s.initial_directory + "] [" + s.file_name + "] ";
    for (const FileFilter& f : s.filters)
        out += f.description + "|" + f.masks + " ";
    return out + "#" + std::to_string(s.filter_index) + " ." + s.default_extension;
}

TEST(FileDialogSetup, FolderNameExtensionAndFiltersFollowFromTheOperands) {
    struct Case {
        const char *name, *names, *masks, *expected;
    };
    const Case cases[] = {
        // The folder without its separator, the extension chosen its filter.
        {"C:\\data\\report.txt", "Texts\r\nAll", "*.txt\r\n*.*",
         "[C:\\data] [report] Texts|*.txt All|*.* #1 .txt"},
        // Nothing given: one filter of all files.
        {"", "", "", "[] [] All files (*.*)|*.* #0 ."},
        // A root keeps its separator; so does a name that starts with one.
        {"C:\\report", "", "", "[C:\\] [report] All files (*.*)|*.* #0 ."},
        {"\\report", "", "", "[\\] [report] All files (*.*)|*.* #0 ."},
        // A drive alone; a name with no folder opens in the current directory.
        {"D:notes.txt", "", "", "[D:] [notes] All files (*.*)|*.* #0 ."},
        {"notes", "Texts", "*.txt", "[] [notes] Texts|*.txt #1 .txt"},
        // Masks trimmed, semicolons at the ends and blanks dropped; the last
        // filter that holds the extension wins.
        {"a.doc", " Texts \r\nWords\r\nBoth", " ;*.txt; \r\n*.doc\r\n*.txt; *.doc;;",
         "[] [a] Texts|*.txt Words|*.doc Both|*.txt;*.doc #3 .doc"},
        // Letter case does not matter when the extension is looked for.
        {"a.TXT", "Texts", "*.Txt", "[] [a] Texts|*.Txt #1 .TXT"},
        // An extension no filter holds gives way to the first concrete one.
        {"a.xyz", "All\r\nTexts", "*.*\r\n*.txt", "[] [a] All|*.* Texts|*.txt #2 .txt"},
        // No concrete extension anywhere: no default extension at all.
        {"a.xyz", "All", "*.*", "[] [a] All|*.* #0 ."},
        // A pattern is no extension.
        {"a.t*", "All", "*.*", "[] [a] All|*.* #0 ."},
        // More masks than names: the missing names are all files.
        {"", "Texts", "*.txt\r\n*.bmp\r\n", "[] [] Texts|*.txt All files (*.*)|*.bmp #1 .txt"},
        // Characters no file name holds are removed; the name is trimmed.
        {"  C:\\da<t>a\\re|po\"rt?.txt  ", "", "*.txt", "[C:\\data] [report] All files (*.*)|*.txt #1 .txt"},
        // A forward slash is one of them (it does not separate here).
        {"C:/data/x.txt", "", "", "[C:] [datax] All files (*.*)|*.* #0 ."},
        // The name keeps what stands before its first dot.
        {"C:\\a\\b.tar.gz", "Archives", "*.gz", "[C:\\a] [b] Archives|*.gz #1 .gz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(file_dialog_setup(c.name, c.names, c.masks, "All files")), c.expected)
            << c.name;
}

}  // namespace
}  // namespace kv
