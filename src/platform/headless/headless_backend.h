#pragma once
// The headless backend: virtual (or real) time, scripted events, the
// process's environment and standard streams, the Linux file system. A
// headless run never sets the system's clock (setting the clock moves the
// headless clock); it runs real programs, since programs rely on them,
// unless `refuse_programs` asks that every program start fail as for a
// missing program. Its display is a window without a frame whose client
// area is the graphic area at scale 1.
#include <string>

#include "platform/backend.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_wave_out.h"
#include "platform/headless/headless_window.h"
#include "platform/linux_files.h"
#include "platform/process_console.h"
#include "platform/process_environment.h"
#include "platform/program_runner.h"

namespace kv {

struct HeadlessBackendOptions {
    HeadlessOptions time_and_events;
    bool refuse_programs = false;
    // A sandbox: every file name resolves inside this directory (which
    // becomes the current directory), no program starts and the clock cannot
    // be set. Empty: none. The caller has checked that it is a directory.
    std::string sandbox;
    // A wave device of the caller's (it outlives the backend) in place of the
    // headless one, for runs in real time that play through the system's audio.
    WaveOut* wave_out = nullptr;
};

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(const HeadlessBackendOptions& options = {});
    Host& host() override { return host_; }

    HeadlessClock& clock() { return clock_; }
    HeadlessMessages& messages() { return messages_; }
    HeadlessWaveOut& wave_out() { return wave_out_; }
    HeadlessDisplay& display() { return display_; }
    HeadlessWindow& window() { return window_; }

  private:
    HeadlessClock clock_;
    HeadlessMessages messages_;
    ProcessEnvironment environment_;
    ProcessConsole console_;
    HeadlessWindow window_;
    LinuxFileSystem files_;
    SystemPrograms system_programs_;
    RefusedPrograms refused_programs_;
    HeadlessWaveOut wave_out_{clock_};
    HeadlessDisplay display_;
    Host host_;
};

}  // namespace kv
