// The headless sound output: producers that play at once are mixed into the
// one captured file, and the file stays a readable WAV file when it is cut
// short by the file size limit or by the capture's own limit.
#include "platform/headless/headless_sound_output.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "support/temp_tree.h"

namespace kv {
namespace {

struct Frame {
    int left = 0, right = 0;
    bool operator==(const Frame&) const = default;
};

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        store_i16(bytes.data() + 2 * i, samples[i]);
    return bytes;
}

// The data frames of a captured file, and its header's data length.
struct Captured {
    uint32_t data_bytes = 0;
    size_t file_bytes = 0;
    std::vector<Frame> frames;
};

Captured read_capture(const std::string& bytes) {
    Captured c;
    c.file_bytes = bytes.size();
    if (bytes.size() < 44) return c;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    c.data_bytes = load_u32(p + 40);
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4)
        c.frames.push_back({load_i16(p + i), load_i16(p + i + 2)});
    return c;
}

class SoundOutputCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        Result<void> capturing = output.capture_to(tree.path("out.wav"));
        ASSERT_TRUE(capturing) << capturing.error();
    }
    // Opens a producer's device in PCM and queues `samples` in buffer 0.
    void play(SoundProducer which, int32_t rate, int32_t channels,
              const std::vector<int16_t>& samples) {
        WaveOut& device = output.producer(which);
        const PcmFormatHeader format = pcm_format_header(rate, channels, 16);
        ASSERT_TRUE(device.open(format.bytes));
        bytes[static_cast<int>(which)] = pcm16(samples);
        ASSERT_TRUE(device.write(0, bytes[static_cast<int>(which)]));
    }
    void at_us(uint64_t us) { clock.advance_to(us); }
    Captured finish() {
        output.finish_capture();
        return read_capture(tree.read("out.wav"));
    }

    test::TempTree tree;
    HeadlessOptions options;
    HeadlessClock clock{options};
    HeadlessSoundOutput output{clock};
    std::vector<uint8_t> bytes[kSoundProducers];
};

// The engine's stereo stream and a synthesiser's mono stream at twice the
// rate, started 100 ms apart: the capture has the first alone, then both
// added (the faster one at every second sample), then the second alone;
// where the sum leaves 16 bits it is clamped.
TEST_F(SoundOutputCapture, ASecondProducerIsMixedIntoTheCapture) {
    std::vector<int16_t> sounds;
    for (int i = 0; i < 4410; ++i) {  // 200 ms of stereo at 22050 Hz
        sounds.push_back(static_cast<int16_t>(1000 + i));
        sounds.push_back(static_cast<int16_t>(i < 3000 ? -1000 : 30000));
    }
    play(SoundProducer::sounds, 22050, 2, sounds);
    at_us(100000);  // capture frame 2205
    std::vector<int16_t> music;
    for (int i = 0; i < 8820; ++i)  // 200 ms of mono at 44100 Hz
        music.push_back(static_cast<int16_t>(i % 2 ? 3 * i : -1));
    play(SoundProducer::music, 44100, 1, music);
    at_us(400000);
    output.producer(SoundProducer::sounds).done(0);  // a producer's call settles the file
    const Captured c = finish();

    ASSERT_EQ(c.frames.size(), 8820u);
    EXPECT_EQ(c.data_bytes, 8820u * 4);
    for (size_t i = 0; i < c.frames.size(); ++i) {
        Frame want;
        if (i < 4410) want = {1000 + static_cast<int>(i), i < 3000 ? -1000 : 30000};
        if (i >= 2205 && i < 2205 + 4410) {
            const int m = 3 * (2 * static_cast<int>(i - 2205) + 1);
            want.left = std::min(want.left + m, 32767);
            want.right = std::min(want.right + m, 32767);
        }
        ASSERT_EQ(c.frames[i], want) << "frame " << i << ": " << c.frames[i].left << ","
                                     << c.frames[i].right;
    }
}

// The header is rewritten with the data as the file grows: a run that is
// killed mid-way leaves a file whose header covers what it holds.
TEST_F(SoundOutputCapture, TheHeaderCoversTheDataWhileTheFileGrows) {
    std::vector<int16_t> tone(2 * 22050, 1234);
    play(SoundProducer::sounds, 22050, 2, tone);
    at_us(1000000);
    output.producer(SoundProducer::sounds).position();
    const Captured c = read_capture(tree.read("out.wav"));  // not finished
    EXPECT_GT(c.data_bytes, 4096u * 4);
    EXPECT_EQ(c.data_bytes + 44, c.file_bytes);
    EXPECT_EQ(c.frames.size() * 4, c.data_bytes);
}

// What a capture that ends early leaves, and what it tells.
TEST(SoundOutputLimits, TheCaptureStopsAtItsLimitAndSaysSo) {
    test::TempTree tree;
    HeadlessOptions options;
    HeadlessClock clock{options};
    HeadlessSoundOutput output{clock};
    std::vector<CaptureEnd> told;
    Result<void> capturing = output.capture_to(
        tree.path("out.wav"), 2, [&](CaptureEnd end, const std::string&) { told.push_back(end); });
    ASSERT_TRUE(capturing) << capturing.error();
    clock.advance_to(3600000000);  // an hour of silence
    output.finish_capture();
    const Captured c = read_capture(tree.read("out.wav"));
    EXPECT_EQ(c.data_bytes, 2u * 22050 * 4);
    EXPECT_EQ(c.file_bytes, 44u + c.data_bytes);
    EXPECT_EQ(told, std::vector<CaptureEnd>{CaptureEnd::limit_reached});
}

// Under a file size limit of 64 KiB (in a child process, with SIGXFSZ
// ignored as the runtime does) the write fails, the failure is told once and
// the header gives the whole frames that fitted.
TEST(SoundOutputLimits, AFullFileEndsTheCaptureWithAReadableHeader) {
    test::TempTree tree;
    const std::string path = tree.path("out.wav");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{65536 + 2, 65536 + 2};  // not a whole number of frames
        setrlimit(RLIMIT_FSIZE, &limit);
        HeadlessOptions options;
        HeadlessClock clock{options};
        HeadlessSoundOutput output{clock};
        int failures = 0;
        std::string reason;
        if (!output.capture_to(path, 600, [&](CaptureEnd end, const std::string& why) {
                failures += end == CaptureEnd::write_failed;
                reason = why;
            }))
            _exit(10);
        clock.advance_to(10000000);
        output.finish_capture();
        _exit(failures == 1 && reason == "File too large" ? 0 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const Captured c = read_capture(tree.read("out.wav"));
    EXPECT_EQ(c.file_bytes, 65536u + 2);
    EXPECT_EQ(c.data_bytes, (65536u - 44) / 4 * 4);
}

}  // namespace
}  // namespace kv
