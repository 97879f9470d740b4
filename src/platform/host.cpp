/*
 * Keeps one process-wide host pointer, null until it is set.
 */
#include "platform/host.h"

namespace kv {

namespace {
Host* running = nullptr;
}

Host* current_host() {
    return running;
}
void set_current_host(Host* host) {
    running = host;
}

}  // namespace kv
