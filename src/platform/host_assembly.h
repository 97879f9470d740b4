#pragma once
// How every backend makes its host bundle: the parts all backends share, in
// one record made the same way everywhere, and the parts a backend supplies
// itself, joined by assemble_host.
//
//     class SomeBackend final : public Backend {
//         SharedParts shared_{options.shared};
//         ...its own parts...
//         Host host_ = assemble_host(shared_, {.clock = clock_, ...});
//     };
#include <string>

#include "platform/backend_options.h"
#include "platform/host.h"
#include "platform/linux_files.h"
#include "platform/linux_serial_ports.h"
#include "platform/process_console.h"
#include "platform/process_environment.h"
#include "platform/program_runner.h"

namespace kv {

// The process's environment and standard streams, the Linux file system,
// the two program runners (real programs, or none in a sandbox or when
// refused) and the serial ports (none in a sandbox). Making the record sets
// up the sandbox.
class SharedParts {
  public:
    explicit SharedParts(const SharedOptions& options);
    SharedParts(const SharedParts&) = delete;
    SharedParts& operator=(const SharedParts&) = delete;

    // "DIR: reason" when the sandbox could not be set up (its file system is
    // then not confined: the backend must not run); empty otherwise.
    const std::string& setup_error() const { return setup_error_; }

    ProcessEnvironment environment;
    ProcessConsole console;
    LinuxFileSystem files;
    SystemPrograms system_programs{files};
    RefusedPrograms refused_programs;
    ProgramRunner& programs;
    LinuxSerialPorts linux_serial_ports;
    NoSerialPorts no_serial_ports;
    SerialPorts& serial_ports;

  private:
    std::string setup_error_;
};

// The parts a backend supplies itself.
struct BackendParts {
    Clock& clock;
    MessageQueue& messages;
    Window& window;
    SoundOutput& sound_output;
    Controls& controls;
    MusicOut& music;
    CdDrive& cd_drive;
    MixerDevices& mixers;
    Joysticks& joysticks;
    Network& network;
};

Host assemble_host(SharedParts& shared, const BackendParts& own);

}  // namespace kv
