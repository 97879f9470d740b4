/*
 * Builds the parts of a headless run and joins them into one host. The clock comes before the
 * queue, the sound output, the music and the simulated devices, which take a reference to it. The
 * factory turns a set-up error into a failed result, so its callers never hold a backend that must
 * not run.
 */
#include "platform/headless/headless_backend.h"

namespace kv {

namespace {

// A non-empty sandbox forces the refusal; without one the caller's own setting stands.
HeadlessOptions clock_options(const HeadlessBackendOptions& options) {
    HeadlessOptions o = options.time_and_events;
    if (!options.shared.sandbox.empty()) o.refuse_clock_setting = true;
    return o;
}

MidiPlayerParts music_parts(const HeadlessBackendOptions& options, HeadlessClock& clock,
                            HeadlessMessages& messages, SoundOutput& output) {
    MidiPlayerParts parts{.clock = clock, .messages = messages};
    // Output and synthesiser stay unset here, so the player has only the clock and the queue to
    // work with.
    if (options.music == MusicRendering::none) return parts;
    parts.output = &output.producer(SoundProducer::music);
    parts.make_synth = make_general_midi_synth;
    // The capture's rate: its frames are the music's frames, one for one.
    parts.rate = CaptureSink::kRate;
    parts.rendering_required = options.music == MusicRendering::required;
    return parts;
}

}  // namespace

// Members are built in the order the class declares them, not the order written here;
// sound_output_ is declared before music_, so music_parts can already ask it for a producer.
HeadlessBackend::HeadlessBackend(const HeadlessBackendOptions& options)
    : shared_(options.shared),
      clock_(clock_options(options)),
      messages_(clock_, options.time_and_events),
      window_(options.window_refusal),
      music_(music_parts(options, clock_, messages_,
                         options.sound_output ? *options.sound_output : sound_output_)),
      joysticks_(messages_, options.time_and_events.events),
      simulated_(options.shared.simulated, clock_),
      host_(assemble_host(shared_, {.clock = clock_,
                                    .messages = messages_,
                                    .window = window_,
                                    .sound_output = options.sound_output ? *options.sound_output
                                                                         : sound_output_,
                                    .controls = controls_,
                                    .music = music_,
                                    .cd_drive = simulated_.cd_drive_or(devices_.cd_drive),
                                    .mixers = simulated_.mixers_or(devices_.mixers),
                                    .joysticks = joysticks_,
                                    .network = devices_.network})) {
    // The lambda keeps `this`, and other members refer to each other, so the backend has to stay
    // at one address.
    messages_.set_observer([this](const Message& m) { window_.observe(m); });
}

Result<std::unique_ptr<HeadlessBackend>> make_headless_backend(
    const HeadlessBackendOptions& options) {
    auto backend = std::make_unique<HeadlessBackend>(options);
    if (!backend->setup_error().empty()) return failure(backend->setup_error());
    return backend;
}

}  // namespace kv
