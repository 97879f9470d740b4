/*
 * Settles which file describes each simulated device, reads it and moves the result into the
 * caller's options; the disc comes first, and its failure returns before the mixer is looked at.
 */
#include "tools/device_options.h"

#include <cstdlib>

#include "platform/simulated_cd_drive.h"
#include "platform/simulated_mixer.h"

namespace kv {

namespace {

void from_environment(std::string& path, const char* variable) {
    // A path given as an option wins; a variable set to nothing counts as unset.
    if (!path.empty()) return;
    if (const char* value = std::getenv(variable); value && *value) path = value;
}

}  // namespace

Result<void> load_simulated_devices(DeviceFiles files, SimulatedDeviceOptions& simulated) {
    from_environment(files.cd, "KOVRA_CD");
    if (!files.cd.empty()) {
        Result<std::vector<uint32_t>> disc = read_cd_disc(files.cd);
        if (!disc) return disc.failure();
        simulated.cd_tracks = std::move(*disc);
    }
    from_environment(files.mixer, "KOVRA_MIXER");
    if (!files.mixer.empty()) {
        // A failure here leaves the disc already stored in `simulated`.
        Result<SimulatedMixerSetup> mixer = read_mixer_setup(files.mixer);
        if (!mixer) return mixer.failure();
        simulated.mixer = std::move(*mixer);
    }
    return {};
}

}  // namespace kv
