// The running host. It is kept here, in the process layer that sits on the
// headless parts, so that the platform layer, which only declares host(),
// depends on no backend. Until a backend sets one, single subsystems (and
// their tests) work on a headless bundle of default parts, so no caller ever
// meets a missing part.
#include "platform/headless/headless_backend.h"
#include "platform/host.h"

namespace kv {

namespace {

Host* running = nullptr;

Host& default_host() {
    static HeadlessBackend backend;
    return backend.host();
}

}  // namespace

Host& host() {
    return running ? *running : default_host();
}

void set_host(Host* bundle) {
    running = bundle;
}

}  // namespace kv
