#pragma once
// The devices a run may simulate instead of the host's own (for tests, and
// for machines without them): a CD drive with a disc of given tracks
// (`--cd DISC`) and mixers described by a file (`--mixer FILE`). Each backend makes one record from the options and takes
// a simulated part where the record holds one, its own part otherwise.
#include <optional>
#include <vector>

#include "platform/backend_options.h"
#include "platform/cd_drive.h"
#include "platform/clock.h"
#include "platform/mixer_devices.h"
#include "platform/simulated_cd_drive.h"
#include "platform/simulated_mixer.h"

namespace kv {

class SimulatedDevices {
  public:
    SimulatedDevices(const SimulatedDeviceOptions& options, Clock& clock) {
        if (options.cd_tracks) cd_.emplace(clock, *options.cd_tracks);
        if (options.mixer) mixer_.emplace(*options.mixer);
    }
    SimulatedDevices(const SimulatedDevices&) = delete;
    SimulatedDevices& operator=(const SimulatedDevices&) = delete;

    CdDrive& cd_drive_or(CdDrive& own) { return cd_ ? *cd_ : own; }
    MixerDevices& mixers_or(MixerDevices& own) { return mixer_ ? *mixer_ : own; }

  private:
    std::optional<SimulatedCdDrive> cd_;
    std::optional<SimulatedMixer> mixer_;
};

}  // namespace kv
