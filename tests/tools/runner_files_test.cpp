// The runner's own files: a FIFO in their place is refused at once (a plain
// open would wait for its other end forever), and the captured sound output
// stays readable and bounded when its writes fail, at its limit, and when the
// run is killed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;
using kv::test::read_file;
using kv::test::run_process;

std::string write_source(const std::string& dir, const std::string& name,
                         const std::string& body) {
    const std::string path = dir + "/" + name + ".kvs";
    std::ofstream(path) << "languages en\nmap field = 4 3\nfunction main \"R\"\ndefine main\n"
                           "  iparam\n    command_line arguments\n  oparam\n"
                           "    return_code result\n  sound s\n  body\n"
                        << body;
    return path;
}

uint32_t data_length(const std::string& wav) {
    if (wav.size() < 44) return 0;
    uint32_t n;
    std::memcpy(&n, wav.data() + 40, 4);
    return n;
}

struct FifoCase {
    const char* option;
    const char* extra;  // what else the run needs
    const char* mode;   // the backend: --record needs a run in a window
};

// Each option names the FIFO; the run must end at once with one line.
TEST(RunnerFiles, AFifoInPlaceOfARunnerFileIsRefusedAtOnce) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = write_source(dir, "idle", "    wait 1\n");
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The recording file is opened before the window, so no X server needs
    // to answer at the display named.
    const FifoCase cases[] = {
        {"--events", "", "--headless"},
        {"--audio-out", "", "--headless"},
        {"--screenshot", "", "--headless"},
        {"--screenshots", " --every 5", "--headless"},
        {"--record", "", ""},
    };
    for (const FifoCase& c : cases) {
        SCOPED_TRACE(c.option);
        // timeout ends a hanging run with 124.
        auto r = run_process("DISPLAY=:987 timeout 10 " + kovra + " run " + c.mode + " " +
                             c.option + " " + fifo + c.extra + " " + program);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(fifo + ": "), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A program that plays a looping tone for a long wait.
std::string looping_tone(const std::string& dir, double seconds) {
    return write_source(dir, "tone",
                        "    s = sound_tone freq=440 len=1\n    sound_play\n      sound = s\n"
                        "      loop = 0\n    wait " +
                            std::to_string(seconds) + "\n");
}

// The file size limit (ulimit -f, in blocks of the shell's) stops the
// capture: one line, status 2, and a header that gives the whole frames the
// file holds.
TEST(RunnerFiles, AFailedCaptureWriteEndsTheRunAndLeavesAReadableFile) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = looping_tone(dir, 30);
    auto r = run_process("ulimit -f 100; " + kovra + " run --audio-out " + dir + "/out.wav " +
                         program);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "kovra: " + dir +
                         "/out.wav: the audio capture failed: File too large; the file holds "
                         "what came before\n");
    const std::string wav = read_file(dir + "/out.wav");
    ASSERT_GT(wav.size(), 44u + 4096);
    ASSERT_LT(wav.size(), 30u * 22050 * 4);
    EXPECT_EQ(data_length(wav), (wav.size() - 44) / 4 * 4);
}

// The run that a failed capture ends still shuts down in order: what the
// program wrote to its own file before reaches the file.
TEST(RunnerFiles, ARunEndedByAFailedCaptureKeepsTheProgramsWrites) {
    const std::string dir = kv::test::temp_dir();
    const std::string program =
        write_source(dir, "writer",
                     "    file_write \"" + dir + "/saved.bin\"\n    file_byteu 65\n"
                     "    file_byteu 66\n    file_byteu 67\n"
                     "    s = sound_tone freq=440 len=1\n    sound_play\n      sound = s\n"
                     "      loop = 0\n    wait 30\n");
    auto r = run_process("ulimit -f 100; " + kovra + " run --audio-out " + dir + "/out.wav " +
                         program);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_file(dir + "/saved.bin"), "ABC");
}

// A file to write that names a program, as when the option's own file is
// forgotten, is refused before anything is written; so is one whose folder
// is missing, which would otherwise fail only at the end of the run.
TEST(RunnerFiles, AnOutputThatWouldOverwriteAProgramOrCannotBeMadeIsRefused) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = write_source(dir, "idle", "    wait 1\n");
    const std::string before = read_file(program);
    for (const std::string& args :
         {"--audio-out " + program, "--screenshot " + program,
          "--audio-out " + dir + "/GAME.KVI", "--screenshot " + dir + "/missing/x.png",
          "--audio-out " + dir + "/missing/x.wav"}) {
        auto r = run_process(kovra + " run --headless " + args + " " + program);
        EXPECT_EQ(r.status, 2) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    EXPECT_EQ(read_file(program), before);
}

// A run that outlasts its limit keeps running without its capture.
TEST(RunnerFiles, TheCaptureStopsAtItsLimitWithALine) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = looping_tone(dir, 10);
    auto r = run_process("{ " + kovra + " run --audio-limit 3 --audio-out " + dir + "/out.wav " +
                         program + "; echo status $?; }");
    EXPECT_EQ(r.out, "status 0\n");
    EXPECT_EQ(r.err, "kovra: " + dir +
                         "/out.wav: the audio capture stopped at its limit of 3 seconds; "
                         "--audio-limit SECONDS sets another\n");
    const std::string wav = read_file(dir + "/out.wav");
    EXPECT_EQ(wav.size(), 44u + 3 * 22050 * 4);
    EXPECT_EQ(data_length(wav), 3u * 22050 * 4);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // the tone is there

    auto bad = run_process(kovra + " run --audio-limit 0 --audio-out x.wav " + program);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--audio-limit needs a number of seconds from 1 to 48000"),
              std::string::npos)
        << bad.err;
}

// Killed without a chance to finish (SIGKILL) while it plays in real time:
// the header still covers data the file holds.
TEST(RunnerFiles, AKilledCaptureLeavesAReadableHeader) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = looping_tone(dir, 60);
    auto r = run_process("cd " + dir + " && { " + kovra + " run --realtime --audio-out out.wav " +
                         program + " & pid=$!; sleep 1.5; kill -KILL $pid; wait $pid; }");
    const std::string wav = read_file(dir + "/out.wav");
    ASSERT_GT(wav.size(), 44u);
    const uint32_t data = data_length(wav);
    EXPECT_GT(data, 22050u * 4 / 2);  // half a second at least reached the file
    EXPECT_LE(data + 44, wav.size());
    EXPECT_EQ(data % 4, 0u);
}

}  // namespace
