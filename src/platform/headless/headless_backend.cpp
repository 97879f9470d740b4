#include "platform/headless/headless_backend.h"

namespace kv {

namespace {

HeadlessOptions clock_options(const HeadlessBackendOptions& options) {
    HeadlessOptions o = options.time_and_events;
    if (!options.shared.sandbox.empty()) o.refuse_clock_setting = true;
    return o;
}

}  // namespace

HeadlessBackend::HeadlessBackend(const HeadlessBackendOptions& options)
    : shared_(options.shared),
      clock_(clock_options(options)),
      messages_(clock_, options.time_and_events),
      window_(options.window_refusal),
      host_(assemble_host(shared_, {.clock = clock_,
                                    .messages = messages_,
                                    .window = window_,
                                    .sound_output = options.sound_output ? *options.sound_output
                                                                         : sound_output_,
                                    .controls = devices_.controls,
                                    .music = music_,
                                    .cd_drive = devices_.cd_drive,
                                    .mixers = devices_.mixers,
                                    .joysticks = devices_.joysticks,
                                    .network = devices_.network})) {
    messages_.set_observer([this](const Message& m) { window_.observe(m); });
}

Result<std::unique_ptr<HeadlessBackend>> make_headless_backend(
    const HeadlessBackendOptions& options) {
    auto backend = std::make_unique<HeadlessBackend>(options);
    if (!backend->setup_error().empty()) return failure(backend->setup_error());
    return backend;
}

}  // namespace kv
