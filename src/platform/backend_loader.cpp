/*
 * Fetches the desktop module and has it make a backend or a sound output. Each entry point asks
 * desktop_module() itself, so callers have no load order to keep, and a failed load is handed on
 * as the entry point's own failure.
 */
#include "platform/backend_loader.h"

#include "platform/desktop_module.h"
#include "platform/library_module.h"

namespace kv {

namespace {

Result<const DesktopModule*> desktop_module() {
    return load_module<DesktopModule>("desktop", "kovra_desktop_module", kDesktopModuleVersion);
}

}  // namespace

Result<void> load_desktop_module() {
    if (Result<const DesktopModule*> module = desktop_module(); !module) return module.failure();
    return {};
}

Result<std::unique_ptr<Backend>> load_desktop_backend(const DesktopOptions& options) {
    Result<const DesktopModule*> module = desktop_module();
    if (!module) return module.failure();
    return (*module)->make_backend(options);
}

Result<std::unique_ptr<SoundOutput>> load_system_sound_output(void (*no_device)()) {
    Result<const DesktopModule*> module = desktop_module();
    if (!module) return module.failure();
    return (*module)->make_system_sound_output(no_device);
}

}  // namespace kv
