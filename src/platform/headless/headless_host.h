#pragma once
// The headless parts of time and messages: deterministic virtual time, the main timer and
// scripted events. In virtual time a wait for the next tick advances the clock
// at once, and work done without waiting advances it by its virtual cost, so
// a run gives the same ticks every time at full speed. With `realtime` the
// clock is the real monotonic clock and waits sleep.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/event_script.h"
#include "platform/messages.h"

namespace kv {

struct HeadlessOptions {
    bool realtime = false;
    // The local time at the start, as milliseconds since 1970 (UTC); absent:
    // the system's time when the clock is made.
    std::optional<int64_t> start_unix_ms;
    uint64_t max_ticks = 0;  // 0: no limit; else quit is posted after that many ticks
    std::vector<ScriptedEvent> events;
    // Virtual microseconds charged per unit of work (one loop round).
    uint32_t work_unit_us = 1;
    // Setting the clock fails (a sandboxed run) instead of moving this clock.
    bool refuse_clock_setting = false;
};

class HeadlessClock final : public Clock {
  public:
    explicit HeadlessClock(const HeadlessOptions& options);
    uint64_t now_ms() override { return now_us() / 1000; }
    LocalTime local_time() override;
    // Moves this clock's wall time only: a headless run never sets the
    // system's clock. Refused with refuse_clock_setting.
    bool set_wall_clock(FileTime utc) override;
    void account_work(uint32_t units) override;

    uint64_t now_us();
    // Moves the clock to `us` (virtual time) or sleeps until then (real time).
    void advance_to(uint64_t us);

  private:
    bool realtime_;
    bool refuse_setting_;
    uint32_t work_unit_us_;
    uint64_t virtual_us_ = 0;
    std::chrono::steady_clock::time_point real_start_;
    int64_t wall_start_ms_;  // the wall time at now_us() == 0
};

class HeadlessMessages final : public MessageQueue {
  public:
    HeadlessMessages(HeadlessClock& clock, const HeadlessOptions& options);
    bool next(Message& out, bool wait) override;
    void post_quit() override;
    void post(const Message& m) override { pending_.push_back({m}); }
    bool timer_pending() override;
    void start_timer(uint32_t period_ms) override;
    void stop_timer() override;
    bool input_used_up() const override;

    uint64_t ticks() const { return ticks_; }
    // The first scripted answer whose tick has come (answer lines of the
    // events file, kept in their order apart from the input), taken away.
    std::optional<DialogAnswerMessage> take_answer();
    // Sees every message as it is taken, before the runtime does (the
    // headless window follows lock keys and the pointer this way).
    void set_observer(std::function<void(const Message&)> observer) {
        observer_ = std::move(observer);
    }

  private:
    void deliver_tick();
    void queue_scripted_events();

    // A message waiting to be taken, or the characters of a char line still
    // to come (`chars` points into events_), taken one at a time.
    struct Pending {
        Message message;
        const std::string* chars = nullptr;
        size_t at = 0;
    };

    HeadlessClock& clock_;
    uint64_t max_ticks_;
    std::vector<ScriptedEvent> events_;
    size_t next_event_ = 0;
    std::deque<Pending> pending_;
    std::deque<DialogAnswerMessage> answers_;
    uint64_t period_us_ = 0;  // 0: timer stopped
    uint64_t next_tick_us_ = 0;
    uint64_t ticks_ = 0;
    std::function<void(const Message&)> observer_;
};

}  // namespace kv
