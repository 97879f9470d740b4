/*
 * Runs command lines through run_command against a real temporary tree and checks the exit code,
 * the error flag in a FileState and the traces left on disk. The lines take three routes:
 * directory and drive changes made in this process, programs started directly, and lines handed to
 * the shell. The last test starts a program without waiting and polls for its result.
 */
#include "library/program_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/programs.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

std::string cwd() {
    char buffer[4096];
    // If getcwd fails, the empty string makes the comparison with a tree path fail instead of
    // reading a buffer that was never filled.
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class ProgramRunTest : public ::testing::Test {
  protected:
    // The first line names the interpreter and the mode sets the execute bits; the system needs
    // both to start the file as a program.
    void script(const std::string& relative, const std::string& body) {
        tree.write(relative, "#!/bin/sh\n" + body + "\n");
        chmod(tree.path(relative).c_str(), 0755);
    }
    test::TempTree tree;
    FileState state;
};

TEST_F(ProgramRunTest, CdAndDrivesChangeTheCurrentDirectory) {
    tree.write("sub/deeper/x", "");
    test::CurrentDirectory here(tree.path("sub/deeper"));
    EXPECT_EQ(run_command(state, "cd ..", true), 0u);  // no program is called cd
    EXPECT_EQ(cwd(), tree.path("sub"));
    // Upper case, a tab as separator and blanks around the line must all be accepted, although the
    // directory on disk is "deeper".
    EXPECT_EQ(run_command(state, "  CD\tDEEPER ", true), 0u);
    EXPECT_EQ(cwd(), tree.path("sub/deeper"));
    EXPECT_EQ(run_command(state, "cd..", true), 0u);
    EXPECT_EQ(cwd(), tree.path("sub"));
    EXPECT_EQ(run_command(state, "c:", true), 0u);  // the current drive: stays
    EXPECT_EQ(cwd(), tree.path("sub"));
    EXPECT_FALSE(state.error());
    EXPECT_EQ(run_command(state, "cd nowhere", true), 1u);
    EXPECT_TRUE(state.error());
    // Cleared by hand so that the next check sees the flag set by "Q:" and not the one left by "cd
    // nowhere".
    state.set_error(false);
    if (!getenv("KOVRA_DRIVE_Q")) {
        EXPECT_EQ(run_command(state, "Q:", true), 1u);
        EXPECT_TRUE(state.error());
    }
    EXPECT_EQ(run_command(state, "   ", true), 0u);
}

TEST_F(ProgramRunTest, ProgramsRunWithoutAShellAndGiveTheirExitCode) {
    script("Tools/quit.sh", "exit $1");
    // The file was written as Tools/quit.sh: backslashes and upper case still find it, and 5
    // travels as $1 into the exit code.
    EXPECT_EQ(run_command(state, tree.root() + "\\TOOLS\\QUIT.SH 5", true), 5u);
    EXPECT_EQ(run_command(state, "sh -c \"exit 7\"", true), 7u);
    // The rest of the line is only arguments: no shell runs the second command.
    test::CurrentDirectory here(tree.root());
    EXPECT_EQ(run_command(state, "echo a; touch made-by-shell", true), 0u);
    EXPECT_FALSE(tree.exists("made-by-shell"));
    // A program named "x.exe" is found as "x" in the current directory.
    script("helper", "exit 4");
    EXPECT_EQ(run_command(state, "HELPER.EXE", true), 4u);
    EXPECT_FALSE(state.error());
}

TEST_F(ProgramRunTest, OtherLinesGoToTheShell) {
    test::CurrentDirectory here(tree.root());
    EXPECT_EQ(run_command(state, "exit 3", true), 3u);
    EXPECT_EQ(run_command(state, "for f in 1 2; do :; done > listed", true), 0u);
    EXPECT_TRUE(tree.exists("listed"));
    EXPECT_FALSE(state.error());
}

TEST_F(ProgramRunTest, WithoutWaitingTheProgramRunsOn) {
    test::CurrentDirectory here(tree.root());
    script("late.sh", "echo done > finished");
    EXPECT_EQ(run_command(state, "late.sh", false), 0u);
    bool finished = false;
    // At most 500 waits of 10 ms, about 5 seconds. Comparing the contents, not mere existence,
    // keeps a file that is created but not yet written from counting as finished.
    for (int i = 0; i < 500 && !finished; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        finished = tree.read("finished") == "done\n";
    }
    EXPECT_TRUE(finished);
    reap_finished_programs();
}

}  // namespace
}  // namespace kv
