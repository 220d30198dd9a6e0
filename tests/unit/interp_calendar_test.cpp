// Calendar routines: Modified Julian Day numbers and day-of-year dates against Python's
// datetime, the known dates and limits, today's compact texts, and the program directory.
#include "interp/functions.h"
#include "core/startup.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// These wrappers give the three routines one signature, so that a table row can hold a pointer to
// any of them; the day number becomes decimal text.
std::string mjdtext(const char *s) { return std::to_string(mjd(s)); }
std::string zjtext(const char *s) { return zjdate(s); }
std::string jztext(const char *s) { return jzdate(s); }

struct Known {
    const char *label;
    std::string (*routine)(const char *);
    const char *in, *out;
};

void PrintTo(const Known &k, std::ostream *os) { *os << k.label; }

// March 1 is day 31+29+1 = 61 in the leap years 2024 and 2000, but day 60 in 2023 and in 1900, a
// century year that is not leap. Empty input gives 0 from each routine. Malformed input gives -1,
// which for mjd is also the number of 1858-11-16. A time after the date is carried along, and
// jzdate completes 12:00 to 12:00:00.
const Known known[] = {
    {"mjd_epoch", mjdtext, "18581117", "0"},
    {"mjd_y2000", mjdtext, "20000101", "51544"},
    {"mjd_day_before_epoch", mjdtext, "18581116", "-1"},
    {"mjd_with_time", mjdtext, "20240305 09:07:05", "60374"},
    {"mjd_seven_characters", mjdtext, "2024022", "-1"},
    {"mjd_separators", mjdtext, "2024-01-01", "-1"},
    {"mjd_empty", mjdtext, "", "0"},
    {"mjd_first_day", mjdtext, "00010101", "-678575"},
    {"mjd_last_day", mjdtext, "99991231", "2973483"},

    {"zj_leap_march", zjtext, "20240301", "2024061"},
    {"zj_common_march", zjtext, "20230301", "2023060"},
    {"zj_with_time", zjtext, "20240301 12:00:00", "2024061 12:00:00"},
    {"zj_leap_last", zjtext, "20241231", "2024366"},
    {"zj_century_common", zjtext, "19000301", "1900060"},
    {"zj_quad_century_leap", zjtext, "20000301", "2000061"},
    {"zj_empty", zjtext, "", "0"},
    {"zj_bad_month", zjtext, "20241301", "-1"},
    {"zj_month_zero", zjtext, "20240001", "-1"},
    {"zj_short", zjtext, "2024030", "-1"},

    {"jz_leap_day", jztext, "2024060", "20240229"},
    {"jz_common_last", jztext, "2023365", "20231231"},
    {"jz_leap_last", jztext, "2024366", "20241231"},
    {"jz_first", jztext, "2023001", "20230101"},
    {"jz_with_time", jztext, "2024061 12:00", "20240301 12:00:00"},
    {"jz_too_big", jztext, "2023367", "-1"},
    {"jz_common_366", jztext, "2023366", "-1"},   // no such day
    {"jz_day_zero", jztext, "2023000", "-1"},
    {"jz_bad_time", jztext, "2024061 99:99", "-1"},
    {"jz_not_digits", jztext, "2024x61", "-1"},
    {"jz_short", jztext, "202406", "-1"},
    {"jz_empty", jztext, "", "0"},
};

class KnownDates : public ::testing::TestWithParam<Known> {};
// The row picks the routine, so the same body serves all three conversions.
TEST_P(KnownDates, Result) { EXPECT_EQ(GetParam().routine(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Calendar, KnownDates, ::testing::ValuesIn(known),
                         [](const auto &i) { return std::string(i.param.label); });

TEST(Calendar, InverseOfKnownNumbers)
{
    // These are the same pairs as in the table above, taken backwards, including both ends of the
    // range.
    EXPECT_STREQ(mjd2date(51544), "20000101");
    EXPECT_STREQ(mjd2date(0), "18581117");
    EXPECT_STREQ(mjd2date(-1), "18581116");
    EXPECT_STREQ(mjd2date(-678575), "00010101");
    EXPECT_STREQ(mjd2date(2973483), "99991231");
    EXPECT_EQ(mjdwday(0), 3);    // a Wednesday
    EXPECT_EQ(mjdwday(-1), 2);   // before day 0 too
    // Day 0 is weekday 3, so this is (-7+3) modulo 7. The C remainder of -4 is -4, and a negative
    // result has to be brought back into 0 to 6.
    EXPECT_EQ(mjdwday(-7), 3);
    EXPECT_EQ(isleapyear(2000), 1);
    EXPECT_EQ(isleapyear(1900), 0);
    EXPECT_EQ(isleapyear(2024), 1);
    EXPECT_EQ(isleapyear(2023), 0);
}

// Every 61st day from year 1 to 9999, and the days around each February's end, as
// Python's datetime sees them: the date, its day number, day of year and weekday.
struct PyDay {
    std::string date;
    // The Modified Julian Day number, negative before 1858-11-17.
    long n;
    std::string doy;
    // 0 is Sunday, as in mjdwday.
    int wday;
};

// Runs a short Python script and parses its output, four fields to a line. If Python cannot be run
// the vector comes back empty, and the caller's size check reports it.
std::vector<PyDay> python_days()
{
    // Subtracting e, the ordinal of 1858-11-17, turns Python's day count into a Modified Julian
    // Day. The February dates are taken in every seventh year: March 1 and the two days before it,
    // which are February 28 and 29 in a leap year. The set removes duplicates, and isoweekday()%7
    // maps Sunday from 7 to 0.
    const char *prog =
        "import datetime as d\n"
        "e=d.date(1858,11,17).toordinal()\n"
        "s=set(range(d.date(1,1,1).toordinal(),d.date(9999,12,31).toordinal()+1,61))\n"
        "for y in range(1,10000,7):\n"
        "  m=d.date(y,3,1).toordinal()\n"
        "  s.update((m-2,m-1,m))\n"
        "for o in sorted(s):\n"
        "  x=d.date.fromordinal(o)\n"
        "  print('%04d%02d%02d'%(x.year,x.month,x.day),o-e,'%04d%03d'%(x.year,x.timetuple().tm_yday),"
        "x.isoweekday()%7)\n";
    // The script travels in an environment variable, because the shell does not parse the expanded
    // text again and its quotes and parentheses need no escaping. The variable must be set before
    // popen, as the child inherits the environment at that point.
    std::string cmd = "python3 -c \"$QZ_PYPROG\"";
    setenv("QZ_PYPROG", prog, 1);
    FILE *p = popen(cmd.c_str(), "r");
    std::vector<PyDay> v;
    char date[16], doy[16];
    long n;
    int w;
    char line[128];
    while (p && std::fgets(line, sizeof line, p)) {
        char *e = nullptr;
        std::string l = line;
        // Three blanks separate the four fields. When one is not found, adding 1 to npos wraps to
        // 0 and the next search starts over; that is harmless because the line is skipped below.
        size_t a = l.find(' '), b = l.find(' ', a + 1), c = l.find(' ', b + 1);
        if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
            continue;
        std::snprintf(date, sizeof date, "%s", l.substr(0, a).c_str());
        // strtol stops at the blank after the number, so the field need not be cut out first.
        n = std::strtol(l.c_str() + a + 1, &e, 10);
        std::snprintf(doy, sizeof doy, "%s", l.substr(b + 1, c - b - 1).c_str());
        w = (int)std::strtol(l.c_str() + c + 1, nullptr, 10);
        v.push_back({date, n, doy, w});
    }
    if (p)
        pclose(p);
    unsetenv("QZ_PYPROG");
    return v;
}

TEST(Calendar, AgreesWithPythonDatetime)
{
    std::vector<PyDay> days = python_days();
    // The 61-day steps alone give 59870 dates, so passing this limit also needs most of the
    // February dates.
    ASSERT_GT(days.size(), 60000u) << "python3 gave no table";
    int bad = 0;
    for (const PyDay &d : days) {
        // Each date is converted both ways in both notations, so an error that cancels out in a
        // round trip still shows against Python's value.
        if (mjd(d.date.c_str()) != d.n || mjd2date(d.n) != d.date ||
            zjdate(d.date.c_str()) != d.doy || jzdate(d.doy.c_str()) != d.date ||
            mjdwday(d.n) != d.wday) {
            ADD_FAILURE() << d.date << ": mjd " << mjd(d.date.c_str()) << " (" << d.n
                          << ") date " << mjd2date(d.n) << " doy " << zjdate(d.date.c_str())
                          << " (" << d.doy << ") back " << jzdate(d.doy.c_str()) << " wday "
                          << mjdwday(d.n) << " (" << d.wday << ")";
            // Stops at the eleventh mismatch, since one wrong rule could otherwise report
            // thousands of dates.
            if (++bad > 10)
                break;
        }
    }
}

// The compact texts of now agree with the system clock (read again when the second
// turned over in between).
TEST(Calendar, NowTexts)
{
    for (int tries = 0; tries < 5; tries++) {
        time_t t0 = time(nullptr);
        std::string q = qzdate(), z = zzndate();
        time_t t1 = time(nullptr);
        // If the second changed between the two readings, the texts may belong to different
        // seconds, so the attempt is repeated, up to five times.
        if (t0 != t1)
            continue;
        struct tm tm;
        // Local time, not UTC, is what the compact texts are expected to show.
        localtime_r(&t0, &tm);
        char want[32];
        strftime(want, sizeof want, "%Y%m%d %H:%M:%S", &tm);
        EXPECT_EQ(q, want);
        // zzndate is the date part alone, the first eight characters of the full text.
        EXPECT_EQ(z, std::string(want, 8));
        EXPECT_EQ(std::string(qzgetpid()), std::to_string(getpid()));
        return;
    }
    FAIL() << "the clock kept turning over";
}

// Finds the program directory from a name as started.
class ExeDir : public TempCwd {
protected:
    char *oldarg0 = nullptr;
    std::string oldpath;
    void SetUp() override
    {
        TempCwd::SetUp();
        oldarg0 = xarg0;
        const char *p = getenv("PATH");
        oldpath = p ? p : "";
        ASSERT_EQ(mkdir(at("bin").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(at("path2").c_str(), 0755), 0);
        for (const char *f : {"bin/prog", "path2/prog", "here"}) {
            std::ofstream(at(f)) << "#!/bin/sh\n";
            // A file created by ofstream has no execute permission, so it is added to make these
            // look like programs.
            chmod(at(f).c_str(), 0755);
        }
    }
    void TearDown() override
    {
        // dir_of leaves xarg0 pointing into a string that ends with the call, so the original
        // pointer has to be put back.
        xarg0 = oldarg0;
        setenv("PATH", oldpath.c_str(), 1);
        TempCwd::TearDown();
    }
    // Sets the name the program was started by and the PATH, runs the search and returns its
    // result. A null exedir becomes a visible text, as a std::string cannot be built from null.
    std::string dir_of(const char *name, const std::string &path)
    {
        std::string n = name;
        xarg0 = n.data();
        setenv("PATH", path.c_str(), 1);
        getexedir();
        return exedir ? exedir : "(null)";
    }
};

TEST_F(ExeDir, Found)
{
    // A name containing a slash is resolved without PATH, and the relative form still gives an
    // absolute directory ending in a slash.
    EXPECT_EQ(dir_of("./bin/prog", ""), base + "/bin/");
    EXPECT_EQ(dir_of((base + "/bin/prog").c_str(), ""), base + "/bin/");
    // The entries are tried in order: the empty ones and the missing directory yield nothing, then
    // path2 wins over bin, which also holds a prog.
    EXPECT_EQ(dir_of("prog", "::/nonexistent:" + base + "/path2:" + base + "/bin"),
              base + "/path2/");
    // An entry that already ends in a slash does not get a second one.
    EXPECT_EQ(dir_of("prog", base + "/path2/"), base + "/path2/");
    // A name not found on PATH is then looked for in the current directory; if it is not there
    // either, the result is the root, as the next check shows.
    EXPECT_EQ(dir_of("here", "/nonexistent"), base + "/");
    EXPECT_EQ(dir_of("nosuchprog", "/nonexistent:" + base), "/");
    EXPECT_EQ(dir_of("./bin/none", ""), base + "/bin/none");   // no such file: the name
}

}   // namespace
