// The number table's room for frames is reserved once, for the deepest
// chain of frames the call-depth budget allows, when that fits a bound; a
// program whose frames are too large for it keeps growing the table as it
// goes, and running out of memory still ends it with exit code 253.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "process/memory_routing.h"
#include "support/run_process.h"

namespace {

using kv::test::shell_quote;

// `big` holds a local list of a million numbers (8 MB a frame) and calls
// itself until `depth` reaches `limit`; `twice` is a call whose frame holds
// numbers only, run after them.
std::string big_frames(int limit) {
    return "languages en\n"
           "real depth = 0\n"
           "function main \"Big frames\"\nfunction big\nfunction twice\n"
           "define main\n  iparam\n    command_line arguments\n  oparam\n"
           "    return_code result\n  body\n    console_on\n    big\n"
           "    console_out (text_format depth)\n    console_out \" \"\n"
           "    console_out (text_format (twice x=21))\n"
           "define big\n  list\n    list_size = 1000000\n    real cell = 0\n  body\n"
           "    depth = depth + 1\n    cell = depth\n    if\n      if_cond\n"
           "        depth < " +
           std::to_string(limit) +
           "\n      then\n        big\n"
           "define twice\n  iparam\n    real x\n  oparam\n    real r\n  body\n    r = x + x\n";
}

// Builds the source and runs it headless under an address-space limit of 1 GB.
kv::test::ProcessResult run_limited(const std::string& source) {
    const std::string dir = kv::test::temp_dir();
    std::ofstream(dir + "/big.kvs") << source;
    const std::string kovra = shell_quote(KOVRA_EXE);
    const std::string image = shell_quote(dir + "/big.kvi");
    const auto built =
        kv::test::run_process(kovra + " build " + shell_quote(dir + "/big.kvs") + " -o " + image);
    EXPECT_EQ(built.status, 0) << built.err;
    return kv::test::run_process("ulimit -v 1048576 && " + kovra + " run --headless " + image);
}

TEST(NumberFrames, FramesTooLargeToReserveForTheWholeDepthRunWithin1GB) {
#if KOVRA_MEMORY_TO_C_LIBRARY
    GTEST_SKIP() << "the sanitizer reserves far more than 1 GB for its shadow memory";
#else
    // Reserved for 201 levels, these frames would need 1.6 GB.
    const auto r = run_limited(big_frames(3));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 42");
    EXPECT_EQ(r.err, "");
#endif
}

TEST(NumberFrames, FramesBeyondMemoryEndTheProgramWithItsExitCode) {
#if KOVRA_MEMORY_TO_C_LIBRARY
    GTEST_SKIP() << "the sanitizer reserves far more than 1 GB for its shadow memory";
#else
    const auto r = run_limited(big_frames(1000));
    EXPECT_EQ(r.status, 253);
    EXPECT_NE(r.err.find("insufficient memory"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
#endif
}

}  // namespace
