// The date and time functions through the built program: conversion and layouts, times
// of day, day-of-year and day-number dates, weekdays, comparisons, differences, delta
// times, local time to UTC, the defaults of now and today, and the failures.
#include "tests/support/harness.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace qztest;

namespace {

// A failing function makes its ECHO fail: only the error line is shown.
const ScriptCase cases[] = {
    {"cvtdate", "echo \\fcvtdate(20240305 09:07:05) \\fcvtdate(5 Mar 2024 9:07:05am)\n",
     "20240305 09:07:05 20240305 09:07:05\n"},
    {"cvtdate_layouts",
     "echo \\fcvtdate(20240305 09:07:05,1)|\\fcvtdate(20240305 09:07:05,2)|"
     "\\fcvtdate(20240305 09:07:05,3)|\\fcvtdate(20240305 09:07:05,4)|"
     "\\fcvtdate(20240305 09:07:05,0)\n",
     "2024-Mar-05 09:07:05|05-Mar-2024 09:07:05|20240305090705|Tue Mar  5 09:07:05 2024|"
     "20240305 09:07:05\n"},
    {"cvtdate_hours_past_24", "echo \\fcvtdate(20240305 25:00:00) \\fntime(20240305 25:00:00)\n",
     "20240305 25:00:00 90000\n"},
    {"cvtdate_bad", "echo \\fcvtdate(xyz)\n", "?<ERROR:ARG_BAD_DATE_OR_TIME:\\fcvtdate()>\n"},
    {"cvtdate_format_not_number", "echo \\fcvtdate(20240305,x)\n",
     "?<ERROR:ARG_NOT_NUMERIC:\\fcvtdate()>\n"},
    {"time_and_seconds",
     "echo \\ftime(20240305 09:07:05) \\fntime(20240305 09:07:05) \\ftod2secs(9:07:05) "
     "\\ftodtosecs(23:59:59)\n",
     "09:07:05 32825 32825 86399\n"},
    {"dayofyear", "echo \\fdayofyear(20241231) \\fdoy(20240301 12:00) \\fjdate(20230301)\n",
     "2024366 2024061 12:00:00 2023060\n"},
    {"doy2date", "echo \\fdoy2date(2024366) \\fdoytodate(2024060) \\fdoy2date(2024061 9:30)\n",
     "20241231 20240229 20240301 09:30:00\n"},
    {"doy2date_bad", "echo \\fdoy2date(2024400)\n", "?<ERROR:ARG_BAD_DATE:\\fdoy2date()>\n"},
    {"doy2date_common_366", "echo \\fdoy2date(2023366)\n",
     "?<ERROR:ARG_BAD_DATE:\\fdoy2date()>\n"},
    {"dayofyear_bad", "echo \\fdayofyear(xyz)\n", "?<ERROR:ARG_BAD_DATE:\\fdayofyear()>\n"},
    {"mjd", "echo \\fmjd(20000101) \\fmjd(18581117) \\fmjd(18000101) \\fmjd(1 Jan 2024)\n",
     "51544 0 -21504 60310\n"},
    {"mjd2date",
     "echo \\fmjd2date(51544) \\fmjd2date(-1) \\fmjdtodate(51544+1) \\fmjd2date(0)\n",
     "20000101 18581116 20000102 18581117\n"},
    {"mjd2date_not_number", "echo \\fmjd2date(x)\n", "?<ERROR:ARG_NOT_NUMERIC:\\fmjd2date()>\n"},
    {"mjd2date_too_big", "echo \\fmjd2date(99999999999)\n",
     "?<ERROR:ARG_OUT_OF_RANGE:\\fmjd2date()>\n"},
    {"mjd_bad", "echo \\fmjd(20241345)\n", "?<ERROR:ARG_BAD_DATE:\\fmjd()>\n"},
    {"weekdays",
     "echo \\fday(20240101) \\fnday(20240101) \\fday(18581117) \\fday(18000101) "
     "\\fnday(18000101) \\fday(20240303)\n",
     "Mon 1 Wed Wed 3 Sun\n"},
    {"weekday_bad", "echo \\fday(xyz)\n", "?<ERROR:ARG_BAD_DATE:\\fday()>\n"},
    {"n2time", "echo \\fn2time(3661) \\fn2time(360000) \\fntotime(0) \\fn2time(3600*2+1)\n",
     "01:01:01 100:00:00 00:00:00 02:00:01\n"},
    {"n2time_negative", "echo \\fn2time(-5)\n", "?<ERROR:ARG_OUT_OF_RANGE:\\fn2time()>\n"},
    {"n2time_not_number", "echo \\fn2time(abc)\n", "?<ERROR:ARG_NOT_NUMERIC:\\fn2time()>\n"},
    {"cmpdates",
     "echo \\fcmpdates(20240101,20231231) \\fcmpdates(20240101,20240101) "
     "\\fcmpdates(20231231,20240101) \\fcmpdates(20240101,20240101 00:00:01)\n",
     "1 0 -1 -1\n"},
    {"cmpdates_bad", "echo \\fcmpdates(xx,20240101)\n", "?<ERROR:BAD_DATE:\\fcmpdates()>\n"},
    {"diffdates",
     "echo \\fdiffdates(20240302,20240228) \\fdiffdates(20240101 10:00,20240101 12:30) "
     "\\fdiffdates(20240102 01:02:03,20240101)\n",
     "+3d -2:30 +1d1:02:03\n"},
    {"diffdates_bad", "echo \\fdiffdates(xx)\n", "?<ERROR:BAD_DATE:\\fdiffdates()>\n"},
    {"delta2secs", "echo \\fdelta2secs(+1d2:00) \\fdeltatosecs(-1:30) \\fdelta2secs(+1 days 2:00)\n",
     "93600 -5400 93600\n"},
    {"delta2secs_bad", "echo \\fdelta2secs(xyz)\n", "?<ERROR:BAD_DELTA_TIME:\\fdelta2secs()>\n"},
    {"delta2secs_overflow", "echo \\fdelta2secs(+200000000000000d)\n",
     "?<ERROR:OVERFLOW:\\fdelta2secs()>\n"},
    {"utcdate_on_utc", "echo \\futcdate(20240305 09:07:05)\n", "20240305 09:07:05\n"},
    {"utcdate_bad", "echo \\futcdate(xyz)\n", "?<ERROR:BAD_DATE:\\futcdate()>\n"},
    // The defaults: now and today, in the shapes they must have (the weekday and day
    // number agree with the clock variables unless midnight passes in between).
    {"defaults",
     "echo \\flength(\\fcvtdate()) \\flength(\\ftime()) \\flength(\\fdayofyear())\n"
     "if equal \\fday() \\v(day) if = \\fnday() \\v(nday) if = \\fmjd() \\fmjd(\\v(ndate)) "
     "echo same\n",
     "17 8 16\nsame\n"},
};

class DateFunctions : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(DateFunctions, Result) { expect_script(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Functions, DateFunctions, ::testing::ValuesIn(cases),
                         [](const auto &i) { return std::string(i.param.name); });

// Local time east and west of UTC: \futcdate moves the clock by the zone's offset, across
// a day boundary too.
TEST(DateFunctionsZone, UtcdateMovesByTheOffset)
{
    struct {
        const char *tz, *out;
    } zones[] = {
        {"QZT-2", "20240305 07:07:05 20240304 23:00:00\n"},
        {"QZT5", "20240305 14:07:05 20240305 06:00:00\n"},
    };
    for (const auto &z : zones) {
        RunOptions opt;
        opt.env = {{"TZ", z.tz}};
        RunResult r = run_script("echo \\futcdate(20240305 09:07:05) \\futcdate(20240305 01:00)\n"
                                 "exit\n", opt);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.out, z.out) << z.tz;
    }
}

// Within an hour of a change of the offset, and where daylight-saving time is half an
// hour: the zone's real offset at that moment.
TEST(DateFunctionsZone, UtcdateAtAChangeOfTheOffset)
{
    struct {
        const char *tz, *in, *out;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", "20240310 03:30:00", "20240310 07:30:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "20240310 01:30:00", "20240310 06:30:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "20241103 03:30:00", "20241103 08:30:00"},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "20240115 12:00:00", "20240115 01:00:00"},
        {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", "20240715 12:00:00", "20240715 01:30:00"},
    };
    for (const auto &c : cases) {
        RunOptions opt;
        opt.env = {{"TZ", c.tz}};
        RunResult r = run_script(std::string("echo \\futcdate(") + c.in + ")\nexit\n", opt);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.out, std::string(c.out) + "\n") << c.tz << " " << c.in;
    }
}

// The program directory is where the program was started from.
TEST(DateFunctionsCalendar, ExedirIsTheProgramsDirectory)
{
    char buf[PATH_MAX];
    ASSERT_TRUE(realpath(QZ_BINARY, buf));
    std::string dir = buf;
    dir.erase(dir.rfind('/') + 1);
    RunResult r = run_script("echo \\v(exedir)\nexit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, dir + "\n");
}

}  // namespace
