/*
 * Splits a file time into host seconds and nanoseconds and sets the realtime clock to them,
 * reporting success as a bool.
 */
#include "platform/wall_clock.h"

#include <ctime>

#include "platform/linux_files.h"

namespace kv {

bool set_wall_clock(FileTime utc) {
    int64_t seconds, nanoseconds;
    host_time_of_file_time(utc, seconds, nanoseconds);
    struct timespec when;
    when.tv_sec = static_cast<time_t>(seconds);
    when.tv_nsec = static_cast<long>(nanoseconds);
    return clock_settime(CLOCK_REALTIME, &when) == 0;
}

}  // namespace kv
