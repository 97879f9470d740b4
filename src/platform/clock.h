#pragma once
// Time as the runtime sees it: a monotonic millisecond clock and the local
// wall-clock time. The headless backend keeps virtual time here.
#include <cstdint>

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
    // The program computed without waiting; `units` is the virtual cost of the
    // work done (one unit per loop round). Real clocks ignore it; virtual time
    // advances by it, so busy loops see timer ticks deterministically.
    virtual void account_work(uint32_t units) { (void)units; }
};

}  // namespace kv
