#pragma once
// Time as the runtime sees it: a monotonic millisecond clock and the local
// wall-clock time, which a program may also set. The headless backend keeps
// virtual time here, and a clock of its own that setting moves.
#include <cstdint>

#include "platform/files.h"

namespace kv {

struct LocalTime {
    int year = 1601;
    int month = 1;    // 1 ... 12
    int day = 1;      // 1 ... 31
    int weekday = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual uint64_t now_ms() = 0;
    virtual LocalTime local_time() = 0;
    // Sets the wall clock to `utc`; false when refused (no right to do so).
    virtual bool set_wall_clock(FileTime utc) = 0;
    // The program computed without waiting; `units` is the virtual cost of the
    // work done (one unit per loop round). Real clocks ignore it; virtual time
    // advances by it, so busy loops see timer ticks deterministically.
    virtual void account_work(uint32_t units) { (void)units; }
};

// The local time of a point of the system clock (seconds and milliseconds
// since 1970, UTC), in the process's time zone.
LocalTime local_time_of(int64_t unix_ms);

// The real clock: the monotonic clock, the system's local time, and setting
// the system's clock (which needs the right to do so).
class SystemClock final : public Clock {
  public:
    // `may_set` false: setting the clock is refused (a sandboxed run).
    explicit SystemClock(bool may_set = true) : may_set_(may_set) {}
    uint64_t now_ms() override;
    LocalTime local_time() override;
    bool set_wall_clock(FileTime utc) override;

  private:
    bool may_set_;
};

}  // namespace kv
