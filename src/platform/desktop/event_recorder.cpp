/*
 * Counts timer messages as the recording's time and writes other input as lines stamped with that
 * count. A failed write closes the file, and the negative descriptor then turns later calls into
 * no-ops.
 */
#include "platform/desktop/event_recorder.h"

#include <unistd.h>

#include "platform/event_script.h"
#include "platform/runner_files.h"

namespace kv {

EventRecorder::~EventRecorder() {
    if (fd_ >= 0) ::close(fd_);
}

Result<void> EventRecorder::open(const std::string& path, Failure failed) {
    Result<int> fd = create_runner_file(path);
    if (!fd) return failure(path + ": " + fd.error());
    fd_ = *fd;
    path_ = path;
    failed_ = failed;
    return {};
}

void EventRecorder::observe(const Message& m) {
    if (fd_ < 0) return;
    if (is<TimerMessage>(m)) {
        ++ticks_;
        return;
    }
    // A dialog shown at tick 40 and answered at tick 55 has its answer written at 40.
    write_line(event_line(is<DialogAnswerMessage>(m) ? dialog_tick_ : ticks_, m));
}

void EventRecorder::observe_joystick(int number, const std::optional<JoystickReading>& reading) {
    if (fd_ >= 0) write_line(joystick_event_line(ticks_, number, reading));
}

void EventRecorder::write_line(std::string line) {
    if (line.empty()) return;
    line += '\n';
    // With 120 bytes kept and 12 of a new line written, the file is cut back to 120.
    if (Result<void> written = write_all(fd_, line); !written) {
        // A part line would make the file unreadable for a replay.
        (void)!ftruncate(fd_, static_cast<off_t>(kept_));
        ::close(fd_);
        fd_ = -1;
        if (failed_) failed_(path_ + ": " + written.error());
        return;
    }
    kept_ += line.size();
}

}  // namespace kv
