/*
 * Reads the steady clock for intervals and the system clock for dates, and sets the latter when
 * permitted. Wall time passes through local_time_of, which splits milliseconds into whole seconds
 * for localtime_r and a remainder.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/linux_files.h"

namespace kv {

LocalTime local_time_of(int64_t unix_ms) {
    std::time_t seconds = static_cast<std::time_t>(unix_ms / 1000);
    int64_t ms = unix_ms % 1000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 gives 0 seconds and
    // -1 ms, which become -1 second and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.weekday = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(ms);
    return t;
}

uint64_t SystemClock::now_ms() {
    // The steady clock is unaffected by set_wall_clock, so intervals stay right when the date
    // changes.
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

LocalTime SystemClock::local_time() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return local_time_of(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool SystemClock::set_wall_clock(FileTime utc) {
    if (!may_set_) return false;
    int64_t seconds, nanoseconds;
    host_time_of_file_time(utc, seconds, nanoseconds);
    struct timespec when;
    when.tv_sec = static_cast<time_t>(seconds);
    when.tv_nsec = static_cast<long>(nanoseconds);
    // A refusal by the system is returned as false, like the may_set_ one.
    return clock_settime(CLOCK_REALTIME, &when) == 0;
}

}  // namespace kv
