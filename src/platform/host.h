#pragma once
// The bundle of host interfaces that the runtime receives. A backend is
// assembled from per-concern parts; later concerns (display, sound, devices)
// join this bundle beside the ones here.
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/messages.h"

namespace kv {

struct Host {
    Clock* clock = nullptr;
    MessageQueue* messages = nullptr;
    Environment* environment = nullptr;
    Console* console = nullptr;
};

// The host of the running program (set by start-up; null before).
Host* current_host();
void set_current_host(Host* host);

}  // namespace kv
