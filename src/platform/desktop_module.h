#pragma once
// The entry of the desktop module (kovra-desktop.so): the only code that
// links GTK, GDK, X11 and SDL. The executable reaches it through
// platform/backend_loader.h, never directly.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/backend_options.h"
#include "platform/result.h"
#include "platform/wave_out.h"

namespace kv {

// Changed whenever DesktopModule or the types it passes change.
constexpr uint32_t kDesktopModuleVersion = 3;

struct DesktopModule {
    Result<std::unique_ptr<Backend>> (*make_backend)(const DesktopOptions& options);
    // The system's sound device (SDL2 audio), for a headless run in real time.
    std::unique_ptr<WaveOut> (*make_system_wave_out)();
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::DesktopModule* kovra_desktop_module(uint32_t version);
