// A run in real time whose sounds find no audio device says so once on
// stderr, however many sounds it plays, and runs on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;
using kv::test::run_process;

TEST(RealtimeSound, NoAudioDeviceIsToldOnce) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = dir + "/beeps.kvs";
    std::ofstream(program)
        << "languages en\nmap field = 4 3\nfunction main \"B\"\ndefine main\n"
           "  iparam\n    command_line arguments\n  oparam\n    return_code result\n"
           "  sound s\n  body\n    s = sound_tone freq=440 len=0.05\n"
           "    repeat\n      repeat_num\n        2\n      while_body\n"
           "        sound_play\n          sound = s\n        wait 2.1\n    result = 3\n";
    // SDL finds no driver of that name: no device can be opened. The waits
    // outlast the 36 ticks in which starts are ignored after a failed open,
    // so each sound tries the device again.
    auto r = run_process("SDL_AUDIODRIVER=no-such-driver " + kovra + " run --realtime " + program);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err,
              "kovra: no audio device could be opened: the program's sounds are not heard "
              "(--audio-out FILE captures them)\n");
}

}  // namespace
