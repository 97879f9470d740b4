/*
 * Runs the file functions on a real temporary directory and checks both their results and what is
 * on disk. The tests set up files through the tree under their Linux names, then call the
 * functions with backslashes and often another letter case, so finding the right file is part of
 * the check. One FileState carries the read name, the write name, the read offset and the error
 * flag from call to call. The flag stays up once raised, so a test lowers it after an expected
 * failure before it can check that later calls succeed.
 */
#include "library/file_operations.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <time.h>

#include "library/date_time.h"
#include "platform/linux_files.h"
#include "process/language.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

class FileOperations : public ::testing::Test {
  protected:
    // Joins with a backslash, as a program would: name("one\\two") is the tree's root, then
    // \one\two. The file functions have to turn this into a Linux path themselves.
    std::string name(const std::string& relative) {
        std::string n = tree.root() + "\\" + relative;
        return n;
    }
    // Tries the real call, because support for user attributes depends on the file system that
    // holds the tree. It leaves a file named probe behind, which matters to a test that lists the
    // root.
    bool user_xattrs() {
        tree.write("probe", "");
        return setxattr(tree.path("probe").c_str(), "user.kovra.probe", "1", 1, 0) == 0;
    }
    test::TempTree tree;
    FileState state;
};

TEST_F(FileOperations, CopyAndMoveNeverReplaceAFile) {
    tree.write("a.txt", "first");
    tree.write("b.txt", "second");
    state.set_read_name(name("A.TXT"));
    // The offset must not shift the copy: further down it is 3 again, yet c.txt gets all five
    // bytes of "first" and the offset ends at 0.
    state.set_read_offset(3);
    state.set_write_name(name("B.TXT"));
    // B.TXT exists only as b.txt. A target check that respected case would miss it and create a
    // second file beside it.
    EXPECT_FALSE(file_copy(state));
    EXPECT_TRUE(state.error());
    EXPECT_EQ(tree.read("b.txt"), "second");
    EXPECT_FALSE(file_move(state));
    EXPECT_EQ(tree.read("a.txt"), "first");

    state.set_error(false);
    state.set_write_name(name("c.txt"));
    state.set_read_offset(3);
    EXPECT_TRUE(file_copy(state));
    EXPECT_EQ(state.read_offset(), 0);
    EXPECT_EQ(tree.read("c.txt"), "first");
    state.set_read_name(name("C.TXT"));
    state.set_write_name(name("d.txt"));
    EXPECT_TRUE(file_move(state));
    EXPECT_FALSE(tree.exists("c.txt"));
    EXPECT_EQ(tree.read("d.txt"), "first");
    EXPECT_FALSE(state.error());
}

// A copy keeps the permission bits but never the set-user-ID, set-group-ID
// or sticky bits: copying a program must not hand out its owner's rights.
TEST_F(FileOperations, ACopyNeverCarriesSetIdBits) {
    tree.write("tool", "#!/bin/sh\n");
    // 07755 is the three special bits (07000) on top of 0755. The check below masks with 07777,
    // which drops the file type from st_mode but would still show a special bit that got through.
    chmod(tree.path("tool").c_str(), 07755);
    state.set_read_name(name("tool"));
    state.set_write_name(name("copy"));
    EXPECT_TRUE(file_copy(state));
    struct stat st;
    ASSERT_EQ(stat(tree.path("copy").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST_F(FileOperations, NewFilesAndDirectoriesWithTheirParents) {
    // The spaces around the name are dropped, and the missing directories one and one/two are made
    // on the way.
    EXPECT_TRUE(file_new(state, "  " + name("one\\two\\three.dat") + " "));
    EXPECT_TRUE(tree.exists("one/two/three.dat"));
    tree.write("one/two/three.dat", "full");
    EXPECT_TRUE(file_new(state, name("ONE\\TWO\\THREE.DAT")));  // empties it
    EXPECT_EQ(tree.read("one/two/three.dat"), "");

    tree.write("locked.dat", "keep");
    // Mode bits do not stop root from writing, so "keep" survives under every user only if the
    // mode itself is looked at.
    chmod(tree.path("locked.dat").c_str(), 0444);
    EXPECT_TRUE(file_new(state, name("locked.dat")));  // exists, cannot be emptied: success
    EXPECT_EQ(tree.read("locked.dat"), "keep");
    EXPECT_FALSE(state.error());

    // A name that ends in a backslash has no file part, so there is nothing to create.
    EXPECT_FALSE(file_new(state, name("dir\\")));
    EXPECT_TRUE(state.error());
    state.set_error(false);
    EXPECT_FALSE(file_new(state, name("one")));  // a directory
    EXPECT_TRUE(state.error());
    state.set_error(false);

    // Here the closing backslash is accepted, also with a space behind it, and x, x/y and x/y/z
    // are all made by one call.
    EXPECT_TRUE(file_dir_new(state, name("x\\y\\z\\ ")));
    EXPECT_TRUE(file_dir_new(state, name("X\\Y")));  // there already
    struct stat st;
    EXPECT_EQ(stat(tree.path("x/y/z").c_str(), &st), 0);
    EXPECT_FALSE(state.error());
}

TEST_F(FileOperations, DeleteTakesFilesOrEmptyDirectoriesButNoReadOnlyFile) {
    tree.write("dir/file.txt", "x");
    tree.write("ro.txt", "x");
    chmod(tree.path("ro.txt").c_str(), 0444);
    EXPECT_FALSE(file_delete(state, name("DIR")));  // not empty
    // Linux lets a file be removed when its directory is writable, whatever the file's own mode.
    // The refusal therefore has to come from a look at the mode before the removal.
    EXPECT_FALSE(file_delete(state, name("ro.txt")));
    EXPECT_TRUE(tree.exists("ro.txt"));
    EXPECT_TRUE(state.error());
    EXPECT_TRUE(file_delete(state, name("Dir\\File.txt")));
    EXPECT_TRUE(file_delete(state, name("dir")));
    EXPECT_FALSE(tree.exists("dir"));
}

TEST_F(FileOperations, TestAndListFindFilesByMask) {
    for (const char* f : {"b.bmp", "A.BMP", "pic.jpg", "notes.txt"})
        tree.write(std::string("media/") + f, "");
    std::string media = name("MEDIA\\");
    EXPECT_TRUE(file_test(state, media + "*.txt"));
    EXPECT_FALSE(file_test(state, media + "*.wav"));
    EXPECT_TRUE(file_test(state, media + "PIC.JPG"));
    EXPECT_TRUE(file_test(state, " C: "));
    EXPECT_TRUE(file_test(state, "c:\\"));
    EXPECT_FALSE(file_test(state, ""));
    // An environment variable can give the drive letter a meaning, so Q: counts as absent only
    // while KOVRA_DRIVE_Q is unset.
    if (!getenv("KOVRA_DRIVE_Q")) {
        EXPECT_FALSE(file_test(state, "Q:"));
        EXPECT_FALSE(file_test(state, "Q:\\x"));
    }
    // Finding nothing is an ordinary answer: none of the false results above raised the flag.
    EXPECT_FALSE(state.error());

    // Masks are separated by semicolons and the blank one in the middle adds nothing. Names come
    // without their directory, in the order of the masks and sorted within a mask: A.BMP comes
    // before b.bmp although it was written later.
    EXPECT_EQ(file_list(state, media + "*.bmp; ;" + media + "*.JPG"),
              "A.BMP\r\nb.bmp\r\npic.jpg\r\n");
    test::CurrentDirectory here(tree.path("media"));
    // An empty mask lists the current directory, including its two dot entries, which is why the
    // test moves into media first.
    EXPECT_EQ(file_list(state, ""), ".\r\n..\r\nA.BMP\r\nb.bmp\r\nnotes.txt\r\npic.jpg\r\n");
}

TEST_F(FileOperations, AttributesMapToPermissionsNamesAndAnExtendedAttribute) {
    tree.write("f.dat", "x");
    tree.write(".profile", "x");
    // Attributes are set on the write file and queried on the read file, so both names have to
    // point at the same file for a round trip.
    state.set_write_name(name("f.dat"));
    state.set_read_name(name("F.DAT"));
    EXPECT_FALSE(file_has_attribute(state, file_attribute::kReadOnly));
    set_file_attribute(state, file_attribute::kReadOnly, true);
    struct stat st;
    stat(tree.path("f.dat").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(file_has_attribute(state, file_attribute::kReadOnly));
    set_file_attribute(state, file_attribute::kReadOnly, true);  // already: nothing to do
    EXPECT_FALSE(state.error());
    set_file_attribute(state, file_attribute::kReadOnly, false);
    EXPECT_FALSE(file_has_attribute(state, file_attribute::kReadOnly));

    state.set_read_name(name(".PROFILE"));
    EXPECT_TRUE(file_has_attribute(state, file_attribute::kHidden));
    state.set_write_name(name(".profile"));
    set_file_attribute(state, file_attribute::kHidden, false);  // its name keeps it hidden
    EXPECT_TRUE(state.error());
    state.set_error(false);

    state.set_read_name(tree.root());
    EXPECT_TRUE(file_has_attribute(state, file_attribute::kDirectory));
    // Skipping leaves the test at this point. The checks above need only permissions and names, so
    // they have run on any file system.
    if (!user_xattrs()) GTEST_SKIP() << "the temporary file system keeps no user attributes";
    state.set_read_name(name("f.dat"));
    state.set_write_name(name("f.dat"));
    for (uint32_t bit :
         {file_attribute::kHidden, file_attribute::kSystem, file_attribute::kArchive}) {
        set_file_attribute(state, bit, true);
        EXPECT_TRUE(file_has_attribute(state, bit)) << bit;
    }
    // The three attributes are kept apart: clearing one must leave the others as they were.
    set_file_attribute(state, file_attribute::kSystem, false);
    EXPECT_FALSE(file_has_attribute(state, file_attribute::kSystem));
    EXPECT_TRUE(file_has_attribute(state, file_attribute::kHidden));
    EXPECT_FALSE(state.error());
    state.set_read_name(name("missing"));
    EXPECT_FALSE(file_has_attribute(state, file_attribute::kHidden));
    EXPECT_TRUE(state.error());
}

TEST_F(FileOperations, TimesAreLocalDateTimeNumbers) {
    // The zone is one hour ahead of UTC in winter and two in summer. Noon in January is thus 11:00
    // UTC and noon in July 10:00 UTC, which shows whether the offset is taken from the stored date
    // and not from today's.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const double january = date_time_make(2001, 1, 15, 12, 0, 30, 250);
    const double july = date_time_make(2001, 7, 15, 12, 0, 0, 0);
    state.set_write_name(name("t.dat"));  // created by the setter
    state.set_read_name(name("T.DAT"));
    set_file_time(state, FileTimeKind::write, january);
    // Setting one time must keep the other, so the write time is read back only after the access
    // time was set.
    set_file_time(state, FileTimeKind::access, july);
    EXPECT_FALSE(state.error());
    EXPECT_DOUBLE_EQ(file_time(state, FileTimeKind::write), january);
    EXPECT_DOUBLE_EQ(file_time(state, FileTimeKind::access), july);
    struct stat st;
    stat(tree.path("t.dat").c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 979556430);  // 11:00:30 UTC
    EXPECT_EQ(st.st_atim.tv_sec, 995191200);  // 10:00 UTC in summer time

    set_file_time(state, FileTimeKind::creation, january);  // Linux cannot set it
    EXPECT_TRUE(state.error());
    state.set_error(false);
    state.set_read_name(name("none.dat"));
    EXPECT_EQ(file_time(state, FileTimeKind::write), 0);
    EXPECT_TRUE(state.error());
    // The zone belongs to the process. Without the second tzset the C library could go on using
    // the test's zone in later tests.
    unsetenv("TZ");
    tzset();
}

TEST_F(FileOperations, CurrentDirectoryAndDiskAreTheDrivesView) {
    test::CurrentDirectory here(tree.root());
    tree.write("Sub/x", "");
    set_file_dir_cur(state, "SUB");
    // The name was given as SUB, but the answer carries the spelling on disk, Sub, behind the
    // drive letter and with backslashes.
    std::string expected = "C:" + tree.path("Sub");
    for (char& c : expected)
        if (c == '/') c = '\\';
    if (!getenv("KOVRA_DRIVE_C")) {
        EXPECT_EQ(file_dir_cur(state), expected);
    }
    set_file_dir_cur(state, "no such place");
    EXPECT_TRUE(state.error());
    state.set_error(false);

    EXPECT_GT(file_disk_size(state), 0);
    EXPECT_GE(file_disk_size(state), file_disk_free(state));
    double type = file_disk_type(state);
    EXPECT_GE(type, 2);
    EXPECT_LE(type, 6);
    set_file_disk_label(state, "GAMES");
    EXPECT_TRUE(state.error());
}

TEST_F(FileOperations, NamesAreBytesOfTheCurrentCodePage) {
    set_current_language(find_language(5));  // Czech: code page 1250
    tree.write("Žluťoučký kůň.txt", "horse\r\n");
    // "ŽLUŤOUČKÝ KŮŇ.TXT" in code page 1250: upper case, as a program may write it.
    state.set_read_name(tree.root() + "\\\x8eLU\x8dOU\xc8K\xdd K\xd9\xd2.TXT");
    EXPECT_EQ(state.read_textcr(), "horse");
    // The listing gives the lower-case name stored on disk, turned from UTF-8 into single bytes of
    // code page 1250.
    EXPECT_EQ(file_list(state, tree.root() + "\\*.txt"),
              "\x8elu\x9do\x75\xe8k\xfd k\xf9\xf2.txt\r\n");
    EXPECT_FALSE(state.error());
    // The language is shared by the whole process, so later tests need English back.
    set_current_language(kEnglishIndex);
}

TEST_F(FileOperations, ARamDiskReadsAsOne) {
    struct statfs fs;
    if (statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994)
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    test::CurrentDirectory here("/dev/shm");
    EXPECT_EQ(file_disk_type(state), 6);
}

}  // namespace
}  // namespace kv
