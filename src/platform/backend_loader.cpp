#include "platform/backend_loader.h"

#include "platform/desktop/desktop_module.h"
#include "platform/library_module.h"

namespace kv {

namespace {

const DesktopModule* desktop_module(std::string& error) {
    using Entry = const DesktopModule* (*)(uint32_t);
    auto entry = reinterpret_cast<Entry>(module_entry("desktop", "kovra_desktop_module", error));
    if (!entry) return nullptr;
    const DesktopModule* module = entry(kDesktopModuleVersion);
    if (!module) error = module_file_name("desktop") + " belongs to another version of kovra";
    return module;
}

}  // namespace

DesktopLoad load_desktop_backend(const DesktopOptions& options) {
    DesktopLoad load;
    const DesktopModule* module = desktop_module(load.error);
    if (!module) {
        load.module_missing = true;
        return load;
    }
    load.backend = module->make_backend(options, load.error);
    return load;
}

std::unique_ptr<WaveOut> load_system_wave_out(std::string& error) {
    const DesktopModule* module = desktop_module(error);
    return module ? module->make_system_wave_out() : nullptr;
}

}  // namespace kv
