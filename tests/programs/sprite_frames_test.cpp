// Replays of sprite programs frame by frame: tests/programs/NAME.kvs runs
// headless with a screenshot every N ticks, and each picture in
// tests/programs/NAME/ (TICK.png, worked out by sprite_screens.py) must equal
// the screenshot of that tick pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/png_file.h"
#include "support/run_process.h"

namespace fs = std::filesystem;
using kv::test::read_file;
using kv::test::shell_quote;

namespace {

const fs::path kPrograms = fs::path(KOVRA_SOURCE_DIR) / "tests" / "programs";

struct Replay {
    const char* name;
    int every;  // ticks between screenshots
};
// GoogleTest finds this overload through the type's namespace and prints the replay's name in its
// messages; without it the parameter would show as raw bytes.
void PrintTo(const Replay& r, std::ostream* out) {
    *out << r.name;
}

// "" when the two pictures have the same pixels, else where they differ.
std::string difference(const fs::path& expected, const fs::path& actual) {
    const kv::Result<kv::IndexedImage> want = kv::import_png(read_file(expected.string()));
    const kv::Result<kv::IndexedImage> got = kv::import_png(read_file(actual.string()));
    // A picture that can't be read also gives a non-empty text, so the caller's comparison with ""
    // fails with the reason.
    if (!want) return expected.string() + ": " + want.error();
    if (!got) return actual.string() + ": " + got.error();
    // The loop below indexes both pixel arrays with one counter, so the sizes must agree first.
    if (want->width != got->width || want->height != got->height)
        return actual.string() + " has another size";
    // Palette indices are compared, not colours. The row is flipped for the message, which counts
    // y from the top: in a picture 100 wide and 50 high, i = 205 is reported as 5,47.
    for (size_t i = 0; i < want->pixels.size(); ++i)
        if (want->pixels[i] != got->pixels[i])
            return actual.filename().string() + ": pixel " + std::to_string(i % want->width) +
                   "," + std::to_string(want->height - 1 - i / want->width) + " is index " +
                   std::to_string(got->pixels[i]) + ", expected " +
                   std::to_string(want->pixels[i]);
    return "";
}

class SpriteFrames : public ::testing::TestWithParam<Replay> {};

TEST_P(SpriteFrames, EveryFrameIsTheExpectedPicture) {
    const Replay replay = GetParam();
    const std::string dir = kv::test::temp_dir();
    const std::string kovra = KOVRA_EXE;
    const std::string image = dir + "/program.kvi";
    const auto built = kv::test::run_process(
        kovra + " build " + shell_quote((kPrograms / (std::string(replay.name) + ".kvs")).string()) +
        " -o " + shell_quote(image));
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string frames = dir + "/frames";
    fs::create_directory(frames);
    const auto ran = kv::test::run_process(kovra + " run --headless --screenshots " +
                                           shell_quote(frames) + " --every " +
                                           std::to_string(replay.every) + " " + shell_quote(image));
    ASSERT_EQ(ran.status, 0) << ran.err;

    std::vector<fs::path> expected;
    for (const auto& entry : fs::directory_iterator(kPrograms / replay.name))
        if (entry.path().extension() == ".png") expected.push_back(entry.path());
    // Directory order is unspecified; sorting makes failures come in a repeatable order. It is by
    // text, so 10.png comes before 2.png.
    std::sort(expected.begin(), expected.end());
    // With no pictures the loop below would check nothing and the test would pass.
    ASSERT_FALSE(expected.empty());
    // The expected pictures drive the check: a screenshot without a counterpart is ignored, while
    // a missing screenshot ends the test. A differing one doesn't, so later frames are still
    // compared.
    for (const fs::path& want : expected) {
        const fs::path got = fs::path(frames) / want.filename();
        ASSERT_TRUE(fs::exists(got)) << "no screenshot " << want.filename();
        EXPECT_EQ(difference(want, got), "");
    }
}

// The replay's name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Programs, SpriteFrames, ::testing::Values(Replay{"sprite_walk", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
