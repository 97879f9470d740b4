#pragma once
// The desktop backend: a GTK 3 main window driven by the runtime's message
// loop, the real clock, the system's sound device (or another wave device),
// and the parts every backend shares (host_assembly.h).
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/backend_options.h"
#include "platform/result.h"

namespace kv {

// Fails when the recording file cannot be written or the sandbox cannot be
// set up.
Result<std::unique_ptr<Backend>> make_desktop_backend(const DesktopOptions& options);

}  // namespace kv
