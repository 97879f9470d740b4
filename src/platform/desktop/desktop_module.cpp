/*
 * Exports one constant table of maker functions under an unmangled C name; a caller built for
 * another version gets null instead of a table.
 */
#include "platform/desktop_module.h"

#include "platform/desktop/desktop_backend.h"
#include "platform/desktop/sdl_sound_output.h"

namespace {

std::unique_ptr<kv::SoundOutput> make_system_sound_output(void (*no_device)()) {
    return std::make_unique<kv::SdlSoundOutput>(no_device);
}

constexpr kv::DesktopModule kModule{kv::make_desktop_backend, make_system_sound_output};

}  // namespace

extern "C" const kv::DesktopModule* kovra_desktop_module(uint32_t version) {
    return version == kv::kDesktopModuleVersion ? &kModule : nullptr;
}
