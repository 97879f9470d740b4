/*
 * Builds one backend object that owns the window, dialogs, sound, joysticks and clock, and hands
 * references to them to the assembled host. Input messages and dialogs meet in one shared queue,
 * and that queue is also where a recording listens. Setup runs in a fixed order: construct
 * everything, check the shared parts for an error, then open the recording if a path was given.
 */
#include "platform/desktop/desktop_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/absent_devices.h"
#include "platform/desktop/gtk_dialogs.h"
#include "platform/desktop/gtk_main_window.h"
#include "platform/desktop/event_recorder.h"
#include "platform/desktop/sdl_joysticks.h"
#include "platform/desktop/sdl_sound_output.h"
#include "platform/event_script.h"
#include "platform/host_assembly.h"
#include "platform/midi_player.h"
#include "platform/simulated_devices.h"

namespace kv {

namespace {

class DesktopBackend final : public Backend {
  public:
    // Members are built in the order of their declaration, not of this list, so a part must be
    // declared after those it uses: music_ takes a producer from system_audio_, and simulated_
    // takes clock_.
    explicit DesktopBackend(const DesktopOptions& options)
        : shared_(options.shared),
          clock_(options.shared.sandbox.empty()),
          window_(messages_),
          music_({.clock = clock_,
                  .messages = messages_,
                  .output = &system_audio_.producer(SoundProducer::music),
                  .make_synth = make_general_midi_synth,
                  .rate = kMusicRate}),
          simulated_(options.shared.simulated, clock_),
          host_(assemble_host(shared_,
                              {.clock = clock_,
                               .messages = messages_,
                               .window = window_,
                               .sound_output = system_audio_,
                               .controls = controls_,
                               .music = music_,
                               .cd_drive = simulated_.cd_drive_or(devices_.cd_drive),
                               .mixers = simulated_.mixers_or(
                                   options.mixers ? *options.mixers : devices_.mixers),
                               .joysticks = joysticks_,
                               .network = devices_.network})) {}

    Host& host() override { return host_; }
    const std::string& setup_error() const { return shared_.setup_error(); }
    // The observers go in after the file has opened, so a failed open leaves nothing attached.
    // They capture this, which holds because the backend lives on the heap and does not move.
    Result<void> record_to(const std::string& path, EventRecorder::Failure failed) {
        if (Result<void> opened = recorder_.open(path, failed); !opened) return opened;
        messages_.set_observer([this](const Message& m) { recorder_.observe(m); });
        controls_.set_shown_observer([this] { recorder_.dialog_shown(); });
        joysticks_.set_observer([this](int number, const std::optional<JoystickReading>& r) {
            recorder_.observe_joystick(number, r);
        });
        return {};
    }

  private:
    SharedParts shared_;
    SystemClock clock_;
    GtkMessages messages_;
    GtkMainWindow window_;
    SdlSoundOutput system_audio_;
    GtkControls controls_{messages_, window_, shared_.files};
    // The music rendered into the system's audio; without a soundfont or an
    // audio device a music does not open.
    static constexpr int32_t kMusicRate = 44100;
    MidiPlayer music_;
    SdlJoysticks joysticks_;
    AbsentDevices devices_;
    SimulatedDevices simulated_;
    EventRecorder recorder_;
    // Declared last because it is assembled from references to the members above; it is therefore
    // also destroyed first, while they still exist.
    Host host_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_desktop_backend(const DesktopOptions& options) {
    auto backend = std::make_unique<DesktopBackend>(options);
    // The constructor cannot return a failure, so it is asked for here, before a recording file is
    // opened.
    if (!backend->setup_error().empty()) return failure(backend->setup_error());
    if (!options.record_path.empty())
        if (Result<void> recording = backend->record_to(options.record_path, options.record_failed);
            !recording)
            return recording.failure();
    return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace kv
