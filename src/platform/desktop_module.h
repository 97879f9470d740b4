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
#include "platform/sound_output.h"

namespace kv {

// Changed whenever DesktopModule or the types it passes change.
constexpr uint32_t kDesktopModuleVersion = 5;

struct DesktopModule {
    Result<std::unique_ptr<Backend>> (*make_backend)(const DesktopOptions& options);
    // The system's sound output (SDL2 audio), for a headless run in real
    // time; `no_device` is called at each open that finds no audio device.
    std::unique_ptr<SoundOutput> (*make_system_sound_output)(void (*no_device)());
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::DesktopModule* kovra_desktop_module(uint32_t version);
