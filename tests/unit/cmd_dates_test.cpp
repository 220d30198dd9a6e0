// Free-form dates and times: the canonical results and the reasons for refusal.
#include "cmd/dates.h"
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/timers.h"
#include "tests/support/harness.h"
#include <cstring>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Zones are converted to local time, so the tests run on UTC.
class DatesEnv {
public:
    // TZ is recorded before it is replaced, since the text getenv points to may change once setenv
    // runs; old therefore holds a copy. UTC0 makes local time equal UTC, so a row such as "21:00
    // EST" has one fixed answer wherever the tests run.
    DatesEnv()
    {
        const char *tz = getenv("TZ");
        // An unset TZ and an empty one are different settings, so had records whether there was
        // one at all; old alone could not tell them apart.
        had = tz != nullptr;
        if (had)
            old = tz;
        setenv("TZ", "UTC0", 1);
        // localtime_r is not required to reread TZ by itself, so tzset must follow the change for
        // today() to see it.
        tzset();
    }
    // Puts the zone back as it was found, by unsetting TZ if there was none, and applies it with
    // tzset so that later tests in the same process get their own zone again.
    ~DatesEnv()
    {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had;
    // Meaningful only when had is true.
    std::string old;
};

// One row of the conversion table: either result or msg is set, and the one that is null tells the
// test which outcome to expect.
struct DateCase {
    const char *name;
    const char *text;
    // With mode 0 a plain date comes back as 8 digits; with mode 1 it gets " 00:00:00". Mode 2
    // lets the hour pass 24, so 25:00:00 is kept, where mode 1 refuses it.
    int mode;
    const char *result;   // null: refused with msg
    const char *msg;
};

// Zone rows are worked out in UTC. EST is five hours behind, so 21:00 EST becomes 02:00 on the
// 26th. In ZoneThenDelta, 23:00 pst is 07:00 on the 26th, and +1d then makes it the 27th. A year
// added to 29-Feb-2024 lands on 1 March, as 2025 has no such day. 12/25/2024 can be read one way
// only and 12/12/2024 means the same both ways, but 01/02/2024 has two readings and is refused. A
// fraction of .7 rounds 10:59:59 up, and the carry runs through to the hour.
const DateCase dateCases[] = {
    {"DayMonYear", "25-Dec-2024", 1, "20241225 00:00:00", nullptr},
    {"MonDayYear", "Dec 25 2024", 1, "20241225 00:00:00", nullptr},
    {"MonDayCommaYear", "Dec 25, 2024", 1, "20241225 00:00:00", nullptr},
    {"IsoDate", "2024-12-25", 1, "20241225 00:00:00", nullptr},
    {"SlashMDY", "12/25/2024", 1, "20241225 00:00:00", nullptr},
    {"DotDMY", "25.12.2024", 1, "20241225 00:00:00", nullptr},
    {"DateOnlyMode0", "25-Dec-2024", 0, "20241225", nullptr},
    {"SameDayMonth", "12/12/2024", 1, "20241212 00:00:00", nullptr},
    {"Ambiguous", "01/02/2024", 1, nullptr, "Day and month are ambiguous"},
    {"CompactT", "20241225T1430", 1, "20241225 14:30:00", nullptr},
    {"CompactBlank", "20241225 9:05:07", 1, "20241225 09:05:07", nullptr},
    {"FourteenDigits", "20240305120000", 1, "20240305 12:00:00", nullptr},
    {"NineDigits", "202412251", 1, nullptr, "Numeric date too long"},
    {"IsoT", "2024-12-25T08:15:30", 1, "20241225 08:15:30", nullptr},
    {"DateAndTimeWords", "25 Dec 2024 9:30pm", 1, "20241225 21:30:00", nullptr},
    {"TwelveAm", "25-Dec-2024 12am", 1, "20241225 12:00:00", nullptr},
    {"OddDigits", "25-Dec-2024 930", 1, "20241225 09:30:00", nullptr},
    {"Midnight24", "25-Dec-2024 24:00:00", 1, "20241225 24:00:00", nullptr},
    {"Past24", "25-Dec-2024 24:00:01", 1, nullptr, "Invalid minutes or seconds"},
    {"Hours25Elapsed", "25-Dec-2024 25:00:00", 2, "20241225 25:00:00", nullptr},
    {"Hours25", "25-Dec-2024 25:00:00", 1, nullptr, "Invalid hours"},
    {"Minutes60", "25-Dec-2024 10:60", 1, nullptr, "Invalid minutes"},
    {"FractionCarries", "25-Dec-2024 10:59:59.7", 1, "20241225 11:00:00", nullptr},
    {"LeapDay", "29-Feb-2024", 1, "20240229 00:00:00", nullptr},
    {"NotLeapDay", "29-Feb-2023", 1, nullptr, "Day out of range"},
    {"Century", "29-Feb-1900", 1, nullptr, "Day out of range"},
    {"Gmt", "25-Dec-2024 12:00 gmt", 1, "20241225 12:00:00", nullptr},
    {"Est", "25-Dec-2024 21:00 EST", 1, "20241226 02:00:00", nullptr},
    {"OffsetEast", "25-Dec-2024 12:00 +0100", 1, "20241225 11:00:00", nullptr},
    {"UnknownZone", "25-Dec-2024 12:00 xyz", 1, nullptr, "Unknown timezone"},
    {"Asctime", "Tue Mar  5 12:00:00 2024", 1, "20240305 12:00:00", nullptr},
    {"AsctimeZone", "Tue Mar  5 12:00:00 EST 2024", 1, "20240305 17:00:00", nullptr},
    {"DeltaDays", "29-Feb-2024 +1d", 1, "20240301 00:00:00", nullptr},
    {"DeltaYearOnLeapDay", "29-Feb-2024 +1y", 1, "20250301 00:00:00", nullptr},
    {"DeltaMonthsBack", "15-Jan-2024 -2 months", 1, "20231115 00:00:00", nullptr},
    {"DeltaWeeks", "25-Dec-2024 +2 weeks", 1, "20250108 00:00:00", nullptr},
    {"DeltaHours", "25-Dec-2024 23:00 +1:30", 1, "20241226 00:30:00", nullptr},
    {"DeltaBadUnit", "25-Dec-2024 +3 fortnights", 1, nullptr, "Invalid units in delta time"},
    {"Inconsistent", "25-Dec/2024", 1, nullptr, "Inconsistent date separators"},
    {"TooFew", "25-Dec", 1, nullptr, "Too few fields in date"},
    {"TwoWords", "Dec-Jan-2024", 1, nullptr, "Too many non-numeric fields in date"},
    {"BadMonth", "25-Foo-2024", 1, nullptr, "Unknown month"},
    {"ShortYear", "25-Dec-4", 1, nullptr, "Too few digits in year"},
    {"TwoDigitYear", "25-Dec-99", 1, "19991225 00:00:00", nullptr},
    {"LongYear", "12/25/20245", 1, nullptr, "Too many digits in year"},
    {"MonthRange", "2024-13-01", 1, nullptr, "Month out of range"},
    {"ZeroField", "0/5/2024", 1, nullptr, "Day or month out of range"},
    {"BadWeekday", "Funday, 25-Dec-2024", 1, nullptr, "Unrecognized day of week"},
    {"Extraneous", "25-Dec-2024 10:00 gmt junk", 1, nullptr, "Extraneous material at end"},
    {"TooManyFields", "25-Dec-2024 1:2:3:4", 1, nullptr, "Too many time fields"},
    {"TooManyDigits", "25-Dec-2024 1234567", 1, nullptr, "Too many time digits"},
    {"MonDayCommaYearTime", "Dec 25, 2024 10:00", 1, "20241225 10:00:00", nullptr},
    {"YearMonDay", "2024 Dec 25", 1, "20241225 00:00:00", nullptr},
    {"BlanksAroundSep", "25 - Dec - 2024", 1, "20241225 00:00:00", nullptr},
    {"UnderscoreTime", "2024-12-25_08:00", 1, "20241225 08:00:00", nullptr},
    {"ColonTime", "25-Dec-2024:08:00", 1, "20241225 08:00:00", nullptr},
    {"PmDots", "25-Dec-2024 9:30 p.m.", 1, "20241225 21:30:00", nullptr},
    {"OffsetWestParen", "25-Dec-2024 12:00 -0500 (EST)", 1, "20241225 17:00:00", nullptr},
    {"ZoneThenDelta", "25-Dec-2024 23:00 pst +1d", 1, "20241227 07:00:00", nullptr},
    {"WeekdayWithDate", "Wed, 25-Dec-2024 10:00", 1, "20241225 10:00:00", nullptr},
    {"UnknownWord", "fooday", 1, nullptr, "Unknown date-time word"},
    {"TooLong", "25-Dec-2024                                                                                                                        ", 1, nullptr, "Date-time string too long"},
};

class DatesTable : public ::testing::TestWithParam<DateCase> {};

// Runs one row in either direction: a good text must give the exact result, and a bad one must
// give null with the exact reason in cmdatemsg.
TEST_P(DatesTable, Converts)
{
    DatesEnv env;
    const DateCase &c = GetParam();
    const char *r = cmcvtdate(c.text, c.mode);
    if (c.result) {
        ASSERT_NE(r, nullptr) << c.text << ": " << (cmdatemsg ? cmdatemsg : "");
        EXPECT_STREQ(r, c.result) << c.text;
        // A success must also leave cmdatemsg null, so that a reason from an earlier refusal is
        // not taken for one from this call.
        EXPECT_EQ(cmdatemsg, nullptr);
    } else {
        EXPECT_EQ(r, nullptr) << c.text << " gave " << (r ? r : "");
        ASSERT_NE(cmdatemsg, nullptr);
        EXPECT_STREQ(cmdatemsg, c.msg) << c.text;
    }
}

// The name column becomes part of the gtest name, so a new row needs a unique name made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dates, DatesTable, ::testing::ValuesIn(dateCases),
                         [](const ::testing::TestParamInfo<DateCase> &i) { return std::string(i.param.name); });

// Builds the expected text for a day counted from now, with the time part appended as given,
// including its leading blank. On 31 December 2024, today(1, " 10:15:00") gives "20250101
// 10:15:00". The step of 86400 seconds equals one calendar day because a DatesEnv is in force in
// the tests that call this; in a zone with summer time it could miss.
std::string today(long plusdays, const char *time)
{
    time_t t = time_t(std::time(nullptr)) + plusdays * 86400;
    struct tm tm;
    localtime_r(&t, &tm);
    char b[40];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(b, sizeof b, "%04d%02d%02d%s", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, time);
    return b;
}

// The expected values are computed from the clock at run time, because these texts have no fixed
// answer.
TEST(DatesRelative, WordsAndTimesOfToday)
{
    DatesEnv env;
    EXPECT_EQ(std::string(cmcvtdate("9:30pm", 1)), today(0, " 21:30:00"));
    EXPECT_EQ(std::string(cmcvtdate("today", 1)), today(0, " 00:00:00"));
    EXPECT_EQ(std::string(cmcvtdate("tomorrow 10:15", 1)), today(1, " 10:15:00"));
    // Words may be shortened and in mixed case. A relative day keeps its time part even in mode 0,
    // unlike a plain date such as 25-Dec-2024.
    EXPECT_EQ(std::string(cmcvtdate("Yest", 0)), today(-1, " 00:00:00"));
    EXPECT_EQ(std::string(cmcvtdate("today +1d", 0)), today(1, " 00:00:00"));
    // A number after a leading colon is taken as the hour, not as minutes.
    EXPECT_EQ(std::string(cmcvtdate(":05", 1)), today(0, " 05:00:00"));
    // Now and the empty text are the current time; allow for a second ticking over.
    std::string a = cmcvtdate("", 1), b = cmcvtdate("now", 1);
    // Just the date digits of the empty text are compared; the time of day is checked for its
    // layout alone.
    EXPECT_EQ(a.substr(0, 8), today(0, ""));
    EXPECT_TRUE(cmvdate(a.c_str()));
    EXPECT_TRUE(cmvdate(b.c_str()));
}

// Tries the seven weekday names, so whatever day the test runs on, both today's own name and the
// six others are covered.
TEST(DatesRelative, WeekdayIsNextOccurrence)
{
    DatesEnv env;
    static const char *names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    time_t t = std::time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    for (int wd = 0; wd < 7; wd++) {
        // Adding 7 keeps the left side of % from going negative. On a Wednesday (3), Monday (1)
        // gives (1 - 3 + 7) % 7 = 5 days ahead. Today's own name gives 0, so it means today, even
        // when 8:00 has already passed.
        long ahead = (wd - tm.tm_wday + 7) % 7;
        std::string text = std::string(names[wd]).substr(0, 3) + " 8:00";
        const char *r = cmcvtdate(text.c_str(), 1);
        ASSERT_NE(r, nullptr) << text;
        EXPECT_EQ(std::string(r), today(ahead, " 08:00:00")) << text;
    }
}

// cmcvtdate returns a pointer that callers keep while they convert further dates, as cmdiffdate's
// two operands would suggest, so a result must outlive at least the 20 calls made here.
TEST(DatesResults, StayValidWhileLaterOnesAreMade)
{
    const char *first = cmcvtdate("2024-12-25", 1);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 20; i++)
        ASSERT_NE(cmcvtdate("1999-01-01 10:00", 1), nullptr);
    EXPECT_STREQ(first, "20241225 00:00:00");
    // qzcvtdate differs from cmcvtdate on failure: it returns a marker text instead of null.
    EXPECT_STREQ(qzcvtdate("nonsense", 1), "<BAD_DATE_OR_TIME>");
}

// The arguments of cmdelta are the base date and time (six numbers), a sign of 1 or -1, then the
// years, months, days, hours, minutes and seconds to move by.
TEST(DatesDelta, MonthsCarryAndBorrowYears)
{
    EXPECT_STREQ(cmdelta(2024, 12, 15, 0, 0, 0, 1, 0, 12, 0, 0, 0, 0), "20251215 00:00:00");
    // Thirteen months back from January 2024 is one full year and one month more: January 2023,
    // then December 2022.
    EXPECT_STREQ(cmdelta(2024, 1, 15, 0, 0, 0, -1, 0, 13, 0, 0, 0, 0), "20221215 00:00:00");
    EXPECT_STREQ(cmdelta(2024, 3, 1, 0, 30, 0, -1, 0, 0, 0, 1, 0, 0), "20240229 23:30:00");
    // The base date is checked before anything is added: 30 February is refused although one day
    // later could be worked out.
    EXPECT_EQ(cmdelta(2024, 2, 30, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0), nullptr);
    EXPECT_STREQ(cmdatemsg, "Base day out of range");
    EXPECT_EQ(cmdelta(9999, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0), nullptr);
    EXPECT_STREQ(cmdatemsg, "Result year out of range");
    // The largest 32-bit amounts must end in a refusal and not in a wrapped date that looks
    // plausible.
    EXPECT_EQ(cmdelta(2024, 1, 1, 0, 0, 0, 1, 0, 2147483647, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(cmdelta(2024, 1, 1, 0, 0, 0, -1, 0, 0, 2147483647, 2147483647, 0, 0), nullptr);
    EXPECT_STREQ(cmdatemsg, "Result year out of range");
}

// The canonical layout is 8 digits, a blank or T, then hh:mm:ss. The date alone is not enough, and
// null is answered with 0.
TEST(DatesLayout, CanonicalCheck)
{
    EXPECT_EQ(cmvdate("20241225 10:00:00"), 1);
    EXPECT_EQ(cmvdate("20241225T10:00:00"), 1);
    EXPECT_EQ(cmvdate("20241225 10-00:00"), 0);
    EXPECT_EQ(cmvdate("20241225"), 0);
    EXPECT_EQ(cmvdate(nullptr), 0);
}

// One delta time and what delta2sec makes of it.
struct DeltaSecCase {
    const char *name;
    const char *text;
    // 0 is success, -1 a text that is malformed or has a refused unit, and -2 a value too large to
    // hold.
    int rc;
    long secs;
};

// A number without a unit counts as hours: +90 is 90 * 3600 = 324000. In +2-1:00:30.5 the days
// stand before the dash and the half second rounds up, so 30.5 counts as 31. Weeks and months are
// refused here, though cmcvtdate takes both after a date.
const DeltaSecCase deltaSecCases[] = {
    {"OneDay", "+1d", 0, 86400},
    {"MinusHoursMinutes", "-2:30", 0, -9000},
    {"DaysWordThenTime", "+1 days 2:00", 0, 93600},
    {"BareNumberIsHours", "+90", 0, 324000},
    {"DaysDashTime", "+2-1:00:30.5", 0, 2 * 86400 + 3600 + 31},
    {"WeeksRefused", "+1w", -1, 0},
    {"OtherUnitRefused", "+1 months", -1, 0},
    {"NoSign", "1d", -1, 0},
    {"Empty", "", -1, 0},
    {"BadFraction", "+0:00:01.5x", -1, 0},
    {"Unfinished", "+1:", -1, 0},
    {"DaysOverflow", "+999999999999999d", -2, 0},
};

class DatesDeltaSec : public ::testing::TestWithParam<DeltaSecCase> {};

TEST_P(DatesDeltaSec, Reads)
{
    const DeltaSecCase &c = GetParam();
    // No row expects 12345, so a success that failed to store a value would show up.
    long v = 12345;
    EXPECT_EQ(delta2sec(c.text, &v), c.rc) << c.text;
    if (c.rc == 0) {
        EXPECT_EQ(v, c.secs) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, DatesDeltaSec, ::testing::ValuesIn(deltaSecCases),
                         [](const ::testing::TestParamInfo<DeltaSecCase> &i) { return std::string(i.param.name); });

// The result is the first date minus the second. Zero seconds are left out, and so is a zero time
// when there are days: "-7d", but "+0:00" for equal dates. From 28 February 23:30 to 1 March 2024
// is one day and 30 minutes, since the 29th lies between.
TEST(DatesDiff, SignedDifference)
{
    DatesEnv env;
    EXPECT_STREQ(cmdiffdate("2024-03-05 12:00", "2024-03-05 12:00"), "+0:00");
    EXPECT_STREQ(cmdiffdate("2024-03-06 12:00:01", "2024-03-05 12:00"), "+1d0:00:01");
    EXPECT_STREQ(cmdiffdate("2024-03-01", "2024-02-28 23:30"), "+1d0:30");
    EXPECT_STREQ(cmdiffdate("2024-03-01", "2024-03-08"), "-7d");
    EXPECT_STREQ(cmdiffdate("2024-03-01 10:00", "2024-03-01 11:15:30"), "-1:15:30");
    EXPECT_EQ(cmdiffdate("bogus", "2024-03-01"), nullptr);
}

// The second argument picks the layout, 1 to 4. A date with an impossible day or month, or an
// unknown layout number, comes back as it was given.
TEST(DatesShuffle, Layouts)
{
    EXPECT_STREQ(shuffledate("20240305 12:00:00", 1), "2024-Mar-05 12:00:00");
    EXPECT_STREQ(shuffledate("20240305 12:00:00", 2), "05-Mar-2024 12:00:00");
    EXPECT_STREQ(shuffledate("20240305 12:00:00", 3), "20240305120000");
    EXPECT_STREQ(shuffledate("20240305 12:00:00", 4), "Tue Mar  5 12:00:00 2024");
    // A trailing line end is dropped, and a missing time is shown as midnight.
    EXPECT_STREQ(shuffledate("20241225\r\n", 4), "Wed Dec 25 00:00:00 2024");
    EXPECT_STREQ(shuffledate("20240332 12:00:00", 1), "20240332 12:00:00");
    EXPECT_STREQ(shuffledate("20240332 12:00:00", 2), "20240332 12:00:00");
    EXPECT_STREQ(shuffledate("20241325", 4), "20241325");
    EXPECT_STREQ(shuffledate("20240305", 5), "20240305");
}

// The date field reads one word from the command buffer as a command file would.
class DatesField : public testing::Test {
protected:
    // Makes the parser read cmdbuf as it does for a command file, and clears tt_bell because the
    // output is compared exactly.
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        saved_src = xcmdsrc;
        xcmdsrc = CMD_TF;
        tt_bell = 0;
    }
    void TearDown() override
    {
        xcmdsrc = saved_src;
        tt_bell = 1;
    }
    // Loads one command: cmini first, then the text and its closing zero, then cmres to start
    // parsing it. A test calls it again for a second parse, as the first one uses the line up.
    void line(const std::string &text)
    {
        cmini(0);
        std::memcpy(cmdbuf, text.data(), text.size());
        cmdbuf[text.size()] = 0;
        cmres();
    }
    int saved_src = 0;
};

// The braces make date and time one field in spite of the blank. The return is 0 and not 1 because
// "rest" is still to be read.
TEST_F(DatesField, BracedWordIsConverted)
{
    char *s = nullptr;
    line("{25-Dec-2024 10:00} rest\r");
    EXPECT_EQ(cmdate("", "", &s, 0, nullptr), 0);
    EXPECT_STREQ(s, "20241225 10:00:00");
}

// The fourth argument silences the message: with 0 the reason is printed after a question mark,
// with 1 nothing is printed. The return code is the same.
TEST_F(DatesField, BadDateIsReported)
{
    char *s = nullptr;
    line("29-Feb-2023\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdate("", "", &s, 0, nullptr), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Day out of range\n");
    line("29-Feb-2023\r");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdate("", "", &s, 1, nullptr), CM_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Expected values computed independently with a calendar library.
TEST(DatesDelta, DaysAndTimeAcrossMonthsAndYears)
{
    // 366 days lead from 29 February 2024 to 1 March 2025 and 34 more to 4 April; the extra second
    // then tips 23:59:59 into the 5th.
    EXPECT_STREQ(cmdelta(2024, 2, 29, 23, 59, 59, 1, 0, 0, 400, 0, 0, 1), "20250405 00:00:00");
    // 2000 is a leap year because it divides by 400, unlike 1900 in the table above.
    EXPECT_STREQ(cmdelta(2000, 3, 1, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0), "20000229 00:00:00");
    EXPECT_STREQ(cmdelta(1999, 12, 31, 12, 0, 0, 1, 0, 0, 0, 36, 0, 0), "20000102 00:00:00");
    EXPECT_STREQ(cmdelta(2024, 1, 1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1), "20231231 23:59:59");
    EXPECT_STREQ(cmdelta(1970, 6, 15, 8, 30, 0, 1, 0, 0, 20000, 5, 45, 30), "20250318 14:15:30");
}

// Malformed texts are refused with a reason, or give a canonical result; never more.
TEST(DatesRobust, OddTextsAreRefusedCleanly)
{
    DatesEnv env;
    static const char *odd[] = {"T", "+", "-", "::::", "25-Dec-2024 +", "99999999999999999999",
                                "Mon,", "(", "2024-12-25T", "9999-12-31 23:59:59 +1d", "Dec",
                                "1/2", "12:", "12:30:45.", "a.m.", "25-Dec-2024 12:00 +0100 (",
                                "+999999999d", "+1:99999999999", "+999999999w +999999999w", "+999999999:999999999:999999999 +1:1", "00000000", "Mon Tue",
                                "Sat Jan 99 12:00:00 2024", "Xyz Abc  1 00:00:00 2024"};
    for (const char *t : odd) {
        const char *r = cmcvtdate(t, 0);
        // In mode 0 a good result may be a bare date of 8 digits, which cmvdate does not accept,
        // so that length is allowed as well.
        if (r)
            EXPECT_TRUE(cmvdate(r) || std::strlen(r) == 8) << t << " gave " << r;
        else
            EXPECT_NE(cmdatemsg, nullptr) << t;
    }
    // One more day would need year 10000, which four digits cannot hold.
    EXPECT_EQ(cmcvtdate("9999-12-31 23:59:59 +1d", 1), nullptr);
    EXPECT_STREQ(cmdatemsg, "Result year out of range");
}

}   // namespace
