#include "platform/desktop/desktop_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/absent_devices.h"
#include "platform/desktop/gtk_main_window.h"
#include "platform/desktop/sdl_wave_out.h"
#include "platform/event_script.h"
#include "platform/host_assembly.h"

namespace kv {

namespace {

// Writes the input messages as events-file lines: each at the number of
// timer ticks taken before it, which is where a replay delivers it.
class EventRecorder {
  public:
    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        return file_ != nullptr;
    }
    ~EventRecorder() {
        if (file_) std::fclose(file_);
    }
    void observe(const Message& m) {
        if (!file_) return;
        if (is<TimerMessage>(m)) {
            ++ticks_;
            return;
        }
        const std::string line = event_line(ticks_, m);
        if (line.empty()) return;
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        // A run may end any moment (a quit signal, a crash): each line is kept.
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
    uint64_t ticks_ = 0;
};

class DesktopBackend final : public Backend {
  public:
    explicit DesktopBackend(const DesktopOptions& options)
        : shared_(options.shared),
          clock_(options.shared.sandbox.empty()),
          window_(messages_),
          host_(assemble_host(shared_,
                              {.clock = clock_,
                               .messages = messages_,
                               .window = window_,
                               .wave_out = options.wave_out ? *options.wave_out : system_audio_,
                               .controls = devices_.controls,
                               .music = devices_.music,
                               .cd_drive = devices_.cd_drive,
                               .mixers = devices_.mixers,
                               .joysticks = devices_.joysticks,
                               .serial_ports = devices_.serial_ports,
                               .network = devices_.network})) {}

    Host& host() override { return host_; }
    const std::string& setup_error() const { return shared_.setup_error(); }
    bool record_to(const std::string& path) {
        if (!recorder_.open(path)) return false;
        messages_.set_observer([this](const Message& m) { recorder_.observe(m); });
        return true;
    }

  private:
    SharedParts shared_;
    SystemClock clock_;
    GtkMessages messages_;
    GtkMainWindow window_;
    SdlWaveOut system_audio_;
    AbsentDevices devices_;
    EventRecorder recorder_;
    Host host_;
};

}  // namespace

Result<std::unique_ptr<Backend>> make_desktop_backend(const DesktopOptions& options) {
    auto backend = std::make_unique<DesktopBackend>(options);
    if (!backend->setup_error().empty()) return failure(backend->setup_error());
    if (!options.record_path.empty() && !backend->record_to(options.record_path))
        return failure(options.record_path + ": " + std::strerror(errno));
    return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace kv
