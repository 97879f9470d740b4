// Program tests: every tests/programs/NAME.kvs is built with `kovra build`
// and run with `kovra run --headless`, and what it did is compared with the
// files beside it:
//
//   NAME.out    the expected standard output, byte for byte (required)
//   NAME.exit   the expected exit status, a number (default 0)
//   NAME.args   arguments for the program, one per line (optional)
//   NAME.in     the program's standard input (optional; default: empty)
//   NAME.env    environment settings for the run, one NAME=VALUE per line
//   NAME.run    options for `kovra run`, one per line (for example --max-ticks)
//   NAME.events scripted events for the run (`--events`)
//   NAME.err    the expected standard error, byte for byte (optional; when
//               absent stderr is not compared)
//   NAME.png    the expected screenshot of the graphic area at the end: the
//               run writes one (`--screenshot`) and its pixels must equal these
//               (tests/programs/expected_screens.py works them out)
//
// Each program runs in a fresh, empty directory of its own (its current
// directory), so files it writes under relative names stay there.
// NAME is made of letters, digits and underscores.
// A test that fails shows the program's output and stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/png_file.h"
#include "support/run_process.h"

namespace fs = std::filesystem;
using kv::test::read_file;
using kv::test::shell_quote;

namespace {

const fs::path kPrograms = fs::path(KOVRA_SOURCE_DIR) / "tests" / "programs";

std::vector<std::string> program_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kPrograms))
        if (entry.path().extension() == ".kvs") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(path.string()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The first pixel (x, y from the top-left) where two pictures differ, or "".
std::string screenshot_difference(const std::string& expected, const std::string& actual) {
    const kv::Result<kv::IndexedImage> want = kv::import_png(read_file(expected));
    const kv::Result<kv::IndexedImage> got = kv::import_png(read_file(actual));
    if (!want) return expected + ": " + want.error();
    if (!got) return "the screenshot " + actual + ": " + got.error();
    if (want->width != got->width || want->height != got->height)
        return "the screenshot is " + std::to_string(got->width) + " x " +
               std::to_string(got->height) + ", expected " + std::to_string(want->width) + " x " +
               std::to_string(want->height);
    for (size_t i = 0; i < want->pixels.size(); ++i)
        if (want->pixels[i] != got->pixels[i])
            return "pixel " + std::to_string(i % want->width) + "," +
                   std::to_string(want->height - 1 - i / want->width) + " is index " +
                   std::to_string(got->pixels[i]) + ", expected " +
                   std::to_string(want->pixels[i]) + " (see " + actual + ")";
    return "";
}

class ProgramTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramTest, RunsAsExpected) {
    const std::string name = GetParam();
    const fs::path source = kPrograms / (name + ".kvs");
    ASSERT_TRUE(fs::exists(kPrograms / (name + ".out"))) << name << ".out is missing";
    static const std::string dir = kv::test::temp_dir();
    const std::string image = dir + "/" + name + ".kvi";
    const std::string kovra = KOVRA_EXE;

    auto built = kv::test::run_process(kovra + " build " + shell_quote(source.string()) + " -o " +
                                       shell_quote(image));
    ASSERT_EQ(built.status, 0) << built.err;

    std::string command = "cd " + shell_quote(kv::test::temp_dir()) + " && env";
    for (const std::string& setting : lines_of(kPrograms / (name + ".env")))
        command += " " + shell_quote(setting);
    command += " " + kovra + " run --headless";
    for (const std::string& option : lines_of(kPrograms / (name + ".run")))
        command += " " + shell_quote(option);
    const fs::path events = kPrograms / (name + ".events");
    if (fs::exists(events)) command += " --events " + shell_quote(events.string());
    const fs::path expected_screen = kPrograms / (name + ".png");
    const std::string screenshot = dir + "/" + name + ".png";
    if (fs::exists(expected_screen)) {
        fs::remove(screenshot);
        command += " --screenshot " + shell_quote(screenshot);
    }
    command += " " + shell_quote(image);
    for (const std::string& arg : lines_of(kPrograms / (name + ".args")))
        command += " " + shell_quote(arg);
    const fs::path input = kPrograms / (name + ".in");
    auto ran = kv::test::run_process(command, fs::exists(input) ? input.string() : "/dev/null");

    int expected_exit = 0;
    if (fs::exists(kPrograms / (name + ".exit")))
        expected_exit = std::stoi(read_file((kPrograms / (name + ".exit")).string()));
    EXPECT_EQ(ran.out, read_file((kPrograms / (name + ".out")).string())) << "stderr: " << ran.err;
    EXPECT_EQ(ran.status, expected_exit) << "stderr: " << ran.err;
    if (fs::exists(kPrograms / (name + ".err"))) {
        EXPECT_EQ(ran.err, read_file((kPrograms / (name + ".err")).string()));
    }
    if (fs::exists(expected_screen)) {
        EXPECT_EQ(screenshot_difference(expected_screen.string(), screenshot), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest, ::testing::ValuesIn(program_names()),
                         [](const auto& info) { return info.param; });

}  // namespace
