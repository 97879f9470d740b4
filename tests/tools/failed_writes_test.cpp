// A write that cannot be done fails and the program goes on: a closed
// standard output drops console output (no SIGPIPE), and a file beyond the
// file-size limit raises the file error flag (no SIGXFSZ). Nothing written to
// files before is lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;
using kv::test::read_file;
using kv::test::run_process;

std::string build(const std::string& dir, const std::string& name, const std::string& source) {
    std::ofstream(dir + "/" + name + ".kvs") << source;
    auto built =
        run_process(kovra + " build " + dir + "/" + name + ".kvs -o " + dir + "/" + name + ".kvi");
    EXPECT_EQ(built.status, 0) << built.err;
    return dir + "/" + name + ".kvi";
}

// The bytes of `file` are the numbers 0, 1, 2 ... as 32-bit words.
int64_t counted_words(const std::string& bytes) {
    if (bytes.size() % 4) return -1;
    for (size_t i = 0; i < bytes.size() / 4; ++i) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + 4 * i, 4);
        if (v != i) return -1;
    }
    return static_cast<int64_t>(bytes.size() / 4);
}

// (The pipelines are grouped: the input and output that run_process gives
// belong to the group, and head reads the pipe.)

// The pipe's reader leaves after 20 bytes; the writer runs on, telling every
// thousandth number, until its time is up, and ends with its return code.
TEST(FailedWrites, AClosedOutputDropsConsoleOutputAndKeepsTheFiles) {
    const std::string dir = kv::test::temp_dir();
    const std::string repro = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/closed_output.kvs";
    auto built = run_process(kovra + " build " + repro + " -o " + dir + "/w.kvi");
    ASSERT_EQ(built.status, 0) << built.err;
    auto r = run_process(
        "cd " + dir + " && { (" + kovra +
        " run --headless --max-ticks 3 w.kvi out.dat; echo $? > status) | head -c 20; }");
    EXPECT_EQ(r.out, "0\n1000\n2000\n3000\n400") << r.err;
    EXPECT_EQ(read_file(dir + "/status"), "0\n");
    // Three ticks of work: far more numbers than the 20 bytes of output showed.
    EXPECT_GT(counted_words(read_file(dir + "/out.dat")), 100000);
}

// The same program with a known end: every number and the last line are in
// the file although every console line after the first few failed.
TEST(FailedWrites, EveryByteReachesTheFileWhenTheOutputIsClosed) {
    const std::string dir = kv::test::temp_dir();
    const std::string image = build(dir, "counted",
                                    "languages en\nfunction main \"Counted\"\ndefine main\n"
                                    "  oparam\n  real i\n  body\n    console_on\n"
                                    "    file_write \"out.dat\"\n"
                                    "    repeat\n      repeat_num\n        30000\n"
                                    "      while_body\n        file_dwordu i\n"
                                    "        console_out (text_add (text_format i) \"\\n\")\n"
                                    "        i = i + 1\n"
                                    "    file_write \"end.txt\"\n    file_textcr \"done\"\n");
    auto r = run_process("cd " + dir + " && { (" + kovra + " run --headless " + image +
                         "; echo $? > status) | head -c 2; }");
    EXPECT_EQ(r.out, "0\n");
    EXPECT_EQ(read_file(dir + "/status"), "0\n");
    EXPECT_EQ(counted_words(read_file(dir + "/out.dat")), 30000);
    EXPECT_EQ(read_file(dir + "/end.txt"), "done\r\n");
}

// A file-size limit of 4 KiB: the write file stops at the limit and the
// error flag is set; the run ends normally and tells the flag.
TEST(FailedWrites, AFileSizeLimitSetsTheErrorFlag) {
    const std::string dir = kv::test::temp_dir();
    const std::string image = build(dir, "limited",
                                    "languages en\nfunction main \"Limited\"\ndefine main\n"
                                    "  oparam\n  real i\n  body\n    console_on\n"
                                    "    file_write \"big.dat\"\n"
                                    "    repeat\n      repeat_num\n        3000\n"
                                    "      while_body\n        file_dwordu i\n        i = i + 1\n"
                                    "    file_write \"\"\n"
                                    "    if\n      cond = file_error\n      then\n"
                                    "        console_out \"error\\n\"\n"
                                    "    console_out \"end\\n\"\n");
    auto r = run_process("cd " + dir + " && bash -c 'ulimit -f 4 && exec " + kovra +
                         " run --headless " + image + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "error\nend\n");
    EXPECT_EQ(counted_words(read_file(dir + "/big.dat")), 1024);
}

}  // namespace
