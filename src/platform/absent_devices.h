#pragma once
// The parts of a backend that has no such device (yet): each answers "none",
// so the elements that use it give their defaults.
#include "platform/cd_drive.h"
#include "platform/mixer_devices.h"
#include "platform/network.h"

namespace kv {

struct AbsentDevices {
    NoCdDrive cd_drive;
    NoMixerDevices mixers;
    NoNetwork network;
};

}  // namespace kv
