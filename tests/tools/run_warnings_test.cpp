// kovra run --warn tells, once per kind, what the language does silently; the
// program's output and status are the same with and without it.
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
    std::string body;  // lines of main's body
    std::string told;  // the warning, in part
    int count;         // how many warnings in all
};

TEST(RunWarnings, EachSilentRuleIsToldOnceAndNothingElseChanges) {
    const Case cases[] = {
        {"call depth", "    console_out (text_add (text_format (sum n=300)) \"\\n\")\n"
                       "    result = sum n=1000\n",
         "a call of 'sum' went beyond the call depth of 200", 1},
        {"left out", "    console_out 42\n    console_out 43\n    console_out \"done\\n\"\n",
         "the number 42 (program item", 1},
        {"console wait", "    wait 0\n    wait 1\n    console_out \"done\\n\"\n",
         "'wait' in console mode", 1},
        {"nothing to tell", "    console_out (text_add (text_format (sum n=10)) \"\\n\")\n", "", 0},
    };
    const std::string dir = test::temp_dir();
    for (const Case& c : cases) {
        const std::string source = dir + "/warn.kvs", image = dir + "/warn.kvi";
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the build reads it.
        std::ofstream(source) << kHeader << c.body << kSum;
        auto built = run_process(kovra + " build " + source + " -o " + image);
        ASSERT_EQ(built.status, 0) << c.what << ": " << built.err;
        auto quiet = run_process(kovra + " run --headless " + image);
        auto told = run_process(kovra + " run --headless --warn " + image);
        EXPECT_EQ(quiet.err, "") << c.what;
        EXPECT_EQ(told.out, quiet.out) << c.what;
        EXPECT_EQ(told.status, quiet.status) << c.what;
        // An empty told is found at position 0, so for the last case the line count alone shows
        // that nothing was said.
        EXPECT_NE(told.err.find(c.told), std::string::npos) << c.what << ": " << told.err;
        int lines = 0;
        for (char ch : told.err)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.count) << c.what << ": " << told.err;
    }
}

}  // namespace
}  // namespace kv
