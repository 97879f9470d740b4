// `kovra run --mixer FILE` and KOVRA_MIXER: simulated mixers described by a
// JSON file, and a file that cannot be used refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

// Runs the kovra executable as a child process and compares its exit status, output and error text
// with fixed strings. The helper writes each JSON text to a temporary file, whose quoted path then
// reaches the child by option or by environment variable. The same script serves every run, so
// differences in output come from the mixer description alone.
const std::string kovra = KOVRA_EXE;
const std::string program = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/mixer_walk.kvs";
using kv::test::run_process;
using kv::test::shell_quote;

std::string mixer_file(const std::string& name, const std::string& text) {
    const std::string path = kv::test::temp_dir() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a child process opens it.
    std::ofstream(path) << text;
    return path;
}

// Card B has no destinations and Recording has no sources, so the run expecting status 0 also
// covers fields left out.
const char kMixer[] = R"({"devices": [
  {"name": "Card A", "destinations": [
    {"name": "Speakers", "type": 4, "channels": 2, "controls": [
       {"name": "Volume", "type": 1342373889, "min": 0, "max": 65535, "steps": 64},
       {"name": "Mute", "type": 536936450, "max": 1, "uniform": true}],
     "sources": [{"name": "Wave", "type": 4104}]},
    {"name": "Recording", "type": 7, "controls": [
       {"name": "Input", "type": 1879113729, "max": 1, "uniform": true,
        "items": ["Microphone", "CD"], "values": [1, 0]}]}]},
  {"name": "Card B"}]})";

// Compared byte for byte, so line endings count: names end in \r\n, numbers in \n alone.
const char kWalked[] =
    "Card A\r\nCard B\r\nSpeakers\r\nRecording\r\nWave\r\nVolume\r\nMute\r\n"
    "4\n1342373889\n2\n0.5\n1\n0\nMicrophone\r\nCD\r\n1\n0\nSpeakers\r\nRecording\r\n";

TEST(MixerOption, TheCursorWalksTheSimulatedMixer) {
    const std::string file = mixer_file("mixer.json", kMixer);
    auto r = run_process(kovra + " run --headless --mixer " + shell_quote(file) + " " + program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kWalked) << r.err;
    auto by_variable = run_process("KOVRA_MIXER=" + shell_quote(file) + " " + kovra +
                                   " run --headless " + program);
    EXPECT_EQ(by_variable.out, kWalked) << by_variable.err;
}

TEST(MixerOption, HeadlessWithoutAFileThereIsNoMixer) {
    // env -u drops a KOVRA_MIXER inherited from the caller, which could otherwise supply a mixer.
    auto r = run_process("env -u KOVRA_MIXER " + kovra + " run --headless " + program);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "-1\n-1\n0\n0\n0\n0\n0\n0\n") << r.err;
}

TEST(MixerOption, AFileThatCannotBeUsedIsOneLine) {
    // Well-formed JSON of the wrong shape: 5 stands where a list belongs, and the message counts
    // devices from 1.
    const std::string bad = mixer_file("bad.json", R"({"devices": [{"name": "A", "destinations": 5}]})");
    auto r = run_process(kovra + " run --headless --mixer " + shell_quote(bad) + " " + program);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kovra: " + bad + ": device 1: \"destinations\" must be a list [...]\n");
    // The stray } is the 14th character, hence column 14 below.
    const std::string broken = mixer_file("broken.json", "{\"devices\": [}");
    auto b = run_process(kovra + " run --headless --mixer " + shell_quote(broken) + " " + program);
    EXPECT_EQ(b.status, 2);
    // rfind with position 0 tests only the start, leaving the rest of the parser's wording free.
    EXPECT_EQ(b.err.rfind("kovra: " + broken + ": not JSON: parse error at line 1, column 14", 0), 0u)
        << b.err;
    EXPECT_EQ(std::count(b.err.begin(), b.err.end(), '\n'), 1) << b.err;
}

}  // namespace
