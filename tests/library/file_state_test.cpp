/*
 * Exercises the reading and writing of numbers, texts and blocks through FileState, comparing with
 * exact bytes on disk. Written bytes stay pending in memory until the files are closed, a new name
 * is set, enough idle ticks pass or shutdown runs, so tests close the files before they look at
 * the result. Reads and writes start at a stored offset and move it on. Failures give zeros or
 * empty texts and raise a flag that stays up until the test lowers it.
 */
#include "library/file_state.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "process/language.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

using namespace std::string_literals;

class FileStateTest : public ::testing::Test {
  protected:
    // The read file is named with backslashes and in upper case; the tree
    // holds it in lower case.
    void read_from(const std::string& relative, const std::string& bytes) {
        tree.write(relative, bytes);
        state.set_read_name("  " + tree.root() + "\\" + upper(relative) + " ");
    }
    static std::string upper(std::string s) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char above 127 can have.
        for (char& c : s)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }
    // Declared before the state and so destroyed after it: the tree outlives the object that may
    // still have its files open.
    test::TempTree tree;
    FileState state;
};

TEST_F(FileStateTest, NumbersAreWrittenRoundedAndClampedToTheirForm) {
    // Values outside a form's range go to its nearest end: 300 as an unsigned byte gives 255 and
    // -129 as a signed one gives -128. NaN becomes 0. Byte strings that contain zeros need the s
    // suffix, or they would end at the first zero.
    struct Case {
        NumberForm form;
        double value;
        std::string bytes;
    } cases[] = {
        {NumberForm::unsigned_byte, 300, "\xff"},
        {NumberForm::unsigned_byte, 2.5, "\x02"},  // ties to even
        {NumberForm::unsigned_byte, 3.5, "\x04"},
        {NumberForm::signed_byte, -129, "\x80"},
        {NumberForm::unsigned_word, -1, "\0\0"s},
        {NumberForm::signed_word, 40000, "\xff\x7f"},
        {NumberForm::signed_3bytes, -1, "\xff\xff\xff"},
        {NumberForm::unsigned_3bytes, 0x123456, "\x56\x34\x12"},
        {NumberForm::signed_dword, 1e12, "\xff\xff\xff\x7f"},
        {NumberForm::signed_dword, -1e12, "\0\0\0\x80"s},
        {NumberForm::unsigned_dword, 2.5, "\x03\0\0\0"s},  // adds 0.5 and truncates
        {NumberForm::unsigned_dword, -5, "\0\0\0\0"s},
        {NumberForm::unsigned_dword, 1e10, "\xff\xff\xff\xff"},
        {NumberForm::signed_word, std::nan(""), "\0\0"s},
        {NumberForm::single_float, 1.5, "\0\0\xc0\x3f"s},
        {NumberForm::double_float, -2, "\0\0\0\0\0\0\0\xc0"s},
    };
    state.set_write_name(tree.path("numbers.dat"));
    std::string expected;
    for (const Case& c : cases) {
        // All values go into one file back to back, 48 bytes for the 16 cases, so a form written
        // with the wrong width also shifts everything behind it.
        state.write_number(c.form, c.value);
        expected += c.bytes;
    }
    state.close_files();
    EXPECT_EQ(tree.read("numbers.dat"), expected);
    EXPECT_FALSE(state.error());
}

TEST_F(FileStateTest, NumbersAreReadSignExtendedAndPastTheEndFromZeros) {
    // Twelve bytes, low byte first. From offset 1, fe ff is the word 0xfffe, or -2. From offset 3,
    // 56 34 f2 is 0xf23456, whose top bit is set, so 0x1000000 is subtracted. The float takes
    // offsets 6 to 9.
    read_from("n.dat", "\xfe\xfe\xff\x56\x34\xf2\0\0\x80\xbf\x01\x02"s);
    EXPECT_EQ(state.read_number(NumberForm::signed_byte), -2);
    EXPECT_EQ(state.read_number(NumberForm::unsigned_byte), 254);
    state.set_read_offset(1);
    EXPECT_EQ(state.read_number(NumberForm::signed_word), -2);
    state.set_read_offset(3);
    EXPECT_EQ(state.read_number(NumberForm::signed_3bytes), -(0x1000000 - 0xf23456));
    EXPECT_EQ(state.read_number(NumberForm::single_float), -1.0);
    EXPECT_FALSE(state.error());
    // Two bytes are left: the other two are zeros, the flag rises, the offset grows by 4.
    EXPECT_EQ(state.read_number(NumberForm::unsigned_dword), 0x0201);
    EXPECT_TRUE(state.error());
    EXPECT_EQ(state.read_offset(), 14);
    EXPECT_EQ(state.read_byte(), 0);
    EXPECT_EQ(state.read_offset(), 15);
    state.set_error(false);
    // A negative offset is stored as 0, so the next read gives the first byte of the file.
    state.set_read_offset(-3);
    EXPECT_EQ(state.read_offset(), 0);
    EXPECT_EQ(state.read_byte(), 0xfe);
    EXPECT_FALSE(state.error());  // the flag stays down once the program cleared it
}

TEST_F(FileStateTest, LinesEndAtCrLfLfCrLoneCrOrLoneLf) {
    // CR LF and LF CR each count as one end, while two LFs are two ends with an empty line between
    // them. The reader therefore has to look at the unit after an end before it knows where the
    // next line starts.
    const std::string lines = "a\rb\n\ncd\r\ne\n\rf\n";
    for (bool wide : {false, true}) {
        std::string units;
        // The wide version puts a zero byte behind each character, which for plain ASCII is UTF-16
        // with the low byte first.
        for (char c : lines)
            units += std::string(1, c) + '\0';
        read_from(wide ? "wide.txt" : "bytes.txt", wide ? units : lines);
        state.set_wide_text(wide);
        EXPECT_EQ(state.read_textcr(), "a");
        EXPECT_EQ(state.read_textcr(), "b");
        EXPECT_EQ(state.read_textcr(), "");
        EXPECT_EQ(state.read_textcr(), "cd");
        EXPECT_EQ(state.read_textcr(), "e");
        EXPECT_EQ(state.read_textcr(), "f");
        // The last line ended with its LF: looking for a CR behind it is no failure.
        EXPECT_FALSE(state.error()) << "wide " << wide;
        // Nothing is left, so the line is empty as the third one was. Only the flag tells the two
        // apart.
        EXPECT_EQ(state.read_textcr(), "");
        EXPECT_TRUE(state.error());
        state.set_error(false);
        state.set_wide_text(false);
    }
    // A last line without its end runs past the end of the file.
    read_from("open.txt", "a\rb\n\nc");
    for (const char* line : {"a", "b", "", "c"})
        EXPECT_EQ(state.read_textcr(), line);
    EXPECT_TRUE(state.error());
}

TEST_F(FileStateTest, FixedLengthTextsArePaddedAndTrimmed) {
    state.set_text_length(4);
    // Ten bytes make two full texts of four and a rest of two. A zero byte inside a text reads as
    // a space, and trailing spaces are cut, so "ab" and two spaces come back as "ab".
    read_from("n.txt", "ab\0cab  xy"s);
    EXPECT_EQ(state.read_textn(), "ab c");
    EXPECT_EQ(state.read_textn(), "ab");
    EXPECT_FALSE(state.error());
    EXPECT_EQ(state.read_textn(), "xy");  // runs past the end
    EXPECT_TRUE(state.error());

    state.set_write_name(tree.path("out.txt"));
    // Longer texts are cut and shorter ones filled with spaces: "abcdef" leaves "abcd". The length
    // counts characters, so the wide "xy" takes eight bytes. The wide setting applies from the
    // next write on and may change within a file.
    state.write_textn("abcdef");
    state.write_textn("ab");
    state.set_wide_text(true);
    state.write_textn("xy");
    state.write_text0("z");
    state.set_wide_text(false);
    state.write_text0("q");
    state.write_textcr("line");
    state.close_files();
    EXPECT_EQ(tree.read("out.txt"), "abcdab  x\0y\0 \0 \0z\0\0\0q\0line\r\n"s);
    // A length of 0 is raised to 1, the shortest fixed text.
    state.set_text_length(0);
    EXPECT_EQ(state.text_length(), 1);
}

TEST_F(FileStateTest, WideTextsGoThroughTheCodePage) {
    set_current_language(find_language(5));  // Czech: code page 1250
    const std::string horse = "\x8elu\x9d";  // "Žluť" in code page 1250
    state.set_write_name(tree.path("wide.txt"));
    state.set_wide_text(true);
    state.write_text0(horse);
    state.close_files();
    // Byte 8e is U+017D and 9d is U+0165, stored as 7d 01 and 65 01. The closing zero is two bytes
    // wide as well.
    EXPECT_EQ(tree.read("wide.txt"), "\x7d\x01l\0u\0\x65\x01\0\0"s);
    state.set_read_name(tree.path("wide.txt"));
    EXPECT_EQ(state.read_text0(), horse);
    EXPECT_FALSE(state.error());
    set_current_language(kEnglishIndex);
}

TEST_F(FileStateTest, WritesAtAnOffsetFillAndOverwrite) {
    state.set_write_name(tree.path("new.dat"));
    // The file does not exist yet, so the ten bytes before the offset have to come out as zeros.
    state.set_write_offset(10);
    state.write_byte(7);
    state.close_files();
    EXPECT_EQ(tree.read("new.dat"), std::string(10, '\0') + "\x07");

    tree.write("old.dat", "0123456789");
    state.set_write_name(tree.path("OLD.DAT"));
    state.write_text0("ab");
    state.close_files();
    // Only "ab" and its closing zero are replaced, because opening an existing file does not empty
    // it. In the literal, \000 takes three octal digits, so the 3 after it is a character of its
    // own.
    EXPECT_EQ(tree.read("old.dat"), "ab\0003456789"s);
    // A size change reaches the disk at once, without a close.
    state.set_write_file_size(0);
    EXPECT_EQ(tree.read("old.dat"), "");
    EXPECT_FALSE(state.error());
}

TEST_F(FileStateTest, PendingBytesReachTheFileAtCloseIdleCloseAndShutdown) {
    state.set_write_name(tree.path("a.dat"));
    state.write_textcr("kept");
    EXPECT_EQ(tree.read("a.dat"), "");         // still pending
    state.set_write_name(tree.path("b.dat"));  // a new name closes the files
    EXPECT_EQ(tree.read("a.dat"), "kept\r\n");

    state.write_byte('x');
    // Runs one tick fewer than the limit, so the file must still be open. The single tick below
    // reaches the limit, writes the pending byte and closes.
    for (int tick = 1; tick < FileState::kIdleTicks; ++tick)
        state.idle_tick();
    EXPECT_TRUE(state.write_file_open());
    EXPECT_EQ(tree.read("b.dat"), "");
    state.idle_tick();
    EXPECT_FALSE(state.write_file_open());
    EXPECT_EQ(tree.read("b.dat"), "x");
    // The idle close keeps the name and the offset 1, so this byte lands behind the x and does not
    // replace it.
    state.write_byte('y');  // opened again at the stored offset
    state.shutdown();
    EXPECT_EQ(tree.read("b.dat"), "xy");
    EXPECT_FALSE(state.error());
}

TEST_F(FileStateTest, AReadOnlyFileIsNotWrittenWhoeverRuns) {
    tree.write("locked.dat", "original");
    // Root may write to a file of mode 0444, so the refusal must rest on the mode bits and not on
    // a failing open.
    chmod(tree.path("locked.dat").c_str(), 0444);
    state.set_write_name(tree.path("LOCKED.DAT"));
    state.write_text0("changed");
    EXPECT_EQ(state.write_offset(), 0);  // the file could not be opened
    state.close_files();
    EXPECT_TRUE(state.error());
    state.set_error(false);
    state.set_write_file_size(0);
    EXPECT_TRUE(state.error());
    EXPECT_EQ(tree.read("locked.dat"), "original");
}

TEST_F(FileStateTest, FailuresRaiseTheStickyFlag) {
    EXPECT_EQ(state.read_byte(), 0);  // no read file named
    EXPECT_TRUE(state.error());
    // With no file to read, the offset stays put. This differs from reading past the end of an
    // open file, where it moves on by the full width.
    EXPECT_EQ(state.read_offset(), 0);
    state.set_error(false);
    state.set_read_name(tree.path("missing.dat"));
    EXPECT_EQ(state.read_textcr(), "");
    EXPECT_TRUE(state.error());
    EXPECT_EQ(state.read_file_size(), 0);
    state.set_error(false);
    // A file that takes no bytes (a file-size limit of 0): the failure shows
    // when the bytes go out.
    state.set_write_name(tree.path("limited.dat"));
    state.write_text0("lost");
    EXPECT_FALSE(state.error());
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit drops to 0. The hard limit is kept, since an ordinary process could not
    // raise it again afterwards.
    struct rlimit none = {0, saved.rlim_max};
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that the
    // state can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &none);
    state.close_files();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_TRUE(state.error());
    // The bytes are dropped after the failed write and not kept for another try.
    EXPECT_EQ(state.pending_count(), 0);
}

// Only regular files open as files: a device or a FIFO under its own name
// is refused at once (an open never waits for a FIFO's other end).
TEST_F(FileStateTest, DevicesAndFifosAreNotFiles) {
    // Opening a FIFO normally waits until the other end is opened. Nobody opens it here, so an
    // open that waits would hang the test.
    mkfifo(tree.path("pipe").c_str(), 0600);
    for (const std::string& name :
         {std::string("/dev/full"), std::string("/dev/zero"), tree.path("pipe")}) {
        state.set_error(false);
        state.set_write_name(name);
        state.write_byte(1);
        EXPECT_TRUE(state.error()) << name;
        state.set_error(false);
        state.set_read_name(name);
        // Reading /dev/zero would give 0 as well, so the value alone proves nothing. The flag,
        // lowered just before, shows the refusal.
        EXPECT_EQ(state.read_byte(), 0) << name;
        EXPECT_TRUE(state.error()) << name;
    }
}

TEST_F(FileStateTest, LargeFilesThroughTheWindowAndTheBuffer) {
    const int size = 200000;
    // The pattern repeats every 251 bytes. As 251 is prime, data shifted by a power of two does
    // not match itself, so a block read from the wrong place shows up.
    auto pattern = [](int i) { return static_cast<uint8_t>(i * 7 % 251); };
    state.set_write_name(tree.path("big.dat"));
    for (int i = 0; i < size; ++i)
        state.write_byte(pattern(i));
    // A block longer than the buffer goes out directly, after what is pending.
    std::string block(70000, 'z');
    state.write_block(block.data(), block.size());
    state.set_write_offset(5);
    state.write_byte('!');  // a gap in the offsets: what was pending goes out first
    state.close_files();
    std::string on_disk = tree.read("big.dat");
    // 200000 + 70000 bytes: going back to offset 5 replaces one byte and neither shortens nor
    // lengthens the file.
    ASSERT_EQ(on_disk.size(), static_cast<size_t>(size) + block.size());
    std::string expected;
    for (int i = 0; i < size; ++i)
        expected += static_cast<char>(pattern(i));
    expected[5] = '!';
    // Compared inside EXPECT_TRUE so that a failure does not print both strings of 270000 bytes.
    EXPECT_TRUE(on_disk == expected + block);

    state.set_read_name(tree.path("big.dat"));
    EXPECT_EQ(state.read_file_size(), size + 70000);
    // The offsets jump forwards and backwards, so bytes kept from an earlier read must not be
    // taken for those at the new place.
    for (int offset : {150000, 3, 199999, 76799, 76800, 100, 46079, 120000}) {
        state.set_read_offset(offset);
        EXPECT_EQ(state.read_byte(), static_cast<uint8_t>(expected[offset])) << offset;
    }
    for (size_t length : {size_t{50000}, size_t{100000}}) {
        std::string got(length, '\0');
        state.set_read_offset(40000);
        state.read_block(got.data(), got.size());
        EXPECT_TRUE(got == on_disk.substr(40000, length)) << length;
        EXPECT_EQ(state.read_offset(), static_cast<int64_t>(40000 + length));
    }
    std::string tail(10, 'x');
    // Four bytes are left for a read of ten. The tail is filled with x beforehand, so the six
    // zeros prove that the rest of the caller's buffer is written too.
    state.set_read_offset(size + 70000 - 4);
    state.read_block(tail.data(), tail.size());
    EXPECT_EQ(tail, "zzzz\0\0\0\0\0\0"s);
    EXPECT_TRUE(state.error());
}

}  // namespace
}  // namespace kv
