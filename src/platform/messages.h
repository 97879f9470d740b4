#pragma once
// The runtime's own message records and the queue that delivers them. The
// main timer is part of the queue: its ticks arrive as timer messages.
#include <cstdint>

namespace kv {

enum class MessageKind : uint8_t {
    none,
    timer,  // one tick of the main timer
    quit,   // the program is to end (window closed, signal, --max-ticks)
};

struct Message {
    MessageKind kind = MessageKind::none;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
};

class MessageQueue {
  public:
    virtual ~MessageQueue() = default;
    // Takes the next message. With `wait` the call blocks (in virtual time:
    // advances it) until a message is there; without, it returns false when
    // nothing is pending.
    virtual bool next(Message& out, bool wait) = 0;
    virtual void post_quit() = 0;
    // True when a timer message is waiting, without taking it.
    virtual bool timer_pending() = 0;
    // The main timer: one timer message per period, until stopped.
    virtual void start_timer(uint32_t period_ms) = 0;
    virtual void stop_timer() = 0;
};

}  // namespace kv
