#pragma once
// --record: the input messages a program receives in its window, and what
// its joysticks answer when that changes, written as events-file lines, each at the number of timer ticks taken before it
// (where a replay delivers it). Every line is written at once, so a run that
// ends any moment (a quit signal, a crash) keeps what came before; a line
// the file does not take ends the recording (the file keeps the whole lines
// before it) and is told through the failure call, once.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/joysticks.h"
#include "platform/messages.h"
#include "platform/result.h"

namespace kv {

class EventRecorder {
  public:
    // Gets "FILE: reason".
    using Failure = void (*)(const std::string& what);

    EventRecorder() = default;
    ~EventRecorder();
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // A regular file or a new one.
    Result<void> open(const std::string& path, Failure failed);
    void observe(const Message& m);
    // A dialog shows: its answer is written at this tick, where a replay
    // finds it waiting for the dialog.
    void dialog_shown() { dialog_tick_ = ticks_; }
    // A joystick's new reading (missing: none), as a joystick line.
    void observe_joystick(int number, const std::optional<JoystickReading>& reading);

  private:
    void write_line(std::string line);

    int fd_ = -1;
    std::string path_;
    Failure failed_ = nullptr;
    uint64_t ticks_ = 0;
    uint64_t dialog_tick_ = 0;
    uint64_t kept_ = 0;  // bytes of whole lines in the file
};

}  // namespace kv
