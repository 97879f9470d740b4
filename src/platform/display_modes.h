#pragma once
// The display modes the runtime offers for full screen: a list of its own of
// common screen sizes (the window fills the screen and the picture is scaled
// into it), limited to what the screen holds, sorted by width, then height.
#include <vector>

#include "platform/window.h"

namespace kv {

std::vector<PixelSize> display_modes_within(PixelSize screen);

}  // namespace kv
