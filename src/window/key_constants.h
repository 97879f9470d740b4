#pragma once
// The key-code constants of the language (vk_f1, vk_a ... vk_space): number
// constants holding the virtual-key codes that key_vkey reports.
#include <cstdint>

namespace kv {

// The key code of a key-constant element, or -1 when `id` is none.
int32_t key_constant_code(int32_t id);
void register_key_constants();

}  // namespace kv
