/*
 * Drives the time and the messages of a run. The clock reads a virtual counter, or the monotonic
 * time since it was made, and the wall time is an offset added to that reading. The queue joins
 * scripted events, posted messages and timer ticks in one line that next() empties from the front.
 * next() makes a new tick only when that line is empty, so a reader that falls behind gets its
 * ticks one at a time.
 */
#include "platform/headless/headless_host.h"

#include <thread>

#include "platform/linux_files.h"
#include "platform/quit_signals.h"

namespace kv {

namespace {

int64_t system_unix_ms() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

}  // namespace

HeadlessClock::HeadlessClock(const HeadlessOptions& options)
    : realtime_(options.realtime),
      refuse_setting_(options.refuse_clock_setting),
      work_unit_us_(options.work_unit_us),
      real_start_(std::chrono::steady_clock::now()),
      wall_start_ms_(options.start_unix_ms ? *options.start_unix_ms : system_unix_ms()) {}

uint64_t HeadlessClock::now_us() {
    if (!realtime_) return virtual_us_;
    auto elapsed = std::chrono::steady_clock::now() - real_start_;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

// Time never runs backwards: a moment already past leaves the virtual clock alone and ends a real
// wait at once.
void HeadlessClock::advance_to(uint64_t us) {
    if (realtime_) {
        uint64_t now = now_us();
        if (us > now) std::this_thread::sleep_for(std::chrono::microseconds(us - now));
    } else if (us > virtual_us_) {
        virtual_us_ = us;
    }
}

void HeadlessClock::account_work(uint32_t units) {
    // Real work takes its own real time, so only virtual time is charged: 500 units at 1
    // microsecond each move it by 500.
    if (!realtime_) virtual_us_ += uint64_t{units} * work_unit_us_;
}

LocalTime HeadlessClock::local_time() {
    // The wall time at start plus the time elapsed on this clock, so that
    // the date moves with virtual time as it would with real time.
    return local_time_of(wall_start_ms_ + static_cast<int64_t>(now_us() / 1000));
}

bool HeadlessClock::set_wall_clock(FileTime utc) {
    if (refuse_setting_) return false;
    int64_t seconds, nanoseconds;
    host_time_of_file_time(utc, seconds, nanoseconds);
    // local_time adds the elapsed time, so it is taken off here: setting 10,000 ms after 3,000 ms
    // have passed stores 7,000, and the next reading gives 10,000. The timer runs on now_us and is
    // not disturbed.
    wall_start_ms_ = seconds * 1000 + nanoseconds / 1000000 - static_cast<int64_t>(now_us() / 1000);
    return true;
}

HeadlessMessages::HeadlessMessages(HeadlessClock& clock, const HeadlessOptions& options)
    : clock_(clock), max_ticks_(options.max_ticks), events_(options.events) {
    queue_scripted_events();  // events at tick 0 are there from the start
}

void HeadlessMessages::queue_scripted_events() {
    // Stops at the first later event, so the events must be sorted by tick.
    for (; next_event_ < events_.size() && events_[next_event_].tick <= ticks_; ++next_event_) {
        const ScriptedEvent& e = events_[next_event_];
        if (e.joystick) continue;  // the scripted joysticks' (scripted_joysticks.h)
        if (const auto* answer = std::get_if<DialogAnswerMessage>(&e.message))
            answers_.push_back(*answer);
        else if (e.chars.empty())
            pending_.push_back({e.message});
        else
            pending_.push_back({{}, &e.chars, 0});
    }
}

void HeadlessMessages::deliver_tick() {
    ++ticks_;
    // Counted from the due time, not from the present, so lateness does not add up: with a 50 ms
    // period, a tick due at 100 and taken at 130 is still followed by one due at 150.
    next_tick_us_ += period_us_;
    pending_.push_back({TimerMessage{}});
    queue_scripted_events();
    // The quit lies behind this tick's timer message and events, so the last tick is handled in
    // full.
    if (max_ticks_ && ticks_ == max_ticks_) post_quit();
}

bool HeadlessMessages::next(Message& out, bool wait) {
    if (take_quit_signal()) post_quit();
    if (pending_.empty() && period_us_) {
        if (clock_.now_us() >= next_tick_us_) {
            deliver_tick();
        } else if (wait) {
            clock_.advance_to(next_tick_us_);
            deliver_tick();
        }
    }
    // Without a timer nothing can ever arrive; waiting would hang the run.
    if (pending_.empty()) return false;
    Pending& front = pending_.front();
    if (front.chars) {
        out = CharMessage{next_scripted_char(*front.chars, front.at)};
        // A char line leaves the queue only after its last character, so messages posted meanwhile
        // cannot cut into it.
        if (front.at >= front.chars->size()) pending_.pop_front();
    } else {
        out = front.message;
        pending_.pop_front();
    }
    if (observer_) observer_(out);
    return true;
}

std::optional<DialogAnswerMessage> HeadlessMessages::take_answer() {
    if (answers_.empty()) return std::nullopt;
    DialogAnswerMessage answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

bool HeadlessMessages::input_used_up() const {
    // A tick limit makes the answer false for the whole run; without one, only timer messages may
    // still be waiting.
    if (max_ticks_ || next_event_ < events_.size()) return false;
    for (const Pending& p : pending_)
        if (p.chars || !is<TimerMessage>(p.message)) return false;
    return true;
}

bool HeadlessMessages::timer_pending() {
    for (const Pending& p : pending_)
        if (!p.chars && is<TimerMessage>(p.message)) return true;
    return period_us_ && clock_.now_us() >= next_tick_us_;
}

void HeadlessMessages::post_quit() {
    pending_.push_back({QuitMessage{}});
}

void HeadlessMessages::start_timer(uint32_t period_ms) {
    period_us_ = uint64_t{period_ms} * 1000;
    // The first tick comes a full period from now, and a restart drops the old schedule.
    next_tick_us_ = clock_.now_us() + period_us_;
}

void HeadlessMessages::stop_timer() {
    period_us_ = 0;
}

}  // namespace kv
