#pragma once
// The bundle of host parts that the runtime receives: one complete part per
// concern, never a missing one. A backend owns its parts and assembles the
// bundle; where it has nothing for a concern it puts a null or headless part
// there, so callers never check. Later concerns (display, sound, devices)
// join this bundle beside the ones here.
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/program_runner.h"
#include "platform/text_renderer.h"
#include "platform/wave_out.h"
#include "platform/window.h"

namespace kv {

struct Host {
    Clock& clock;  // time, the local time and setting it
    MessageQueue& messages;
    Window& window;
    Environment& environment;
    Console& console;
    FileSystem& files;
    ProgramRunner& programs;
    WaveOut& wave_out;  // sound output; a backend without one gives a device that never opens
    TextRenderer& text;  // text drawn into one-bit masks (the same on every backend)
    Display& display;  // the main window's client area
};

// The host of the running program. Before a backend has set one (in tests
// of single subsystems) this is a headless bundle of default parts.
Host& host();
// Makes `bundle` the running host; it must outlive its use. Null puts the
// default bundle back.
void set_host(Host* bundle);

}  // namespace kv
