// Mixing 32 playing channels into the engine's output buffers, one benchmark
// per mixing variant (8 or 16 bits, mono or stereo, natural speed or
// interpolating) and one with the eight variants four channels each. Every
// iteration is one refill: three buffers of 4096 frames. The counter
// realtime_x is seconds of output mixed per second of CPU time.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/sound_engine.h"

namespace {

using namespace kv;

// A device that has always played everything: every refill mixes all three buffers.
class DrainedDevice final : public WaveOut {
  public:
    bool open(std::span<const uint8_t>) override { return open_ = true; }
    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    bool write(int, std::span<const uint8_t> bytes) override {
        benchmark::DoNotOptimize(bytes.data());
        return true;
    }
    bool done(int) override { return true; }
    void pause() override {}
    void restart() override {}
    void reset() override {}
    uint64_t position() override { return 0; }

  private:
    bool open_ = false;
};

Sound noise(int32_t bits, int32_t channels, int32_t seconds) {
    Sound s = new_sound(22050 * bits / 8 * channels * seconds);
    uint32_t x = 12345;
    for (int32_t i = 0; i < s->size; ++i) {
        x = x * 1664525 + 1013904223;
        s->owned[i] = static_cast<uint8_t>(x >> 24);
    }
    s->bits = bits;
    s->channels = channels;
    return s;
}

void mix(benchmark::State& state, const std::vector<int>& variants) {
    DrainedDevice device;
    SoundEngine engine(&device);
    std::vector<Sound> sounds;
    for (int i = 0; i < SoundEngine::kChannels; ++i) {
        const int v = variants[static_cast<size_t>(i) % variants.size()];
        sounds.push_back(noise(v & 1 ? 16 : 8, v & 2 ? 2 : 1, 10));
        // Natural speed, or 0.93 of it (interpolating); balances apart so
        // that the sides read at different positions.
        engine.start(sounds.back(), 0, true, 0.3, (i % 5) * 0.4 - 0.8, v & 4 ? 0.93 : 1);
    }
    for (auto _ : state)
        engine.refill();
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 3 * SoundEngine::kBlockFrames / 22050,
        benchmark::Counter::kIsRate);
    if (engine.active_count() != SoundEngine::kChannels) state.SkipWithError("a channel ended");
}

void BM_mix_32_channels(benchmark::State& state) {
    mix(state, {static_cast<int>(state.range(0))});
}
// 0 ... 7: bit 0 16 bits, bit 1 stereo, bit 2 interpolating.
BENCHMARK(BM_mix_32_channels)->DenseRange(0, 7)->ArgName("variant");

void BM_mix_32_channels_all_variants(benchmark::State& state) {
    mix(state, {0, 1, 2, 3, 4, 5, 6, 7});
}
BENCHMARK(BM_mix_32_channels_all_variants);

}  // namespace

BENCHMARK_MAIN();
