#include "platform/desktop_module.h"

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/sdl_wave_out.h"

namespace {

std::unique_ptr<kv::WaveOut> make_system_wave_out() {
    return std::make_unique<kv::SdlWaveOut>();
}

constexpr kv::DesktopModule kModule{kv::make_desktop_backend, make_system_wave_out};

}  // namespace

extern "C" const kv::DesktopModule* kovra_desktop_module(uint32_t version) {
    return version == kv::kDesktopModuleVersion ? &kModule : nullptr;
}
