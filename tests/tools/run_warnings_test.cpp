// kovra run --warn tells what the language does silently, once per kind and
// then the count of the repeats; the program's output and status are the same
// with and without it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_process.h"

namespace kv {
namespace {

using test::run_process;

// Each case becomes a source of header, main's lines and a recursive function, which is built once
// and then run headless twice, without and with --warn. The quiet run is the reference: the second
// must match its output and status, and its stderr must hold the expected warning and no further
// lines.
const std::string kovra = KOVRA_EXE;

const char kHeader[] = "function main \"Warn\"\nfunction sum\n\ndefine main\n  iparam\n"
                       "    command_line arguments\n  oparam\n    return_code result\n  body\n"
                       "    console_on\n";
// Each call passes n - 1 until n is 0, so the first argument sets the depth: 300 and 1000 go past
// the limit of 200, while 10 stays below it.
const char kSum[] = "\ndefine sum\n  iparam\n    real n\n  oparam\n    real total = 0\n  body\n"
                    "    if\n      cond = n > 0\n      then\n        total = n + (sum n=(n - 1))\n";

struct Case {
    const char* what;
    std::string body;   // lines of main's body (from line 10)
    std::string first;  // the first notice, in part (with its place in warn.kvs)
    std::string more;   // the line that counts the repeats, in part; "" for none
};

int lines_of(const std::string& text) {
    int lines = 0;
    for (char ch : text)
        lines += ch == '\n';
    return lines;
}

// Run from an image whose source is beside it, the notices point into the
// source; the repeats of a kind are counted on one line at the end.
TEST(RunWarnings, EachSilentRuleIsToldAtItsPlaceAndItsRepeatsCountedAndNothingElseChanges) {
    const Case cases[] = {
        {"call depth",
         "    console_out (text_add (text_format (sum n=300)) \"\\n\")\n"
         "    result = sum n=1000\n",
         "kovra: warning: a call of 'sum' went beyond the call depth of 200",
         "kovra: warning: 1 more call skipped beyond the call depth after the first (each kind is "
         "told once, then counted)\n"},
        {"left out", "    console_out 42\n    console_out 43\n    console_out \"done\\n\"\n",
         "warn.kvs:11:17: warning: the number 42 (program item",
         "kovra: warning: 1 more item left out of the program after the first"},
        {"console wait", "    wait 0\n    wait 1\n    wait 2\n    console_out \"done\\n\"\n",
         "warn.kvs:11:5: warning: 'wait' in console mode",
         "kovra: warning: 2 more waits in console mode after the first"},
        {"nothing to tell", "    console_out (text_add (text_format (sum n=10)) \"\\n\")\n", "",
         ""},
    };
    const std::string dir = test::temp_dir();
    for (const Case& c : cases) {
        const std::string source = dir + "/warn.kvs", image = dir + "/warn.kvi";
        std::ofstream(source) << kHeader << c.body << kSum;
        auto built = run_process(kovra + " build " + source + " -o " + image);
        ASSERT_EQ(built.status, 0) << c.what << ": " << built.err;
        auto quiet = run_process(kovra + " run --headless " + image);
        auto told = run_process(kovra + " run --headless --warn " + image);
        EXPECT_EQ(quiet.err, "") << c.what;
        EXPECT_EQ(told.out, quiet.out) << c.what;
        EXPECT_EQ(told.status, quiet.status) << c.what;
        if (c.first.empty()) {
            EXPECT_EQ(told.err, "") << c.what;
            continue;
        }
        EXPECT_NE(told.err.find(c.first), std::string::npos) << c.what << ": " << told.err;
        EXPECT_NE(told.err.find(c.more), std::string::npos) << c.what << ": " << told.err;
        EXPECT_EQ(lines_of(told.err), 2) << c.what << ": " << told.err;
    }
}

// Without its source beside it, or beside a source that no longer builds to
// it, an image's notices name the program item only.
TEST(RunWarnings, ANoticeNamesNoPlaceWithoutTheSourceOfTheImage) {
    const std::string dir = test::temp_dir();
    const std::string source = dir + "/warn.kvs";
    std::ofstream(source) << kHeader << "    console_out 42\n" << kSum;
    ASSERT_EQ(run_process(kovra + " build " + source + " -o " + dir + "/other.kvi").status, 0);
    auto alone = run_process(kovra + " run --headless --warn " + dir + "/other.kvi");
    EXPECT_EQ(alone.err,
              "kovra: warning: the number 42 (program item 3) cannot stand as a text in "
              "'console_out' and was left out of the program, and with it what holds it\n");
    ASSERT_EQ(run_process(kovra + " build " + source).status, 0);
    std::ofstream(source, std::ios::app) << "    console_out \"changed\"\n";
    // Set the source's time a second past the image's, whatever the file system's resolution.
    ASSERT_EQ(run_process("touch -d '+1 second' " + source).status, 0);
    auto changed = run_process(kovra + " run --headless --warn " + dir + "/warn.kvi");
    EXPECT_EQ(changed.err, "kovra: " + source + " is newer than " + dir +
                               "/warn.kvi, which runs as it was built; to run the source as it "
                               "reads now: kovra build " + source + " (or kovra run " + source +
                               ")\n" + alone.err);
}

// A headless run takes its keys and clicks only from --events: a program
// that waits for input when none is left hears so once on stderr, whether it
// waits for a key or polls in a loop; with input left, or a tick limit that
// ends the run, nothing is said.
TEST(RunWarnings, AHeadlessProgramWaitingForInputThatCannotComeHearsWhereInputComesFrom) {
    const std::string hint =
        "kovra: the program waits for a key or a click, but a headless run takes its input only "
        "from --events FILE and none is left; give it an events file, or --max-ticks N to end "
        "the run\n";
    const std::string dir = test::temp_dir();
    std::ofstream(dir + "/keys.kvs") << "real n\ndefine main\n  body\n    n = key_vkey_wait\n"
                                        "    n = key_vkey_wait\n";
    std::ofstream(dir + "/one.events") << "2 key down a\n2 key up a\n";
    std::ofstream(dir + "/two.events") << "2 key down a\n2 key up a\n4 key down b\n";
    // 2100 rounds of one tick each, polling a key: two minutes of run time.
    std::ofstream(dir + "/poll.kvs")
        << "real n\ndefine main\n  body\n    while\n      cond = n < 2100\n      while_body\n"
           "        if\n          cond = (key_pressed 27)\n          then\n            n = 5000\n"
           "        wait\n        n = n + 1\n";
    // The key waits never end: the run is ended from outside after a second.
    const std::string stop = "timeout -s TERM 1 " + kovra + " run --headless ";
    EXPECT_EQ(run_process(stop + dir + "/keys.kvs").err, hint);
    EXPECT_EQ(run_process(stop + "--events " + dir + "/one.events " + dir + "/keys.kvs").err,
              hint);
    auto two = run_process(kovra + " run --headless --events " + dir + "/two.events " + dir +
                           "/keys.kvs");
    EXPECT_EQ(two.status, 0);
    EXPECT_EQ(two.err, "");
    EXPECT_EQ(run_process(kovra + " run --headless --max-ticks 20 " + dir + "/keys.kvs").err, "");
    auto poll = run_process(kovra + " run --headless " + dir + "/poll.kvs");
    EXPECT_EQ(poll.status, 0);
    EXPECT_EQ(poll.err, hint);
}

}  // namespace
}  // namespace kv
