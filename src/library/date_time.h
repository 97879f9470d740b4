#pragma once
// Date-time numbers: seconds since 1 January 1601 00:00 as a double, counted
// like a file time (100-ns units) divided by 10^7. Whether a number is local
// time or UTC is the program's affair; the current date and time are local.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"

namespace kv {

// A moment split into its calendar parts.
struct SystemTime {
    int year = 0;
    int month = 0;    // 1 ... 12
    int weekday = 0;  // 0 = Sunday
    int day = 0;      // 1 ... 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// False for parts outside the calendar (years 1601 to 30827; the weekday is
// not looked at).
bool system_time_to_file_time(const SystemTime& parts, FileTime& out);
// False for times of 2^63 and above.
bool file_time_to_system_time(FileTime time, SystemTime& out);

// value × 10^7 rounded to the nearest integer (ties to even); negative values
// and NaN give 0, values beyond the range the largest file time.
FileTime file_time_of(double value);
double date_time_of(FileTime time);

// Through the system's time zone data, with the offset in force at that
// moment. False when the result would fall before 1601.
bool local_to_utc(FileTime local, FileTime& utc);
bool utc_to_local(FileTime utc, FileTime& local);

// `date_time`: now, from the clock's local time.
double date_time_now(Clock& clock);
// Sets the system clock to the local moment `value`; false when refused
// (no right to set the time), which the caller ignores.
bool date_time_set(Clock& clock, double value);
// `date_time_utc`, `date_time_local`: 0 when the conversion fails.
double date_time_utc(double local);
double date_time_local(double utc);

// `date_time_make`: each part rounded to an integer and clamped (year 1601 to
// 9999, month 1 to 12, day 1 to 31, hour 0 to 23, minute and second 0 to 59,
// millisecond 0 to 999); a day 31 that the month lacks becomes the month's
// last day; any other impossible moment gives 0.
double date_time_make(double year, double month, double day, double hour, double minute,
                      double second, double millisecond);

// The parts of a value, without any time-zone conversion. A value that cannot
// be split leaves the parts of the last value that could (the same record is
// reused, as the language defines).
const SystemTime& date_time_parts(double value);

// ' 5.03.2001', ' 3/05/2001', '2001-03-05', ' 9:05:07', ' 1:30:00p'. Years
// above 9999 are written as 9999.
std::string date_text_eu(double value);
std::string date_text_us(double value);
std::string date_text_iso(double value);
std::string time_text_24(double value);
std::string time_text_12(double value);

}  // namespace kv
