// Calendar, process-id and program-directory routines: Modified Julian Day numbers,
// day-of-year dates, today's date as compact text, the pid as text, and the directory
// the program was started from. Each text result lives in its routine's own buffer and
// is overwritten by the next call of that routine.
#include "interp/functions.h"
#include "cmd/dates.h"
#include "core/startup.h"
#include "core/strings.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

char *exedir = nullptr;

const kwentry cmonths[] = {
    {"april", 4, 0},    {"august", 8, 0},    {"december", 12, 0}, {"february", 2, 0},
    {"january", 1, 0},  {"july", 7, 0},      {"june", 6, 0},      {"march", 3, 0},
    {"may", 5, 0},      {"november", 11, 0}, {"october", 10, 0},  {"september", 9, 0},
};
const int ncmonths = (int)(sizeof cmonths / sizeof cmonths[0]);

// Days before each month, in a common and in a leap year.
static const int jdays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
static const int ldays[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

int isleapyear(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

long ymd2mjd(long y, long m, long d)
{
    long a = (14 - m) / 12, Y = y + 4800 - a, M = m + 12 * a - 3;
    return d + (153 * M + 2) / 5 + 365 * Y + Y / 4 - Y / 100 + Y / 400 - 2432046;
}

void mjd2ymd(long n, int *y, int *m, int *d)
{
    // Worked in wide integers: no step overflows for any n of int range.
    long long L = (long long)n + 2468570;
    long long N = 4 * L / 146097;
    L = L - (146097 * N + 3) / 4;
    long long I = 4000 * (L + 1) / 1461001;
    L = L - 1461 * I / 4 + 31;
    long long J = 80 * L / 2447;
    *d = (int)(L - 2447 * J / 80);
    L = J / 11;
    *m = (int)(J + 2 - 12 * L);
    *y = (int)(100 * (N - 49) + I + L);
}

int mjdwday(long n)
{
    int w = (int)((n + 3) % 7);
    return w < 0 ? w + 7 : w;
}

static bool alldigits(const char *s, int n)
{
    for (int i = 0; i < n; i++)
        if (!isdigit((unsigned char)s[i]))
            return false;
    return true;
}

static int dnum(const char *s, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + (s[i] - '0');
    return v;
}

int mjd(const char *date)
{
    if (!date || !*date)
        return 0;
    if (std::strlen(date) < 8 || !alldigits(date, 8))
        return -1;
    return (int)ymd2mjd(dnum(date, 4), dnum(date + 4, 2), dnum(date + 6, 2));
}

char *mjd2date(long n)
{
    static char buf[32];
    int y, m, d;
    mjd2ymd(n, &y, &m, &d);
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// The time text after "yyyymmdd" or "yyyyddd" and one separator character, or "".
static const char *timepart(const char *date, int at)
{
    return date[at] ? date + at + 1 : "";
}

char *zjdate(const char *date)
{
    static char buf[64];
    if (!date || !*date) {
        qzstrncpy(buf, "0", (int)sizeof buf);
        return buf;
    }
    int m = std::strlen(date) >= 8 && alldigits(date, 8) ? dnum(date + 4, 2) : 0;
    if (m < 1 || m > 12) {
        qzstrncpy(buf, "-1", (int)sizeof buf);
        return buf;
    }
    int y = dnum(date, 4), d = dnum(date + 6, 2);
    int doy = d + (isleapyear(y) ? ldays : jdays)[m - 1];
    const char *t = timepart(date, 8);
    std::snprintf(buf, sizeof buf, "%04d%03d%s%.40s", y, doy, *t ? " " : "", t);
    return buf;
}

char *jzdate(const char *date)
{
    static char buf[32];
    if (!date || !*date) {
        qzstrncpy(buf, "0", (int)sizeof buf);
        return buf;
    }
    qzstrncpy(buf, "-1", (int)sizeof buf);
    if (std::strlen(date) < 7 || !alldigits(date, 7))
        return buf;
    int y = dnum(date, 4), doy = dnum(date + 4, 3);
    // Day 000 names no date; the search below would make it 0 December.
    if (doy < 1 || doy > 366)
        return buf;
    const int *tab = isleapyear(y) ? ldays : jdays;
    int m = 12;
    for (int j = 1; j < 12; j++)
        if (tab[j - 1] < doy && doy <= tab[j]) {
            m = j;
            break;
        }
    const char *t = timepart(date, 7);
    char text[160];
    std::snprintf(text, sizeof text, "%04d%02d%02d%s%.120s", y, m, doy - tab[m - 1],
                  *t ? " " : "", t);
    // Day 366 of a common year comes out as 32 December, which the parser refuses: that
    // is no date either.
    const char *r = cmcvtdate(text, 0);
    if (!r)
        return buf;
    qzstrncpy(buf, r, *t ? (int)sizeof buf : 9);
    return buf;
}

// The clock text of ztime, "Www Mmm dd hh:mm:ss yyyy", or null when it cannot be had.
static const char *clocktext()
{
    char *t = nullptr;
    ztime(&t);
    return t && std::strlen(t) >= 24 ? t : nullptr;
}

char *qzdate()
{
    static char buf[18];
    const char *t = clocktext();
    if (!t) {
        buf[0] = '\0';
        return buf;
    }
    char mon[4] = {t[4], t[5], t[6], '\0'};
    int idx;
    int m = lookup(cmonths, mon, ncmonths, &idx);
    if (m < 1) {
        qzstrncpy(buf, "<BAD_MONTH>", (int)sizeof buf);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.4s%c%c%c%c %.8s", t + 20, '0' + m / 10, '0' + m % 10,
                  t[8] == ' ' ? '0' : t[8], t[9], t + 11);
    return buf;
}

char *zzndate()
{
    static char buf[10];
    static const char mons[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char *t = clocktext();
    if (!t) {
        buf[0] = '\0';
        return buf;
    }
    char mm[3] = "??";
    for (int i = 0; i < 12; i++)
        if (!std::strncmp(t + 4, mons + 3 * i, 3)) {
            mm[0] = (char)('0' + (i + 1) / 10);
            mm[1] = (char)('0' + (i + 1) % 10);
            break;
        }
    std::snprintf(buf, sizeof buf, "%.4s%s%c%c", t + 20, mm, t[8] == ' ' ? '0' : t[8], t[9]);
    return buf;
}

char *qzgetpid()
{
    static char buf[32] = "????";
    std::snprintf(buf, sizeof buf, "%ld", (long)getpid());
    return buf;
}

// name qualified (a directory gets its trailing "/"), or "" when it cannot be.
static std::string qualified(const char *name)
{
    char buf[QZ_MAXPATH + 1];
    struct zfnfp *fp = zfnqfp(name, (int)sizeof buf, buf);
    return fp && fp->fpath ? std::string(fp->fpath) : std::string();
}

static std::string withslash(std::string s)
{
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

int getexedir()
{
    const char *name = xarg0 ? xarg0 : "";
    std::string dir;
    if (std::strchr(name, '/')) {
        dir = name;
        if (*name != '/') {
            std::string q = qualified(name);
            if (!q.empty())
                dir = q;
        }
        if (zchki(dir.c_str()) >= 0)
            dir.erase(dir.rfind('/') + 1);
    } else if (*name) {
        const char *path = std::getenv("PATH");
        std::string p = path ? path : "";
        size_t at = 0;
        while (dir.empty() && at <= p.size()) {
            size_t end = p.find(':', at);
            if (end == std::string::npos)
                end = p.size();
            std::string elem = p.substr(at, end - at);
            at = end + 1;
            if (elem.empty())
                continue;
            if (zchki((withslash(elem) + name).c_str()) >= 0) {
                std::string q = qualified(elem.c_str());
                dir = withslash(q.empty() ? elem : q);
            }
        }
        if (dir.empty() && zchki(name) >= 0)
            dir = withslash(zgtdir());
    }
    if (dir.empty())
        dir = "/";
    makestr(&exedir, dir.c_str());
    return 0;
}
