// The SDL2 wave device, on SDL's file-writing audio driver: what it plays is
// what was queued, in order, and a buffer is done only once it has played.
#include "platform/desktop/sdl_wave_out.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_tree.h"

namespace kv {
namespace {

std::vector<uint8_t> block(int frames, int seed) {
    std::vector<uint8_t> out;
    for (int i = 0; i < frames * 2; ++i) {
        const auto v = static_cast<int16_t>((i * 13 + seed * 1000) % 20000 + 100);
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

TEST(SdlWaveOut, PlaysTheQueuedBuffersInOrderAndReportsThemDone) {
    test::TempTree tree;
    const std::string file = tree.path("played.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // Each of the driver's own buffers takes 50 ms, so a buffer just queued
    // cannot have played yet, even on a busy machine.
    setenv("SDL_DISKAUDIODELAY", "50", 1);
    std::vector<uint8_t> expected;
    {
        SdlWaveOut device;
        const PcmFormatHeader format = pcm_format_header(22050, 2, 16);
        if (!device.open(format.bytes)) GTEST_SKIP() << "SDL has no file-writing audio driver";
        EXPECT_FALSE(device.open(format.bytes));  // busy while open
        std::vector<uint8_t> blocks[3] = {block(2048, 1), block(2048, 2), block(2048, 3)};
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(device.write(i, blocks[i]));
            EXPECT_FALSE(device.done(i));
            expected.insert(expected.end(), blocks[i].begin(), blocks[i].end());
        }
        EXPECT_FALSE(device.write(0, blocks[0]));  // still queued
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(device.done(0) && device.done(1) && device.done(2)) &&
               std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(device.done(2));
        EXPECT_GE(device.position(), 3u * 2048);
        device.close();
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> played{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
    // Silence may come before the first buffer arrived; then the buffers, whole.
    size_t start = 0;
    while (start < played.size() && played[start] == 0)
        ++start;
    start -= start % 4;
    ASSERT_GE(played.size(), start + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), played.begin() + start));
    unsetenv("SDL_AUDIODRIVER");
}

int missing_device_calls = 0;

// The open fails at once and says that no device is there; a format no
// device takes fails without that call.
TEST(SdlWaveOut, AMissingAudioDeviceFailsTheOpen) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlWaveOut device([] { ++missing_device_calls; });
    const PcmFormatHeader format = pcm_format_header(22050, 2, 16);
    EXPECT_FALSE(device.open(format.bytes));
    EXPECT_EQ(missing_device_calls, 1);
    EXPECT_FALSE(device.is_open());
    EXPECT_TRUE(device.done(0));
    EXPECT_FALSE(device.write(0, block(16, 1)));
    const PcmFormatHeader odd = pcm_format_header(22050, 3, 16);
    EXPECT_FALSE(device.open(odd.bytes));
    EXPECT_EQ(missing_device_calls, 1);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace kv
