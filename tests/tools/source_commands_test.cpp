// kovra build and kovra dump, run as a user runs them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/run_process.h"

using namespace kv;
using test::read_file;
using test::run_process;
using test::shell_quote;

namespace {

// These tests start the kovra executable in a fresh folder and judge it by its exit status, its
// two output streams and the files it leaves. Images go from build to dump, pack and run, so the
// later steps of a test depend on files from the earlier ones. A status of 1 stands for input that
// was refused and 2 for a wrong command line; a program's own status is passed through by run.
const std::string kovra = KOVRA_EXE;

// True for folders as well as files; a stat that fails for whatever reason counts as absent.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(SourceCommands, BuildDumpAndBuildAgainGiveTheSameImage) {
    const std::string dir = test::temp_dir();
    const std::string example = KOVRA_SOURCE_DIR "/examples/walker.kvs";
    auto r = run_process(kovra + " build " + shell_quote(example) + " -o " + dir + "/walker.kvi");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Media constants need a folder for their files.
    r = run_process(kovra + " dump " + dir + "/walker.kvi");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("expected -o DIR"), std::string::npos) << r.err;
    // out/src does not exist yet, so dump has to make both folders itself.
    r = run_process(kovra + " dump " + dir + "/walker.kvi -o " + dir + "/out/src");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* file : {"walker.kvs", "grass.png", "walker.png", "beep.wav", "tune.mid"})
        EXPECT_TRUE(exists(dir + "/out/src/" + file)) << file;
    // The second image gets a name of its own, so that the first is still there to compare with.
    r = run_process(kovra + " build " + dir + "/out/src/walker.kvs -o " + dir + "/again.kvi");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir + "/again.kvi"), read_file(dir + "/walker.kvi"));
    // The built image runs: headless, its waits take virtual time.
    r = run_process(kovra + " run " + dir + "/walker.kvi");
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(SourceCommands, DumpWithoutMediaWritesTheSourceToStdout) {
    const std::string dir = test::temp_dir();
    auto r = run_process(kovra + " build " KOVRA_SOURCE_DIR "/examples/hello.kvs -o " + dir +
                         "/hello.kvi");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run_process(kovra + " dump " + dir + "/hello.kvi");
    ASSERT_EQ(r.status, 0) << r.err;
    // The untagged text comes first and the tagged variants follow on the same line, here cs and
    // then de.
    EXPECT_NE(r.out.find("text hello = \"Hello, world\" cs:\"Ahoj, světe\" de:\"Hallo, Welt\""),
              std::string::npos)
        << r.out;
    // A packed executable carries its image: dump finds it there too.
    auto pack = run_process(kovra + " pack " + dir + "/hello.kvi -o " + dir + "/hello");
    ASSERT_EQ(pack.status, 0) << pack.err;
    // The results of pack and of this dump have variables of their own because r still holds the
    // plain image's dump, which is compared below.
    auto packed = run_process(kovra + " dump " + dir + "/hello");
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, r.out);
}

TEST(SourceCommands, ErrorsGoToStderrOneLineEachAndNoImageIsWritten) {
    const std::string dir = test::temp_dir();
    // Two separate mistakes, so the build must go on after the first. Places are line:column
    // counted from 1: the second x is at 2:6 and y, after four spaces, at 5:5.
    std::ofstream(dir + "/bad.kvs") << "real x = 1\nreal x\ndefine main\n  body\n    y = 2\n";
    auto r = run_process(kovra + " build " + dir + "/bad.kvs -o " + dir + "/bad.kvi");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              dir +
                  "/bad.kvs:2:6: the name 'x' declared twice, expected one declaration per name\n" +
                  dir +
                  "/bad.kvs:5:5: the unknown name 'y', expected a declared name or an element of "
                  "the language\n");
    EXPECT_FALSE(exists(dir + "/bad.kvi"));
    // A source is no image, so dump refuses it with status 1, as a failure of the input and not of
    // the command line.
    r = run_process(kovra + " dump " + dir + "/bad.kvs");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.kvs: "), std::string::npos) << r.err;
    for (const char* usage :
         {" build", " build a.kvs b.kvs", " dump", " dump a b", " build --what"}) {
        r = run_process(kovra + usage);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << usage << r.err;
    }
}

TEST(SourceCommands, BuildWithoutOutputWritesTheImageBesideAndRunBuildsASource) {
    const std::string dir = test::temp_dir();
    // The program returns 7 so that its status cannot be mistaken for the 0, 1 or 2 that kovra
    // gives elsewhere in these tests.
    std::ofstream(dir + "/greet.kvs")
        << "function main\ndefine main\n  iparam\n    command_line "
           "args\n  oparam\n    return_code rc\n  body\n"
           "    console_on\n    console_out (text_add \"[\" args \"]\\n\")\n"
           "    rc = 7\n";
    auto r = run_process(kovra + " build " + dir + "/greet.kvs");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(exists(dir + "/greet.kvi"));
    // The built image and the source run alike; the command line starts with
    // the name the program was started by.
    r = run_process(kovra + " run " + dir + "/greet.kvi one two");
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_EQ(r.out, "[" + dir + "/greet.kvi one two]\n");
    r = run_process(kovra + " run " + dir + "/greet.kvs one two");
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_EQ(r.out, "[" + dir + "/greet.kvs one two]\n");
    // Warnings go to stderr and the image is written; --strict refuses it.
    std::ofstream(dir + "/warn.kvs") << "define m\n  body\n    break 3\n";
    r = run_process(kovra + " build " + dir + "/warn.kvs");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warn.kvs:3:11: warning: the number 3 is ignored"), std::string::npos)
        << r.err;
    EXPECT_TRUE(exists(dir + "/warn.kvi"));
    // The output is named strict.kvi because warn.kvi already exists from the build above and
    // would hide whether --strict wrote an image.
    r = run_process(kovra + " build --strict " + dir + "/warn.kvs -o " + dir + "/strict.kvi");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(exists(dir + "/strict.kvi"));
    // A source with errors lists them and runs nothing.
    std::ofstream(dir + "/bad.kvs") << "define m\n  body\n    nosuch\n";
    r = run_process(kovra + " run " + dir + "/bad.kvs");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.kvs:3:5: the unknown name 'nosuch'"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace
