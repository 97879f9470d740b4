// Music in the captured sound output of a headless run: the synthesiser
// renders it into the file where it plays, the same bytes in every run,
// mixed with the sounds; without a soundfont the music plays unheard (one
// line says why) and the program sees the same player; a run through the
// system's audio without one fails the open instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/midi_synth.h"
#include "support/run_process.h"

namespace kv {
namespace {

const std::string kovra = KOVRA_EXE;

bool have_soundfont() {
    struct stat st;
    return stat(general_midi_soundfont().c_str(), &st) == 0;
}

#define SKIP_WITHOUT_SOUNDFONT()                                                        \
    if (!have_soundfont())                                                              \
    GTEST_SKIP() << "no General MIDI soundfont at " << general_midi_soundfont()         \
                 << " (setup.sh installs fluid-soundfont-gm)"

// The loudest sample of each tenth of a second of a captured file.
std::vector<int> loudness(const std::string& wav) {
    std::vector<int> out;
    const size_t tenth = 2205 * 4;
    for (size_t at = 44; at + tenth <= wav.size(); at += tenth) {
        int most = 0;
        for (size_t i = at; i < at + tenth; i += 2) {
            const int16_t s = static_cast<int16_t>(uint8_t(wav[i]) | uint8_t(wav[i + 1]) << 8);
            most = std::max(most, std::abs(int{s}));
        }
        out.push_back(most);
    }
    return out;
}

// Half a second of silence, the example tune in a loop for three seconds,
// and what the player says.
std::string write_program(const std::string& dir) {
    const std::string source = dir + "/capture.kvs";
    std::ofstream(source) << "languages en\n"
                             "music tune = \"" KOVRA_SOURCE_DIR "/examples/media/tune.mid\"\n"
                             "function main \"Capture\"\n"
                             "define main\n"
                             "  oparam\n"
                             "  body\n"
                             "    console_on\n"
                             "    wait 0.5\n"
                             "    music_loop tune\n"
                             "    wait 3\n"
                             "    console_out (text_format music_position)\n"
                             "    console_out \"\\n\"\n"
                             "    music_stop\n"
                             "    wait 1\n";
    return source;
}

TEST(MusicCapture, TheMusicIsInTheFileWhereItPlaysTheSameEveryRun) {
    SKIP_WITHOUT_SOUNDFONT();
    const std::string dir = test::temp_dir();
    const std::string source = write_program(dir);
    auto first = test::run_process(kovra + " run --headless --audio-out " + dir + "/a.wav " + source);
    auto second = test::run_process(kovra + " run --headless --audio-out " + dir + "/b.wav " + source);
    auto silent = test::run_process(kovra + " run --headless " + source);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // The player's position is the same whether the music is rendered or not.
    EXPECT_EQ(first.out, silent.out);
    const std::string a = test::read_file(dir + "/a.wav"), b = test::read_file(dir + "/b.wav");
    EXPECT_EQ(a, b);
    const std::vector<int> tenths = loudness(a);
    ASSERT_GE(tenths.size(), 44u);
    // Silence until the music starts at 0.495 s, sound while it loops, and
    // silence again from the stop at 3.5 s (after the tail of the last buffer).
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(tenths[t], 0) << t;
    for (int t = 5; t < 34; ++t)
        EXPECT_GT(tenths[t], 100) << t;
    for (size_t t = 36; t < tenths.size(); ++t)
        EXPECT_EQ(tenths[t], 0) << t;
}

TEST(MusicCapture, WithoutASoundfontTheMusicPlaysUnheardOrNotAtAll) {
    const std::string dir = test::temp_dir();
    const std::string source = write_program(dir);
    const std::string none = "KOVRA_SOUNDFONT=" + dir + "/none.sf2 ";
    auto captured = test::run_process(none + kovra + " run --headless --audio-out " + dir +
                                      "/a.wav " + source);
    auto silent = test::run_process(kovra + " run --headless " + source);
    ASSERT_EQ(captured.status, 0) << captured.err;
    EXPECT_EQ(captured.out, silent.out);
    EXPECT_EQ(captured.err, "kovra: music is not heard: no General MIDI soundfont at " + dir +
                                "/none.sf2 (install fluid-soundfont-gm, or set KOVRA_SOUNDFONT "
                                "to a .sf2 file)\n");
    for (int most : loudness(test::read_file(dir + "/a.wav")))
        ASSERT_EQ(most, 0);
    // Through the system's audio (a run in real time) a music without a
    // synthesiser does not open: the position stays 0.
    auto real = test::run_process(none + kovra + " run --headless --realtime " + source);
    EXPECT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(real.out, "0\n");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The example of music under sounds, captured: the beeps and the music in
// the first six seconds, the music alone after them, the same every run.
TEST(MusicCapture, TheExampleHoldsTheTuneUnderItsSounds) {
    SKIP_WITHOUT_SOUNDFONT();
    const std::string dir = test::temp_dir();
    const std::string example = KOVRA_SOURCE_DIR "/examples/music.kvs";
    auto first = test::run_process(kovra + " run --headless --audio-out " + dir + "/a.wav " + example);
    auto second = test::run_process(kovra + " run --headless --audio-out " + dir + "/b.wav " + example);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string a = test::read_file(dir + "/a.wav");
    EXPECT_EQ(a, test::read_file(dir + "/b.wav"));
    const std::vector<int> tenths = loudness(a);
    ASSERT_GE(tenths.size(), 105u);
    // From 7 s to 10.9 s only the music plays (the pause ends at 7 s).
    for (int t = 71; t < 105; ++t)
        EXPECT_GT(tenths[t], 100) << t;
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// Every music element compiles and runs: --warn leaves none of them out.
TEST(MusicElements, NoneIsLeftOut) {
    const std::string dir = test::temp_dir();
    auto run = test::run_process("cd " + dir + " && " + kovra + " run --headless --warn " +
                                 KOVRA_SOURCE_DIR "/tests/programs/music_player.kvs");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("left out"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("'music_"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("'file_music'"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, test::read_file(KOVRA_SOURCE_DIR "/tests/programs/music_player.out"));
}

}  // namespace
}  // namespace kv
