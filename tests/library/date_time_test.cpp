/*
 * Checks moments held as a double of seconds since the start of 1601: building them from parts,
 * splitting them again, writing them as text and shifting them between local time and UTC. Below
 * that lies FileTime, a whole count that SystemTime parts are converted to and from.
 * date_time_parts remembers the last parts it could split, so the order of calls matters when a
 * value is out of range. The time zone test works through the TZ variable of the process.
 */
#include "library/date_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>

namespace kv {
namespace {

double make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return date_time_make(y, mo, d, h, mi, s, ms);
}

TEST(DateTime, MakeClampsAndFallsBackFromDay31) {
    EXPECT_EQ(make(2001, 2, 31), make(2001, 2, 28));
    EXPECT_EQ(date_time_parts(make(2001, 2, 31)).day, 28);
    EXPECT_EQ(make(2004, 2, 31), make(2004, 2, 29));
    // Only day 31 falls back to the end of the month. Any other day the month lacks gives 0, which
    // is also the value of 1601-01-01.
    EXPECT_EQ(make(2001, 2, 30), 0);
    EXPECT_EQ(make(2001, 4, 31), make(2001, 4, 30));
    // Every part clamped to its range.
    EXPECT_DOUBLE_EQ(date_time_make(1500, 0, 0, -1, 70, 99, 5000), 3599.999);
    // Each part is limited on its own, so this becomes 9999-12-31 23:59:59.999 and nothing carries
    // over into the next part.
    const SystemTime& last = date_time_parts(date_time_make(10000, 13, 32, 24, 60, 60, 1000));
    EXPECT_EQ(last.year, 9999);
    EXPECT_EQ(last.month, 12);
    EXPECT_EQ(last.day, 31);
    EXPECT_EQ(last.hour, 23);
    EXPECT_EQ(last.millisecond, 999);
    EXPECT_EQ(date_time_parts(date_time_make(2001.5, 2.5, 3.5, 0, 0, 0, 0)).day,
              4);  // ties to even
    // The month 2.5 goes to 2 and the day 3.5 to 4, the even neighbour each time; rounding halves
    // up would give month 3.
    EXPECT_EQ(date_time_parts(date_time_make(2001.5, 2.5, 3.5, 0, 0, 0, 0)).month, 2);
}

TEST(DateTime, MillisecondsSurviveTheDoubleForEveryValue) {
    // A double carries a moment of today to about 2 us: the parts must not
    // drop to the millisecond or second below.
    for (int year : {1601, 2026, 9999}) {
        // The year 9999 is the hardest case: near 2.65e11 seconds neighbouring doubles lie about
        // 30 us apart, so a plain cut could turn 5 ms into 4.
        for (int ms = 0; ms < 1000; ++ms) {
            const SystemTime& t = date_time_parts(make(year, 12, 31, 23, 59, 59, ms));
            ASSERT_EQ(t.millisecond, ms) << year;
            ASSERT_EQ(t.second, 59) << year << " " << ms;
        }
    }
}

TEST(DateTime, PartsOfTheStartOfTheCount) {
    const SystemTime& t = date_time_parts(0);
    EXPECT_EQ(t.year, 1601);
    EXPECT_EQ(t.month, 1);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.weekday, 1);  // a Monday
    // Weekdays count from Monday as 1, so 5 is a Friday.
    EXPECT_EQ(date_time_parts(make(2026, 12, 18)).weekday, 5);
    EXPECT_EQ(date_time_parts(make(2000, 2, 29, 13, 14, 15, 678)).millisecond, 678);
    // A value that cannot be split leaves the parts of the last one that could.
    date_time_parts(make(1999, 12, 31));
    // Depends on the call just before it: 1e300 cannot be split, so the year 1999 of that call is
    // still reported.
    EXPECT_EQ(date_time_parts(1e300).year, 1999);
    EXPECT_EQ(date_time_parts(-5).year, 1601);  // negative values count as 0
}

TEST(DateTime, TextForms) {
    const double t = make(2001, 3, 5, 9, 5, 7);
    // The first field of these forms is padded with a blank and the later ones with zeros; the ISO
    // form pads with zeros throughout.
    EXPECT_EQ(date_text_eu(t), " 5.03.2001");
    EXPECT_EQ(date_text_us(t), " 3/05/2001");
    EXPECT_EQ(date_text_iso(t), "2001-03-05");
    EXPECT_EQ(time_text_24(t), " 9:05:07");
    EXPECT_EQ(time_text_12(t), " 9:05:07a");
    struct Case {
        int hour, minute;
        // Hours 0 and 12 are both written as 12 and differ in the letter; from 13 on, 12 is
        // subtracted.
        const char* text;
    } twelve[] = {{0, 0, "12:00:00a"},  {0, 30, "12:30:00a"},  {11, 59, "11:59:00a"},
                  {12, 0, "12:00:00p"}, {13, 30, " 1:30:00p"}, {23, 5, "11:05:00p"}};
    for (const Case& c : twelve)
        EXPECT_EQ(time_text_12(make(2001, 1, 1, c.hour, c.minute)), c.text) << c.hour;
    // A year that FileTime can hold but four digits cannot: the text stops at 9999 and keeps month
    // and day.
    SystemTime far;
    far.year = 30000;
    far.month = 6;
    far.day = 1;
    FileTime time;
    ASSERT_TRUE(system_time_to_file_time(far, time));
    EXPECT_EQ(date_text_iso(date_time_of(time)), "9999-06-01");
}

TEST(DateTime, LocalAndUtcThroughTheTimeZone) {
    // In POSIX notation CET-1 lies one hour ahead of UTC, and summer time adds another, so noon is
    // 11:00 UTC in January and 10:00 in July. tzset makes the C library read the variable again.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_DOUBLE_EQ(date_time_utc(make(2001, 1, 15, 12)), make(2001, 1, 15, 11));
    EXPECT_DOUBLE_EQ(date_time_utc(make(2001, 7, 15, 12)), make(2001, 7, 15, 10));
    EXPECT_DOUBLE_EQ(date_time_local(make(2001, 7, 15, 10)), make(2001, 7, 15, 12));
    EXPECT_DOUBLE_EQ(date_time_local(make(2001, 12, 31, 23, 30)), make(2002, 1, 1, 0, 30));
    EXPECT_EQ(date_time_utc(0), 0);  // it would fall before 1601
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_DOUBLE_EQ(date_time_utc(make(2001, 7, 15, 12)), make(2001, 7, 15, 12));
    unsetenv("TZ");
    tzset();
}

TEST(DateTime, NumbersAndFileTimes) {
    // FileTime counts steps of 100 ns, ten million to the second. Negative values and NaN become
    // 0, and values too large stop at the maximum.
    EXPECT_EQ(file_time_of(1.0), 10000000u);
    EXPECT_EQ(file_time_of(-1), 0u);
    EXPECT_EQ(file_time_of(std::nan("")), 0u);
    EXPECT_EQ(file_time_of(1e300), UINT64_MAX);
    // 1970 in the count: 11644473600 seconds.
    EXPECT_EQ(make(1970, 1, 1), 11644473600.0);
    SystemTime back;
    EXPECT_FALSE(file_time_to_system_time(uint64_t{1} << 63, back));
}

TEST(DateTime, CalendarPartsAndBack) {
    struct Case {
        int year, month, day, weekday;
    } dates[] = {
        {1601, 1, 1, 1},
        {2000, 2, 29, 2},
        {2026, 12, 18, 5},
        {30827, 12, 31, 5},
    };
    for (const Case& c : dates) {
        SystemTime t;
        // The weekday is left alone, because the conversion back has to work it out from the date.
        // Hour and millisecond are set to show that the time of day survives.
        t.year = c.year, t.month = c.month, t.day = c.day, t.hour = 23, t.millisecond = 7;
        FileTime time = 0;
        ASSERT_TRUE(system_time_to_file_time(t, time)) << c.year;
        SystemTime back;
        ASSERT_TRUE(file_time_to_system_time(time, back));
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(back.weekday, c.weekday) << c.year;
        EXPECT_EQ(back.hour, 23);
        EXPECT_EQ(back.millisecond, 7);
    }
    // Dates the conversion must refuse, not adjust. 1900 is no leap year, 1600 and 30828 lie just
    // outside the accepted years, and 257 would pass as 1 if month or day were cut to a byte.
    struct Bad {
        int year, month, day;
    } outside[] = {
        {1900, 2, 29},  {2001, 4, 31},  {2001, 13, 1}, {2001, 257, 1},
        {2001, 1, 257}, {1600, 12, 31}, {30828, 1, 1}, {2001, 0, 1},
    };
    for (const Bad& b : outside) {
        SystemTime t;
        t.year = b.year, t.month = b.month, t.day = b.day;
        FileTime time = 0;
        EXPECT_FALSE(system_time_to_file_time(t, time)) << b.year << "-" << b.month << "-" << b.day;
    }
}

class FixedClock final : public Clock {
  public:
    uint64_t now_ms() override { return 0; }
    // The second is not assigned, so the expected 14:30:00.500 relies on LocalTime starting it at
    // zero.
    LocalTime local_time() override {
        LocalTime t;
        t.year = 2026;
        t.month = 12;
        t.day = 18;
        t.hour = 14;
        t.minute = 30;
        t.millisecond = 500;
        return t;
    }
    bool set_wall_clock(FileTime) override { return false; }
};

TEST(DateTime, NowComesFromTheClocksLocalTime) {
    FixedClock clock;
    EXPECT_DOUBLE_EQ(date_time_now(clock), make(2026, 12, 18, 14, 30, 0, 500));
}

}  // namespace
}  // namespace kv
