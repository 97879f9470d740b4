#pragma once
// The desktop's parts, from the desktop module loaded on first use (see
// library_module.h): a headless run never loads GTK or SDL.
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/backend_options.h"
#include "platform/result.h"
#include "platform/sound_output.h"

namespace kv {

// Loads the desktop module; fails with the reason it cannot be loaded.
Result<void> load_desktop_module();

// The desktop backend, from the module; fails when the module cannot be
// loaded or the backend cannot be made (a sandbox or a recording file that
// cannot be set up).
Result<std::unique_ptr<Backend>> load_desktop_backend(const DesktopOptions& options);

// The system's sound output; fails when the module cannot be loaded.
// `no_device` is called at each open that finds no audio device.
Result<std::unique_ptr<SoundOutput>> load_system_sound_output(void (*no_device)() = nullptr);

}  // namespace kv
