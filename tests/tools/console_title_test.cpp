// In console mode the terminal's title is the program's caption: set when
// console mode goes on, and again when the caption changes. A title is only
// set on a terminal, so the run gets one from script(1).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;

TEST(ConsoleTitle, FollowsTheCaptionOnATerminal) {
    if (kv::test::run_process("command -v script").status != 0)
        GTEST_SKIP() << "script(1) is not installed";
    const std::string dir = kv::test::temp_dir();
    std::ofstream(dir + "/title.kvs") << "function main \"First title\"\n\ndefine main\n"
                                         "  iparam\n    command_line arguments\n  oparam\n"
                                         "    return_code result\n  body\n    console_on\n"
                                         "    console_out \"x\\n\"\n    caption \"Second\"\n";
    ASSERT_EQ(kv::test::run_process(kovra + " build " + dir + "/title.kvs").status, 0);
    auto run = kv::test::run_process("script -qec " +
                                     kv::test::shell_quote(kovra + " run --headless " + dir +
                                                           "/title.kvi") +
                                     " /dev/null");
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t first = run.out.find("\033]0;First title\a");
    const size_t text = run.out.find("x");
    const size_t second = run.out.find("\033]0;Second\a");
    ASSERT_NE(first, std::string::npos) << run.out;
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_LT(first, text);
    EXPECT_LT(text, second);
}

}  // namespace
