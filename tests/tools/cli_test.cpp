// The kovra executable, run as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "image/image_assembler.h"
#include "support/image_fixture.h"
#include "support/run_process.h"

using namespace kv;
using test::run_process;
using test::shell_quote;

namespace {

// These tests build shell command lines around the kovra path, run them with run_process, and
// check the exit status and captured output. Inputs are written through write_temp first, with
// valid images coming from assemble_image and damaged ones cut or altered from the same bytes. The
// status tells failures apart: 251 for an image that cannot be run, 2 for bad usage or a bad
// events file, 1 for a refused pack.
const std::string kovra = KOVRA_EXE;

// The directory is made on the first call and shared by the later ones, so a name used twice
// overwrites the earlier file.
std::string write_temp(const std::string& name, const std::string& bytes) {
    static const std::string dir = test::temp_dir();
    std::string path = dir + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before a child process opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string fifo(const std::string& name) {
    std::string path = write_temp(name, "");
    // mkfifo fails on an existing path, so the empty file write_temp left there has to go first.
    unlink(path.c_str());
    mkfifo(path.c_str(), 0600);
    return path;
}

// Counts newlines, so a message without a final newline counts as 0 and fails the one-line checks.
size_t lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

TEST(Cli, RunsTheBuiltInSample) {
    auto r = run_process(kovra + " run");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    r = run_process(kovra + " run --headless --max-ticks 5");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Cli, BadImagesEndWith251AndOneLineNamingFileAndReason) {
    const std::string image = assemble_image(test::full_chunk_set());
    // The magic case swaps the first four bytes for four others, which keeps the length and leaves
    // the signature as the only damage.
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/game.kvi", "No such file or directory"},
        {write_temp("short.kvi", image.substr(0, 300)), "too small"},
        {write_temp("cut.kvi", image.substr(0, image.size() - 10)), "runs past the end"},
        {write_temp("magic.kvi", "XYZ\x01" + image.substr(4)), "not a program image"},
        {write_temp("empty.kvi", ""), "empty"},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {fifo("game.fifo"), "not a regular file"},
        {"/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        // If kovra blocked on the FIFO or read /dev/zero without end, timeout would stop it after
        // 20 seconds with status 124, failing the check instead of hanging the test.
        auto r = run_process("timeout 20 " + kovra + " run " + shell_quote(c.path));
        EXPECT_EQ(r.status, 251) << c.path;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, RunsAGoodImageFile) {
    std::string path = write_temp("good.kvi", assemble_image(test::full_chunk_set()));
    auto r = run_process(kovra + " run " + path + " some arguments");
    EXPECT_EQ(r.status, 0) << r.err;
}

// A packed executable runs its own image and takes no options of its own:
// "--help" and "run" are the program's arguments, not kovra's.
TEST(Cli, PackedExecutableRunsItsImageAndKeepsItsArguments) {
    std::string image = write_temp("pack-me.kvi", assemble_image(test::full_chunk_set()));
    // The file is created empty and without execute permission; the shell runs it directly below,
    // so pack must both fill it and make it executable.
    std::string exe = write_temp("game", "");
    auto packed = run_process(kovra + " pack " + image + " -o " + exe);
    ASSERT_EQ(packed.status, 0) << packed.err;
    // Read as kovra's own options, the second would print help and the third would be a usage
    // error, so status 0 with no output shows that neither was.
    for (const char* args : {"", "--help", "run --max-ticks x"}) {
        auto r = run_process(exe + " " + args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "") << args;
    }
    // `kovra run` takes the packed executable as an image too.
    EXPECT_EQ(run_process(kovra + " run " + exe).status, 0);
}

TEST(Cli, PackRefusesABadImage) {
    std::string bad = write_temp("bad.kvi", "not an image at all");
    auto r = run_process(kovra + " pack " + bad + " -o " + write_temp("never", ""));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a program image"), std::string::npos) << r.err;
}

TEST(Cli, HelpDescribesTheCommandsAndUsageErrorsAreOneLine) {
    auto help = run_process(kovra + " --help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"kovra run", "kovra build", "kovra dump", "kovra pack"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    auto run_help = run_process(kovra + " run --help");
    for (const char* option :
         {"--headless", "--realtime", "--start-time", "--max-ticks", "--events"})
        EXPECT_NE(run_help.out.find(option), std::string::npos) << option;

    // Each entry starts with a space because it is appended straight to the executable's path. The
    // start times fail for different reasons: a day February lacks, an hour past 23, and a missing
    // time.
    const char* errors[] = {" frobnicate",
                            " run --bogus",
                            " run --max-ticks",
                            " run --max-ticks -3",
                            " run --start-time",
                            " run --record",
                            " run --headless --record events.txt",
                            " run --start-time '2026-02-30 12:00:00'",
                            " run --start-time '2026-12-18 24:00:00'",
                            " run --start-time '2026-12-18'",
                            " run --events /nonexistent/events.txt",
                            " run --screenshot ''",
                            " run --screenshots ''",
                            " pack",
                            " pack a b -o c"};
    for (const char* args : errors) {
        auto r = run_process(kovra + args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(lines(r.err), 1u) << args << ": " << r.err;
    }
}

TEST(Cli, EventsFileErrorsNameTheLine) {
    // The first line is valid, so the expected 2 in the message shows that lines are counted from
    // one.
    std::string events = write_temp("events.txt", "10 quit\n20 explode\n");
    auto r = run_process(kovra + " run --events " + events);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("events.txt:2: unknown event 'explode'"), std::string::npos) << r.err;
    std::string good = write_temp("good-events.txt", "3 quit\n");
    EXPECT_EQ(run_process(kovra + " run --events " + good).status, 0);
}

}  // namespace
