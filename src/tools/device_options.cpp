#include "tools/device_options.h"

#include <cstdlib>

#include "platform/simulated_cd_drive.h"

namespace kv {

namespace {

void from_environment(std::string& path, const char* variable) {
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
    return {};
}

}  // namespace kv
