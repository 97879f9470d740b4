#pragma once
// The parts of a backend that has no such device (yet): each answers "none",
// so the elements that use it give their defaults.
#include "platform/cd_drive.h"
#include "platform/controls.h"
#include "platform/joysticks.h"
#include "platform/mixer_devices.h"
#include "platform/music_out.h"
#include "platform/network.h"

namespace kv {

struct AbsentDevices {
    NoControls controls;
    NoMusicOut music;
    NoCdDrive cd_drive;
    NoMixerDevices mixers;
    NoJoysticks joysticks;
    NoNetwork network;
};

}  // namespace kv
