/*
 * Wires the desktop parts into one Host and, on request, confines the file system or records the
 * input. The factory builds the backend, then applies the sandbox, then opens the recording, and
 * gives it up at the first step that fails. Once recording is on, messages taken from the queue
 * pass through an observer to the recorder, which counts timer ticks and writes the others as
 * lines.
 */
#include "platform/desktop/desktop_backend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/desktop/gtk_main_window.h"
#include "platform/desktop/sdl_wave_out.h"
#include "platform/headless/event_script.h"
#include "platform/linux_files.h"
#include "platform/process_console.h"
#include "platform/process_environment.h"
#include "platform/program_runner.h"
#include "platform/text_renderer.h"

namespace kv {

namespace {

// Writes the input messages as events-file lines: each at the number of
// timer ticks taken before it, which is where a replay delivers it.
class EventRecorder {
  public:
    // Mode "w" empties an existing file, so each recording starts afresh.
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
        // Three timer messages and then a key press give a line at tick 3. Messages for which
        // event_line returns an empty string leave no trace.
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
    // host_ refers to the other members, so it is declared last and the backend must stay where it
    // was built. window_ fills two places in the host.
    explicit DesktopBackend(const DesktopOptions& options)
        : clock_(options.sandbox.empty()),
          window_(messages_),
          system_programs_(files_),
          host_{clock_,
                messages_,
                window_,
                environment_,
                console_,
                files_,
                runner_for(options.refuse_programs, options.sandbox, refused_programs_,
                           system_programs_),
                options.wave_out ? *options.wave_out : static_cast<WaveOut&>(system_audio_),
                system_text_renderer(),
                window_} {}

    Host& host() override { return host_; }
    bool confine(const std::string& sandbox, std::string& error) {
        return files_.confine_to(sandbox, error);
    }
    bool record_to(const std::string& path) {
        if (!recorder_.open(path)) return false;
        // The observer keeps a bare pointer to this object, which owns both the queue and the
        // recorder.
        messages_.set_observer([this](const Message& m) { recorder_.observe(m); });
        return true;
    }

  private:
    SystemClock clock_;
    GtkMessages messages_;
    GtkMainWindow window_;
    ProcessEnvironment environment_;
    ProcessConsole console_;
    LinuxFileSystem files_;
    SystemPrograms system_programs_;
    RefusedPrograms refused_programs_;
    SdlWaveOut system_audio_;
    EventRecorder recorder_;
    Host host_;
};

}  // namespace

std::unique_ptr<Backend> make_desktop_backend(const DesktopOptions& options, std::string& error) {
    auto backend = std::make_unique<DesktopBackend>(options);
    if (!options.sandbox.empty() && !backend->confine(options.sandbox, error)) {
        error = options.sandbox + ": " + error;
        return nullptr;
    }
    // strerror reads errno, so nothing that could change it may come between the failed open and
    // the message.
    if (!options.record_path.empty() && !backend->record_to(options.record_path)) {
        error = options.record_path + ": " + std::strerror(errno);
        return nullptr;
    }
    return backend;
}

}  // namespace kv
