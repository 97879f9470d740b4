#pragma once
// The headless backend: virtual (or real) time, scripted events and
// joysticks, a window without pixels (headless_window.h) and the parts every backend shares (the
// process's environment and standard streams, the Linux file system, real
// programs unless refused). A headless run never sets the system's clock
// (setting the clock moves the headless clock).
#include <memory>
#include <string>

#include "platform/absent_devices.h"
#include "platform/backend.h"
#include "platform/backend_options.h"
#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_sound_output.h"
#include "platform/headless/headless_window.h"
#include "platform/headless/scripted_joysticks.h"
#include "platform/host_assembly.h"
#include "platform/midi_player.h"
#include "platform/result.h"
#include "platform/simulated_devices.h"

namespace kv {

enum class MusicRendering { none, where_possible, required };

struct HeadlessBackendOptions {
    SharedOptions shared;
    HeadlessOptions time_and_events;
    // A sound output of the caller's (it outlives the backend) in place of
    // the headless one, for runs in real time that play through the system's
    // audio.
    SoundOutput* sound_output = nullptr;
    // How the music sounds: on its timeline alone (a normal headless run,
    // which nobody hears), rendered where a synthesiser can be made (a run
    // whose sound is captured: a music without one plays unheard), or
    // rendered or not opened at all (a run that plays through the system's
    // audio, where no synthesiser is a failed open as on the desktop).
    MusicRendering music = MusicRendering::none;
    // Non-empty: the main window cannot be made, and start-up ends saying
    // this (a desktop run whose window module could not be loaded).
    std::string window_refusal;
};

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(const HeadlessBackendOptions& options = {});
    Host& host() override { return host_; }
    // See SharedParts::setup_error: a backend with one must not run.
    const std::string& setup_error() const { return shared_.setup_error(); }

    HeadlessClock& clock() { return clock_; }
    HeadlessMessages& messages() { return messages_; }
    HeadlessSoundOutput& sound_output() { return sound_output_; }
    HeadlessWindow& window() { return window_; }
    MidiPlayer& music() { return music_; }

  private:
    SharedParts shared_;
    HeadlessClock clock_;
    HeadlessMessages messages_;
    HeadlessWindow window_;
    HeadlessSoundOutput sound_output_{clock_};
    // The music on the run's clock: position, length and end in virtual time.
    MidiPlayer music_;
    ScriptedJoysticks joysticks_;
    HeadlessControls controls_{messages_};
    AbsentDevices devices_;
    SimulatedDevices simulated_;
    Host host_;
};

// The backend for a run; fails when the sandbox cannot be set up.
Result<std::unique_ptr<HeadlessBackend>> make_headless_backend(
    const HeadlessBackendOptions& options);

}  // namespace kv
