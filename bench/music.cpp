// Music: the tempo map of the largest MIDI file of the media corpus (the
// file read into its merged, timed sequence), and rendering music with
// FluidSynth into the music producer's buffers, as the sequencer does at
// every tick. The counter realtime_x of the rendering is seconds of music
// rendered per second of CPU time; bench_sound_mix gives the sound mixer's.
//   build/bench/bench_music [MIDI_FILE]
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless_host.h"
#include "platform/midi_player.h"
#include "platform/midi_sequence.h"

namespace {

using namespace kv;

std::string g_file = KOVRA_BENCH_CORPUS "/midi/crimson-default.mid";

std::vector<uint8_t> file_bytes() {
    std::ifstream in(g_file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void BM_TempoMap(benchmark::State& state) {
    const std::vector<uint8_t> bytes = file_bytes();
    size_t events = 0;
    for (auto _ : state) {
        Result<MidiSequence> s = read_midi_sequence(bytes);
        if (!s) {
            state.SkipWithError(("cannot read " + g_file).c_str());
            return;
        }
        events = s->events.size();
        benchmark::DoNotOptimize(s->length_us);
    }
    state.counters["events"] = static_cast<double>(events);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_TempoMap)->Unit(benchmark::kMicrosecond);

// A device that has always played everything: every poll renders all three buffers.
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

void BM_RenderMusic(benchmark::State& state) {
    const std::string path = g_file;
    HeadlessClock clock({});
    HeadlessMessages messages(clock, {});
    DrainedDevice device;
    MidiPlayer player({.clock = clock,
                       .messages = messages,
                       .output = &device,
                       .make_synth = make_general_midi_synth,
                       .rate = static_cast<int32_t>(state.range(0))});
    if (player.open(path) == 0 || !player.rendering()) {
        state.SkipWithError("no synthesiser (soundfont or module missing)");
        return;
    }
    player.play();
    uint64_t frames = 0;
    const uint64_t step_us = 3 * MidiPlayer::kBufferFrames * 1000000 / state.range(0);
    for (auto _ : state) {
        // Each poll renders the three buffers the device always has done; the
        // clock moves on as far, so the music reaches its end and starts over.
        clock.advance_to(clock.now_us() + step_us);
        if (!player.playing()) {
            player.seek(0);
            player.play();
        } else {
            benchmark::DoNotOptimize(player.position_ms());
        }
        frames += 3 * MidiPlayer::kBufferFrames;
    }
    state.counters["realtime_x"] = benchmark::Counter(
        static_cast<double>(frames) / static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderMusic)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) g_file = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
