#pragma once
// The desktop's parts, from the desktop module loaded on first use (see
// library_module.h): a headless run never loads GTK or SDL.
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/backend_options.h"
#include "platform/result.h"
#include "platform/wave_out.h"

namespace kv {

struct DesktopLoad {
    std::unique_ptr<Backend> backend;
    // Set when the module itself could not be loaded (else `error` is the
    // backend's own, such as a sandbox that cannot be set up).
    bool module_missing = false;
    std::string error;
};
DesktopLoad load_desktop_backend(const DesktopOptions& options);

// The system's sound device; fails when the module cannot be loaded.
Result<std::unique_ptr<WaveOut>> load_system_wave_out();

}  // namespace kv
