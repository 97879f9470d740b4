#pragma once
// What the command line asks of a backend. The headless backend adds its
// time and events (headless/headless_backend.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer_devices.h"
#include "platform/simulated_mixer.h"
#include "platform/sound_output.h"

namespace kv {

// Devices simulated in place of the host's (simulated_devices.h), the same
// on every backend.
struct SimulatedDeviceOptions {
    // A CD drive holding a disc of these tracks (lengths in milliseconds).
    std::optional<std::vector<uint32_t>> cd_tracks;
    // Mixers with these devices, lines, controls and values.
    std::optional<SimulatedMixerSetup> mixer;
};

// What every backend does alike with the shared parts (host_assembly.h).
struct SharedOptions {
    // Every program start fails as for a missing program.
    bool refuse_programs = false;
    // Non-empty: a sandbox. Every file name resolves inside this directory
    // (which becomes the current directory), no program starts and the clock
    // cannot be set. The caller has checked that it is a directory.
    std::string sandbox;
    SimulatedDeviceOptions simulated;
};

struct DesktopOptions {
    SharedOptions shared;
    // Where every input message the program receives is written, at its
    // tick, as lines of an events file; empty: not recorded.
    std::string record_path;
    // Called once when a recorded line cannot be written ("FILE: reason");
    // the recording has stopped.
    void (*record_failed)(const std::string& what) = nullptr;
    // The system's mixers (system_mixers.h); null: none. A simulated mixer
    // (SharedOptions::simulated) comes first.
    MixerDevices* mixers = nullptr;
};

}  // namespace kv
