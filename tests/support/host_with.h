#pragma once
// A host bundle like another with some parts of the test's own in place of
// its parts, so a test can watch what one concern is asked. The list of the
// bundle's parts is written here once; a new concern is added here only.
#include "platform/host.h"

namespace kv::test {

struct OwnParts {
    Environment* environment = nullptr;
    Console* console = nullptr;
};

inline Host host_with(const Host& base, OwnParts own) {
    return Host{.clock = base.clock,
                .messages = base.messages,
                .window = base.window,
                .sound_output = base.sound_output,
                .controls = base.controls,
                .music = base.music,
                .cd_drive = base.cd_drive,
                .mixers = base.mixers,
                .joysticks = base.joysticks,
                .serial_ports = base.serial_ports,
                .network = base.network,
                .environment = own.environment ? *own.environment : base.environment,
                .console = own.console ? *own.console : base.console,
                .files = base.files,
                .programs = base.programs,
                .text = base.text};
}

}  // namespace kv::test
