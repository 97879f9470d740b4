// `kovra run --cd DISC` and KOVRA_CD: a simulated drive holding the disc,
// and a disc file that cannot be used refused in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;
const std::string program = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/cd_drive.kvs";
using kv::test::run_process;
using kv::test::shell_quote;

std::string disc_file(const std::string& name, const std::string& text) {
    const std::string path = kv::test::temp_dir() + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// Twelve tracks of 60 s, 61 s, ... 71 s.
std::string twelve_tracks() {
    std::string text = "# twelve tracks\n";
    for (int i = 0; i < 12; ++i) text += std::to_string(60 + i) + "\n";
    return text;
}

// 15 of 12 tracks plays track 3 (62 s); the door opened gives the defaults,
// closed the disc again, at its start.
const char kPlayed[] = "12\n786\n3\n62\n1\n1\n1\n1\n0\n0\n";

TEST(CdOption, TheDiscIsInTheSimulatedDrive) {
    const std::string disc = disc_file("twelve.cd", twelve_tracks());
    auto r = run_process(kovra + " run --headless --cd " + shell_quote(disc) + " " + program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kPlayed) << r.err;
    auto by_variable = run_process("KOVRA_CD=" + shell_quote(disc) + " " + kovra +
                                   " run --headless " + program);
    EXPECT_EQ(by_variable.out, kPlayed) << by_variable.err;
}

TEST(CdOption, WithoutADiscThereIsNoDrive) {
    auto r = run_process("env -u KOVRA_CD " + kovra + " run --headless " + program);
    EXPECT_EQ(r.status, 0) << r.err;
    // The defaults: one track of an hour, nothing plays, no disc.
    EXPECT_EQ(r.out, "1\n3600\n1\n3600\n0\n0\n1\n1\n1\n0\n");
}

TEST(CdOption, ADiscThatCannotBeUsedIsOneLine) {
    const std::string bad = disc_file("bad.cd", "120\nabout four minutes\n");
    auto r = run_process(kovra + " run --headless --cd " + shell_quote(bad) + " " + program);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kovra: " + bad +
                         ": line 2: a track's length in seconds was expected (such as 245.5)\n");
    auto missing = run_process("KOVRA_CD=/nonexistent/disc " + kovra + " run --headless " + program);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("kovra: /nonexistent/disc: ", 0), 0u) << missing.err;
}

}  // namespace
