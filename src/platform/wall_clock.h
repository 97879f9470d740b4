#pragma once
// Setting the system's clock, which needs the right to do so.
#include "platform/files.h"

namespace kv {

// False when the system refuses (no right to set the time).
bool set_wall_clock(FileTime utc);

}  // namespace kv
