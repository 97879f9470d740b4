/*
 * Chooses the shared parts by the options and joins them with a backend's own into one Host. The
 * bundle holds references, so the SharedParts record and the backend's parts must outlive it,
 * while the BackendParts record itself may be a temporary.
 */
#include "platform/host_assembly.h"

namespace kv {

// Both references are set from members declared above them, which are therefore already built; the
// cast gives the two branches one type.
SharedParts::SharedParts(const SharedOptions& options)
    : programs(
          runner_for(options.refuse_programs, options.sandbox, refused_programs, system_programs)),
      serial_ports(options.sandbox.empty() ? static_cast<SerialPorts&>(linux_serial_ports)
                                           : no_serial_ports) {
    if (options.sandbox.empty()) return;
    if (Result<void> confined = files.confine_to(options.sandbox); !confined)
        setup_error_ = options.sandbox + ": " + confined.error();
}

Host assemble_host(SharedParts& shared, const BackendParts& own) {
    return Host{
        .clock = own.clock,
        .messages = own.messages,
        .window = own.window,
        .sound_output = own.sound_output,
        .controls = own.controls,
        .music = own.music,
        .cd_drive = own.cd_drive,
        .mixers = own.mixers,
        .joysticks = own.joysticks,
        .serial_ports = shared.serial_ports,
        .network = own.network,
        .environment = shared.environment,
        .console = shared.console,
        .files = shared.files,
        .programs = shared.programs,
        .text = system_text_renderer(),
    };
}

}  // namespace kv
