#pragma once
// The entry of the text module (kovra-text.so): the only code that links
// Pango, Cairo, HarfBuzz and fontconfig. The executable reaches it through
// system_text_renderer() (text_renderer.h), which loads it on first use.
#include <cstdint>

#include "platform/text_renderer.h"

namespace kv {

// Changed whenever TextModule or the types it passes change.
constexpr uint32_t kTextModuleVersion = 1;

struct TextModule {
    // The module's one renderer, made on the first call.
    TextRenderer& (*renderer)();
};

}  // namespace kv

// Null when the module was built for another interface version.
extern "C" const kv::TextModule* kovra_text_module(uint32_t version);
