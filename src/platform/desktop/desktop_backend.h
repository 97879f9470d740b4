#pragma once
// The desktop backend: a GTK 3 main window driven by the runtime's message
// loop, the real clock, the system's sound device (or another wave device),
// the process's environment and standard streams, the Linux file system and
// real programs (unless refused).
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/wave_out.h"

namespace kv {

struct DesktopOptions {
    bool refuse_programs = false;
    // Non-empty: the program sees only this directory; it starts no program
    // and cannot set the clock.
    std::string sandbox;
    // Where every input message the program receives is written, at its
    // tick, as lines of an events file; empty: not recorded.
    std::string record_path;
    // The wave device; null: the system's (SDL2).
    WaveOut* wave_out = nullptr;
};

// Null, with `error` set, when the recording file cannot be written or the
// sandbox cannot be set up.
std::unique_ptr<Backend> make_desktop_backend(const DesktopOptions& options, std::string& error);

}  // namespace kv
