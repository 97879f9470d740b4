/*
 * Converts between three forms of a moment: a program value in seconds since 1601, a count of 100
 * ns units since 1601, and calendar parts. Program values enter through file_time_of and leave
 * through date_time_of, with the calendar and time zone conversions working on the count in
 * between. The zone rules come from the C library. The text functions all read their numbers
 * through date_time_parts, which keeps its result in one shared object. The functions that compute
 * a program value give 0 when a conversion fails.
 */
#include "library/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "library/integer_operand.h"

namespace kv {

namespace {

namespace chrono = std::chrono;

constexpr uint64_t kUnitsPerSecond = 10000000;
constexpr uint64_t kUnitsPerDay = kUnitsPerSecond * 86400;
constexpr chrono::sys_days kDay1601 = chrono::year{1601} / chrono::January / 1;
// A default sys_days is 1 January 1970, so this is a positive distance: 11644473600 seconds.
constexpr int64_t kSeconds1601To1970 =
    chrono::duration_cast<chrono::seconds>(chrono::sys_days{} - kDay1601).count();

// The single object behind the reference that date_time_parts returns; the next successful call
// overwrites it.
SystemTime& reused_parts() {
    static SystemTime parts;
    return parts;
}

std::string year_text(int year) {
    char text[16];
    // Later years are shown as 9999, so the text does not grow beyond four digits.
    std::snprintf(text, sizeof text, "%04d", std::min(year, 9999));
    return text;
}

std::string formatted(const char* format, int a, int b, int c) {
    char text[32];
    // The format may use fewer than three numbers, since printf ignores surplus arguments; callers
    // with two pass 0 as the third.
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

bool system_time_to_file_time(const SystemTime& t, FileTime& out) {
    const chrono::year_month_day date{chrono::year{t.year},
                                      chrono::month{static_cast<unsigned>(t.month)},
                                      chrono::day{static_cast<unsigned>(t.day)}};
    // The ranges are tested besides date.ok() because chrono keeps months and days reliably only
    // up to 255. What date.ok() adds is the length of the month: 29 February passes in 2024 and
    // fails in 2023. The weekday is not looked at.
    if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
        !date.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
        return false;
    const auto days = static_cast<uint64_t>((chrono::sys_days{date} - kDay1601).count());
    uint64_t ms = ((uint64_t(t.hour) * 60 + uint64_t(t.minute)) * 60 + uint64_t(t.second)) * 1000 +
                  uint64_t(t.millisecond);
    // One day and one second after the start of 1601 give 864000000000 + 1000 * 10000 =
    // 864010000000 units.
    out = days * kUnitsPerDay + ms * 10000;
    return true;
}

bool file_time_to_system_time(FileTime time, SystemTime& out) {
    // Counts with the top bit set are refused, and out is then left unchanged.
    if (time >= (uint64_t{1} << 63)) return false;
    const chrono::sys_days day = kDay1601 + chrono::days{static_cast<int64_t>(time / kUnitsPerDay)};
    const chrono::year_month_day date{day};
    // Units below a millisecond are cut off, not rounded; date_time_parts does its rounding before
    // it calls this.
    uint64_t rest_ms = (time % kUnitsPerDay) / 10000;
    out.year = static_cast<int>(date.year());
    out.month = static_cast<int>(static_cast<unsigned>(date.month()));
    out.day = static_cast<int>(static_cast<unsigned>(date.day()));
    out.weekday = static_cast<int>(chrono::weekday{day}.c_encoding());
    out.hour = static_cast<int>(rest_ms / 3600000);
    out.minute = static_cast<int>(rest_ms / 60000 % 60);
    out.second = static_cast<int>(rest_ms / 1000 % 60);
    out.millisecond = static_cast<int>(rest_ms % 1000);
    return true;
}

FileTime file_time_of(double value) {
    double units = std::nearbyint(value * 1e7);
    // Negative values and NaN fail this test and give 0, the start of 1601.
    if (!(units > 0)) return 0;
    // As a double this constant is 2 to the power 64, so the test catches exactly the values that
    // do not fit, and the conversion below stays in range.
    if (units >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<FileTime>(units);
}

// A division, not a product with 1e-7 (which is not exact): whole seconds
// stay whole numbers.
double date_time_of(FileTime time) {
    return static_cast<double>(time) / 1e7;
}

bool utc_to_local(FileTime utc, FileTime& local) {
    time_t seconds =
        static_cast<time_t>(static_cast<int64_t>(utc / kUnitsPerSecond) - kSeconds1601To1970);
    std::tm parts{};
    if (!localtime_r(&seconds, &parts)) return false;
    int64_t offset = static_cast<int64_t>(parts.tm_gmtoff) * int64_t{kUnitsPerSecond};
    // A zone behind UTC would take the earliest moments below 0, which the unsigned count cannot
    // hold.
    if (offset < 0 && static_cast<uint64_t>(-offset) > utc) return false;
    // A negative offset becomes a large unsigned number, and the wrapping sum then subtracts it;
    // the test above has made sure that the result is not below 0.
    local = utc + static_cast<uint64_t>(offset);
    return true;
}

bool local_to_utc(FileTime local, FileTime& utc) {
    SystemTime t;
    if (!file_time_to_system_time(local, t)) return false;
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    // Lets mktime decide whether daylight saving applies; it also settles local times that a clock
    // change skips or repeats.
    parts.tm_isdst = -1;
    parts.tm_wday = -1;  // mktime fills it in on success; -1 alone is a valid result
    time_t as_utc = mktime(&parts);
    if (parts.tm_wday < 0) return false;
    int64_t local_seconds = static_cast<int64_t>(local / kUnitsPerSecond) - kSeconds1601To1970;
    // The offset is local time minus UTC in whole seconds. Taking it from the original count keeps
    // the fraction, which mktime never sees: one hour ahead of UTC, 12:00:00.25 becomes
    // 11:00:00.25.
    int64_t offset = (local_seconds - static_cast<int64_t>(as_utc)) * int64_t{kUnitsPerSecond};
    if (offset > 0 && static_cast<uint64_t>(offset) > local) return false;
    utc = local - static_cast<uint64_t>(offset);
    return true;
}

double date_time_now(Clock& clock) {
    LocalTime now = clock.local_time();
    SystemTime t;
    t.year = now.year;
    t.month = now.month;
    t.day = now.day;
    t.hour = now.hour;
    t.minute = now.minute;
    t.second = now.second;
    t.millisecond = now.millisecond;
    FileTime time = 0;
    // The value is local time. The weekday is left unset, as the conversion does not read it.
    return system_time_to_file_time(t, time) ? date_time_of(time) : 0;
}

bool date_time_set(Clock& clock, double value) {
    FileTime utc;
    // The value is local time and the clock is set in UTC; when the conversion fails, the clock is
    // not touched.
    return local_to_utc(file_time_of(value), utc) && clock.set_wall_clock(utc);
}

double date_time_utc(double local) {
    FileTime utc;
    // The 0 of a failed conversion cannot be told from the valid value for the start of 1601.
    return local_to_utc(file_time_of(local), utc) ? date_time_of(utc) : 0;
}

double date_time_local(double utc) {
    FileTime local;
    return utc_to_local(file_time_of(utc), local) ? date_time_of(local) : 0;
}

double date_time_make(double year, double month, double day, double hour, double minute,
                      double second, double millisecond) {
    auto part = [](double v, int32_t low, int32_t high) {
        return std::clamp(integer_operand(v), low, high);
    };
    SystemTime t;
    t.year = part(year, 1601, 9999);
    t.month = part(month, 1, 12);
    t.day = part(day, 1, 31);
    t.hour = part(hour, 0, 23);
    t.minute = part(minute, 0, 59);
    t.second = part(second, 0, 59);
    t.millisecond = part(millisecond, 0, 999);
    FileTime time;
    if (system_time_to_file_time(t, time)) return date_time_of(time);
    // After the clamping, only a day beyond the end of its month can fail. A 31, or anything
    // clamped to it, means the last day of the month, while 30 February gives 0.
    if (t.day != 31) return 0;
    // 31 April stops at 30; 31 February 2023 goes on to 28, which every month has.
    for (int last : {30, 29, 28}) {
        t.day = last;
        if (system_time_to_file_time(t, time)) return date_time_of(time);
    }
    return 0;
}

const SystemTime& date_time_parts(double value) {
    FileTime time = file_time_of(value);
    // A double near today resolves about 2 us; a moment made with whole
    // milliseconds comes back a few units beside them. Within the value's own
    // resolution it is the millisecond, so 12:00:00.999 does not read as .998.
    double resolution = (std::nextafter(value, INFINITY) - value) * 1e7;
    if (time < (uint64_t{1} << 62)) {
        FileTime nearest_ms = (time + 5000) / 10000 * 10000;
        double distance =
            static_cast<double>(nearest_ms > time ? nearest_ms - time : time - nearest_ms);
        // A value in 2024 has a resolution of about 19 units, so a count 9 units short of a
        // millisecond moves onto it and one 400 units away stays.
        if (distance <= resolution) time = nearest_ms;
    }
    SystemTime parts;
    // A count too large to convert leaves the shared parts alone, so the reference then shows the
    // last moment converted. Callers must use the parts before the next call.
    if (file_time_to_system_time(time, parts)) reused_parts() = parts;
    return reused_parts();
}

std::string date_text_eu(double value) {
    const SystemTime& t = date_time_parts(value);
    // The day is padded with a space and the month with a zero: " 5.03.2024".
    return formatted("%2d.%02d.", t.day, t.month, 0) + year_text(t.year);
}

std::string date_text_us(double value) {
    const SystemTime& t = date_time_parts(value);
    return formatted("%2d/%02d/", t.month, t.day, 0) + year_text(t.year);
}

std::string date_text_iso(double value) {
    const SystemTime& t = date_time_parts(value);
    return year_text(t.year) + formatted("-%02d-%02d", t.month, t.day, 0);
}

std::string time_text_24(double value) {
    const SystemTime& t = date_time_parts(value);
    return formatted("%2d:%02d:%02d", t.hour, t.minute, t.second);
}

std::string time_text_12(double value) {
    const SystemTime& t = date_time_parts(value);
    // Hours 0 and 12 both show as 12: 00:05:09 gives "12:05:09a" and 13:05:09 gives " 1:05:09p".
    int hour = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return formatted("%2d:%02d:%02d", hour, t.minute, t.second) + (t.hour < 12 ? "a" : "p");
}

}  // namespace kv
