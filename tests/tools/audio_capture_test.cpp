// The captured sound of one run stays the same from build to build: a
// program that plays sounds of every kind the engine mixes (16 and 8 bits,
// mono and stereo, natural speed and interpolated, backwards, balanced,
// looping, paused and sought) gives the same file, byte for byte. The digest
// was taken when the engine still owned its wave device alone; a change of
// it is a change in what every captured run gives, which headless runs must
// never have by accident.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/run_process.h"

namespace {

const std::string kovra = KOVRA_EXE;
using kv::test::read_file;
using kv::test::run_process;

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3;
    }
    return h;
}

TEST(AudioCapture, TheSameRunGivesTheSameFileAsEver) {
    const std::string dir = kv::test::temp_dir();
    const std::string program = std::string(KOVRA_SOURCE_DIR) + "/tests/tools/capture_mix.kvs";
    auto r = run_process(kovra + " run --audio-out " + dir + "/out.wav " + program);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string wav = read_file(dir + "/out.wav");
    ASSERT_EQ(wav.size(), 189232u);
    EXPECT_EQ(fnv1a(wav), 0x91763bad1d1567d9u);
}

}  // namespace
