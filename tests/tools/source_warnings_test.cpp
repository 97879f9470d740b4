// kovra build warns about what the runtime's compiler would leave out or
// ignore, and about likely slips; a strict build refuses them.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.h"
#include "tools/source/builder.h"

using namespace kv;

namespace {

// The head of each program, so that a case is its body lines alone.
const char kHead[] =
    "real n\ntext t\nfunction f\ndefine main\n  body\n    console_on\n";  // body from line 7
// The head declares function f, and a declared function without a define is an error, so the tail
// supplies it. Its single parameter a is what the cases about calls refer to, and its body keeps
// the warning about an empty define away.
const char kTail[] = "define f\n  iparam\n    real a\n  body\n    a = 1\n";

// Expects the build to succeed: without the strict option a warning does not stop an image from
// being made. The warnings are returned in the builder's order and without text formatting.
std::vector<SourceError> warnings_of(const std::string& source) {
    BuildResult r = build_source(source, BuildOptions{});
    EXPECT_TRUE(r.ok()) << format_errors("w.kvs", r.errors);
    return r.warnings;
}

TEST(SourceWarnings, WhatTheCompilerLeavesOutOrIgnoresIsToldAtItsPlace) {
    // Columns count from 1 and include the indentation: in "    console_out 42" the number starts
    // at 4 + 11 + 1 + 1 = 17. For a bad comparison the place is the operator, not the element
    // around it.
    struct Case {
        const char* body;  // lines of main's body, from line 7
        const char* must;  // a part of the one warning, or "" for none
        int line, column;  // where it points
    } cases[] = {
        {"    console_out \"fine\"\n", "", 0, 0},
        {"    console_out 42\n", "the number 42 cannot stand as a text in 'console_out'", 7, 17},
        {"    n = \"five\"\n", "a text assigned to 'n', which holds a number", 7, 9},
        {"    t = 5\n", "the number 5 assigned to 't', which holds a text", 7, 9},
        {"    n = n + 1\n", "", 0, 0},
        {"    1\n", "the number 1 cannot stand as a command there", 7, 5},
        {"    n\n", "'n' cannot stand as a command there", 7, 5},
        {"    sound_play 0.5\n", "the number 0.5 is ignored: 'sound_play' takes named parameters",
         7, 16},
        {"    sound_play volume=0.5\n", "", 0, 0},
        {"    if\n      cond = n > 1\n", "'if' without then or else does nothing", 7, 5},
        {"    if\n      cond = n > 1\n      then\n        n = 0\n", "", 0, 0},
        {"    while\n      cond = n < 3\n", "'while' without while_body does nothing", 7, 5},
        {"    if\n      cond = (t = \"a\")\n      then\n        n = 0\n",
         "'=' compares numbers, not texts: the compiler leaves it out, so at run time the cond "
         "of 'if' is always true (its default); expected equ_text",
         8, 17},
        {"    while\n      cond = (t <> \"a\")\n      while_body\n        n = 0\n",
         "the cond of 'while' is always false (its default)", 8, 17},
        {"    if\n      cond = (n = \"a\")\n      then\n        n = 0\n",
         "the compiler leaves the texts out, so at run time '=' tests the other operand against 0",
         8, 17},
        {"    while\n      cond = n < 3\n      n = 1\n      while_body\n        n = 0\n",
         "'n' is ignored: 'while' takes named parameters (cond, while_body), expected name=value",
         9, 7},
        {"    console_on\n", "a second 'console_on' switches the console off again", 7, 5},
        {"    if\n      cond = n > 1\n      then\n        console_on\n", "", 0, 0},
        {"    f 1\n",
         "the number 1 is ignored: a call of 'f' takes its arguments by name, not by position, "
         "expected NAME=value with its parameters (a)",
         7, 7},
        {"    f a=1 t\n", "'t' is ignored: a call of 'f' takes its arguments by name", 7, 11},
        {"    if\n      cond = (equ_text t \"a\")\n      then\n        n = 0\n", "", 0, 0},
        {"    f n=1\n", "'f' has no parameter 'n' (a), and the call ignores it", 7, 7},
        {"    f a=t\n", "'t' cannot stand as a number for 'a'", 7, 9},
        {"    f a=2\n", "", 0, 0},
        {"    break 3\n", "the number 3 is ignored: 'break' takes no operands", 7, 11},
        {"    console_out (text_add)\n", "'text_add' cannot stand as a text in 'console_out'", 7,
         18},
        {"    console_out (text_add \"[\" t \"]\" \"[\" t \"]\\n\")\n", "", 0, 0},
        {"    !console_out 42\n", "", 0, 0},  // excluded on purpose: nothing to tell
        {"    group \"g\"\n      console_out 7\n", "the number 7 cannot stand as a text", 8, 19},
        // Elements that this runtime does not run yet are no slip of the program.
        {"    cd_play\n", "", 0, 0},
    };
    for (const Case& c : cases) {
        // The tail comes straight after the case's lines and starts at column 1, which ends main's
        // body. Each case must therefore end with a newline.
        const std::string source = std::string(kHead) + c.body + kTail;
        const std::vector<SourceError> w = warnings_of(source);
        if (!*c.must) {
            // The message is put together only when the check fails, that is when there is at
            // least one warning, so w[0] exists.
            EXPECT_TRUE(w.empty()) << c.body << w[0].message;
            continue;
        }
        // When this fails on a list that is not empty there are at least two warnings, so w[1]
        // exists and is the surplus one. A wrong count ends the whole test, because the lines
        // below read w[0].
        ASSERT_EQ(w.size(), 1u) << c.body << (w.empty() ? "" : w[1].message);
        // Compares a part of the message; the other table in this file checks full wording.
        EXPECT_NE(w[0].message.find(c.must), std::string::npos) << c.body << w[0].message;
        EXPECT_EQ(w[0].pos.line, c.line) << c.body;
        EXPECT_EQ(w[0].pos.column, c.column) << c.body;
    }
    // A define without a body.
    const std::vector<SourceError> w = warnings_of(std::string(kHead) + kTail + "define g\n");
    // A count of one also shows that the head and the tail raise nothing by themselves, so a
    // warning in the cases above comes from the case's own lines.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].message.find("define 'g' has no body"), std::string::npos) << w[0].message;
}

// The slips that only the whole program shows, each with its full message.
TEST(SourceWarnings, SlipsOfTheWholeProgramAreToldAtTheirPlace) {
    // These are whole programs because the shared head switches the console on, which would hide
    // the warnings about a console that is never on. The sprite cases also need declarations of
    // their own.
    struct Case {
        const char* source;
        const char* message;  // the one warning in full, or "" for none
        int line, column;
    } cases[] = {
        {"define main\n  body\n    console_out \"hi\"\n",
         "'console_out' writes nothing: the program never switches the console on, expected "
         "console_on before it",
         3, 5},
        {"text t\ndefine main\n  body\n    t = console_in\n    console_err t\n",
         "'console_in' reads nothing: the program never switches the console on, expected "
         "console_on before it",
         4, 9},
        {"define main\n  body\n    console_on\n    console_out \"hi\"\n", "", 0, 0},
        {"define main\n  body\n    console_on\nbody\n  console_on\n",
         "commands outside any define: no function runs this body, expected it indented below a "
         "define",
         4, 1},
        {"sprite hero\n  sprite_x hero_x\ndefine main\n  body\n    hero_x = 3\n",
         "'hero' is a sprite without pictures, so it shows nothing, expected a picture file in its "
         "declaration: sprite hero = \"file.png\"",
         5, 5},
        {"sprite hero\nsprite other = \"" KOVRA_SOURCE_DIR
         "/examples/media/walker.png\" phases=2\n  sprite_vis shown\n"
         "define main\n  body\n    hero = other\n    shown = true\n",
         "", 0, 0},
        {"sprite hero\nsprite other\ndefine main\n  body\n    hero = other\n",
         "'other' is a sprite without pictures, so it shows nothing, expected a picture file in "
         "its declaration: sprite other = \"file.png\"",
         5, 12},
        {"logic b\ntext t\ndefine main\n  body\n    b = (t = \"x\")\n",
         "'=' compares numbers, not texts: the compiler leaves it out, so at run time the "
         "assignment to 'b' does nothing; expected equ_text (or text_greater) for texts",
         5, 12},
    };
    for (const Case& c : cases) {
        const std::vector<SourceError> w = warnings_of(c.source);
        if (!*c.message) {
            EXPECT_TRUE(w.empty()) << c.source << w[0].message;
            continue;
        }
        ASSERT_EQ(w.size(), 1u) << c.source << (w.empty() ? "" : w[1].message);
        // The full text has to match, including the advice after "expected", so a change of
        // wording in the builder needs the same change here.
        EXPECT_EQ(w[0].message, c.message) << c.source;
        EXPECT_EQ(w[0].pos.line, c.line) << c.source;
        EXPECT_EQ(w[0].pos.column, c.column) << c.source;
    }
}

TEST(SourceWarnings, AWarningShowsTheLineAndACaretAndStrictBuildsRefuseThem) {
    const std::string source = "define main\n  body\n    console_on\n    console_out 42\n";
    BuildResult r = build_source(source, BuildOptions{});
    ASSERT_TRUE(r.ok());
    // The source line is printed with a margin of 4 spaces and the caret line gets the same
    // margin. Column 17 therefore puts the caret after 4 + 16 = 20 spaces.
    EXPECT_EQ(format_warnings("w.kvs", source, r.warnings),
              "w.kvs:4:17: warning: the number 42 cannot stand as a text in 'console_out', and "
              "the compiler leaves 'console_out' out with it\n"
              "        console_out 42\n"
              "                    ^\n");
    BuildOptions strict;
    strict.strict = true;
    r = build_source(source, strict);
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].pos.line, 4);
    EXPECT_TRUE(r.warnings.empty());
}

// Every example and test program builds without warnings, except those that a
// program announces on a line "# warning at LINE:COLUMN" (it tests what the
// runtime does with such an item).
TEST(SourceWarnings, TheExamplesAndTestProgramsBuildWithoutUnannouncedWarnings) {
    std::vector<std::string> files;
    for (const char* dir : {KOVRA_SOURCE_DIR "/examples", KOVRA_SOURCE_DIR "/tests/programs"})
        if (DIR* d = opendir(dir)) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() > 4 && name.substr(name.size() - 4) == ".kvs")
                    files.push_back(std::string(dir) + "/" + name);
            }
            closedir(d);
        }
    // Fails when a folder could not be opened or was moved; the loop would otherwise have little
    // or nothing to check.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string text = test::read_file(path);
        // Sets of line and column pairs make the order irrelevant. Two warnings at one place count
        // as one and need a single announcement.
        std::set<std::pair<int, int>> announced, given;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            int l = 0, c = 0;
            // The result is 2 only when both numbers were read, so a comment that merely begins in
            // the same way is passed over. The # has to be the first character of the line, and
            // text after the column is ignored.
            if (std::sscanf(line.c_str(), "# warning at %d:%d", &l, &c) == 2)
                announced.insert({l, c});
        }
        BuildOptions options;
        // Media names are resolved from the program's own folder; a picture that is not found
        // would be an error and stop the test below.
        options.base_dir = path.substr(0, path.rfind('/'));
        BuildResult r = build_source(text, options);
        ASSERT_TRUE(r.ok()) << format_errors(path, r.errors);
        for (const SourceError& w : r.warnings)
            given.insert({w.pos.line, w.pos.column});
        // Works in both directions: a warning that was not announced fails, and so does an
        // announcement whose warning no longer appears. Adding or removing lines in a program
        // therefore means updating its announced places.
        EXPECT_EQ(given, announced) << format_warnings(path, text, r.warnings);
    }
}

}  // namespace
