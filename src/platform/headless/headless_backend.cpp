/*
 * Builds the parts of a headless run and ties them into one Host; with a sandbox set it also
 * blocks clock setting and confines the file names.
 */
#include "platform/headless/headless_backend.h"

#include <cstdio>
#include <cstdlib>

namespace kv {

namespace {

// A sandbox turns clock setting off even when the caller's options allow it.
HeadlessOptions clock_options(const HeadlessBackendOptions& options) {
    HeadlessOptions o = options.time_and_events;
    if (!options.sandbox.empty()) o.refuse_clock_setting = true;
    return o;
}

}  // namespace

// messages_ keeps a reference to clock_, so clock_ must stay declared before it in the class.
HeadlessBackend::HeadlessBackend(const HeadlessBackendOptions& options)
    : clock_(clock_options(options)),
      messages_(clock_, options.time_and_events),
      system_programs_(files_),
      host_{clock_,
            messages_,
            window_,
            environment_,
            console_,
            files_,
            runner_for(options.refuse_programs, options.sandbox, refused_programs_,
                       system_programs_),
            options.wave_out ? *options.wave_out : static_cast<WaveOut&>(wave_out_),
            system_text_renderer(),
            display_} {
    std::string error;
    if (!options.sandbox.empty() && !files_.confine_to(options.sandbox, error)) {
        // Checked by the caller; should it have gone since, nothing runs unconfined.
        std::fprintf(stderr, "kovra: %s: %s\n", options.sandbox.c_str(), error.c_str());
        std::exit(2);
    }
    // The window sees each message before the caller of next() gets it.
    messages_.set_observer([this](const Message& m) { window_.observe(m); });
}

}  // namespace kv
