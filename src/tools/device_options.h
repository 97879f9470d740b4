#pragma once
// The run options that put simulated devices in place of the host's:
// `--cd DISC` (or KOVRA_CD) and `--mixer FILE` (or KOVRA_MIXER). An option names a file; its environment variable stands in
// when the option is not given.
#include <string>

#include "platform/backend_options.h"
#include "platform/result.h"

namespace kv {

struct DeviceFiles {
    std::string cd;     // --cd: a disc description (simulated_cd_drive.h)
    std::string mixer;  // --mixer: mixers in JSON (simulated_mixer.h)
};

// Reads the files named by the options (or by their environment variables)
// into `simulated`; "FILE: reason" for the first that cannot be used.
Result<void> load_simulated_devices(DeviceFiles files, SimulatedDeviceOptions& simulated);

}  // namespace kv
