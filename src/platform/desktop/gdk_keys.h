#pragma once
// The desktop's key table: GDK key values (X key symbols) to the runtime's
// key codes. `keyval` is what the key gives now; `base` is what the same key
// gives in the first layout group without modifiers, so letters, digits and
// punctuation keep their codes under Shift and in layouts of other scripts.
#include <cstdint>

#include "platform/keys.h"

namespace kv {

struct KeyTranslation {
    Key key = Key::none;
    bool altgr = false;  // AltGr: reported as Ctrl plus right Alt
};

KeyTranslation translate_gdk_key(uint32_t keyval, uint32_t base);

}  // namespace kv
