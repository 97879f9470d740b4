#pragma once
// The bundle of host parts that the runtime receives: one complete part per
// concern, never a missing one. It is made in one place, assemble_host
// (host_assembly.h), from the parts every backend shares and the parts a
// backend supplies itself; where a backend has nothing for a concern, its
// part answers "none" (no window elements, no CD drive, no joystick ...),
// so callers never check.
#include "platform/cd_drive.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/controls.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/joysticks.h"
#include "platform/messages.h"
#include "platform/mixer_devices.h"
#include "platform/music_out.h"
#include "platform/network.h"
#include "platform/program_runner.h"
#include "platform/serial_ports.h"
#include "platform/text_renderer.h"
#include "platform/sound_output.h"
#include "platform/window.h"

namespace kv {

struct Host {
    // The backend's own parts.
    Clock& clock;  // time, the local time and setting it
    MessageQueue& messages;
    Window& window;      // the main window, and the graphic area shown in it
    // Everything that sounds: one wave device per producer, mixed into one
    // output (sound_output.h); without a device, every open fails.
    SoundOutput& sound_output;
    Controls& controls;  // window elements and dialogs
    MusicOut& music;
    CdDrive& cd_drive;
    MixerDevices& mixers;
    Joysticks& joysticks;
    SerialPorts& serial_ports;
    Network& network;
    // The parts every backend shares.
    Environment& environment;
    Console& console;
    FileSystem& files;
    ProgramRunner& programs;
    TextRenderer& text;  // text drawn into one-bit masks (the same on every backend)
};

// The host of the running program (kept by process/current_host.cpp). Before
// a backend has set one (in tests of single subsystems) this is a headless
// bundle of default parts.
Host& host();
// Makes `bundle` the running host; it must outlive its use. Null puts the
// default bundle back.
void set_host(Host* bundle);

}  // namespace kv
