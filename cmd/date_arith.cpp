// Date arithmetic on canonical dates: delta texts to seconds, the difference of two
// dates as a delta, and other layouts of a canonical date for display.
#include "cmd/dates.h"
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/functions.h"
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Reads and rewrites dates in the yyyymmdd hh:mm:ss layout: delta2sec turns a signed delta text
// into seconds, cmdiffdate subtracts one date from another, and shuffledate lays a date out for
// display. cmdiffdate sends both of its texts through cmcvtdate first, shuffledate just an empty
// one, and then the fields are read at fixed offsets. Both return pointers into static buffers,
// one per function, which the next call overwrites.
const kwentry units[] = {
    {"days", 0, 0}, {"months", 2, 0}, {"weeks", 1, 0}, {"wks", 1, 0}, {"years", 3, 0}, {"yrs", 3, 0},
};
constexpr int NUNITS = 6;

// Does no checking: callers make sure first that n digits are there.
int num(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + (p[i] - '0');
    return v;
}

bool alldigits(const char *p, int n)
{
    for (int i = 0; i < n; i++)
        if (!isdigit((unsigned char)p[i]))
            return false;
    return true;
}

// A run of digits as a number; false when there is none or it would overflow.
bool field(const char *&p, long *v)
{
    if (!isdigit((unsigned char)*p))
        return false;
    long x = 0;
    while (isdigit((unsigned char)*p)) {
        // Tested before the multiplication: an x that passes leaves room for ten times itself plus
        // 9.
        if (x > (LONG_MAX - 9) / 10)
            return false;
        x = x * 10 + (*p++ - '0');
    }
    *v = x;
    return true;
}

}   // namespace

// Returns 0 with *out set, -1 for text it cannot read (a digit run too long for field included),
// and -2 when the total does not fit a long. +3d4:30 gives 3 days, 4 hours and 30 minutes: 259200
// + 14400 + 1800 = 275400.
int delta2sec(const char *s, long *out)
{
    if (!s || !*s || strlen(s) > 63 || (*s != '+' && *s != '-'))
        return -1;
    int sign = *s == '-' ? -1 : 1;
    const char *p = s + 1;
    while (*p == ' ')
        p++;
    long days = 0, hours = 0, mins = 0, secs = 0, v;
    if (!field(p, &v))
        return -1;
    int stage;   // what the next field is: 1 hours, 2 minutes, 3 seconds, 4 done
    // A lone d or a dash ends the day count; a d with more letters behind it, as in 3days, goes to
    // the unit lookup below.
    if (((*p == 'd' || *p == 'D') && !isalpha((unsigned char)p[1])) || *p == '-') {
        days = v;
        p++;
        stage = 1;
    } else if (*p == ' ' || isalpha((unsigned char)*p)) {
        while (*p == ' ')
            p++;
        char w[64];
        int n = 0;
        while (isalpha((unsigned char)p[n]) && n < 63) {
            w[n] = p[n];
            n++;
        }
        w[n] = '\0';
        int idx;
        // Day names carry the value 0, so a week, month or year unit is found in the table but
        // refused here.
        if (n == 0 || lookup(units, w, NUNITS, &idx) != 0)
            return -1;
        days = v;
        p += n;
        stage = 1;
    } else if (*p == ':') {
        hours = v;
        p++;
        stage = 2;
    } else if (!*p) {
        // A bare number counts as hours: +5 is five hours.
        hours = v;
        stage = 4;
    } else {
        return -1;
    }
    while (*p == ' ' && stage == 1)
        p++;
    if (stage == 1 && *p) {
        if (!field(p, &hours))
            return -1;
        if (*p == ':') {
            p++;
            stage = 2;
        } else if (!*p) {
            stage = 4;
        } else {
            return -1;
        }
    } else if (stage == 1) {
        stage = 4;
    }
    if (stage == 2) {
        if (!field(p, &mins))
            return -1;
        if (*p == ':') {
            p++;
            stage = 3;
        } else if (!*p) {
            stage = 4;
        } else {
            return -1;
        }
    }
    if (stage == 3) {
        if (!field(p, &secs))
            return -1;
        if (*p == '.') {
            p++;
            if (!alldigits(p, (int)strlen(p)))
                return -1;
            // The first fraction digit alone decides the rounding; a dot with nothing behind it
            // adds nothing.
            if (*p >= '5')
                secs++;
            p += strlen(p);
        } else if (*p) {
            return -1;
        }
    }
    // Checked in place of an overflowing product; the day count is what overflows.
    if (days > LONG_MAX / 86400)
        return -2;
    long t = days * 86400;
    if (hours > (LONG_MAX - t) / 3600 || mins > LONG_MAX / 60)
        return -2;
    t += hours * 3600;
    // The left test comes first, so the subtraction on the right cannot drop below zero.
    if (mins * 60 > LONG_MAX - t || secs > LONG_MAX - t - mins * 60)
        return -2;
    *out = sign * (t + mins * 60 + secs);
    return 0;
}

// Gives d1 minus d2 as a delta, or nullptr when either text is no date. The first conversion is
// copied to a before the second call, so it does not depend on cmcvtdate's storage.
char *cmdiffdate(const char *d1, const char *d2)
{
    static char buf[40];
    char a[24], b[24];
    const char *r = cmcvtdate(d1, 1);
    if (!r || !cmvdate(r))
        return nullptr;
    qzstrncpy(a, r, (int)sizeof a);
    r = cmcvtdate(d2, 1);
    if (!r || !cmvdate(r))
        return nullptr;
    qzstrncpy(b, r, (int)sizeof b);
    long n1 = mjd(a), n2 = mjd(b);
    long s1 = num(a + 9, 2) * 3600L + num(a + 12, 2) * 60 + num(a + 15, 2);
    long s2 = num(b + 9, 2) * 3600L + num(b + 12, 2) * 60 + num(b + 15, 2);
    char sign = '+';
    long days = n1 - n2, secs = s1 - s2;
    // The sign is taken out first, so a borrow below finds at least one day to take. 20240102
    // 01:00:00 less 20240101 23:00:00 is 1 day and -79200 seconds, which becomes 0 days and 7200:
    // +2:00.
    if (n1 < n2 || (n1 == n2 && s1 < s2)) {
        sign = '-';
        days = -days;
        secs = -secs;
    }
    if (secs < 0) {
        days--;
        secs += 86400;
    }
    // 24:00:00 may leave a whole day in the seconds.
    days += secs / 86400;
    secs %= 86400;
    int h = (int)(secs / 3600), m = (int)(secs / 60 % 60), s = (int)(secs % 60);
    // Zero parts are dropped: +1d, +1d2:05, +1d2:05:09, and +0:00 for equal dates.
    if (days && !h && !m && !s)
        std::snprintf(buf, sizeof buf, "%c%ldd", sign, days);
    else if (days && s)
        std::snprintf(buf, sizeof buf, "%c%ldd%d:%02d:%02d", sign, days, h, m, s);
    else if (days)
        std::snprintf(buf, sizeof buf, "%c%ldd%d:%02d", sign, days, h, m);
    else if (s)
        std::snprintf(buf, sizeof buf, "%c%d:%02d:%02d", sign, h, m, s);
    else
        std::snprintf(buf, sizeof buf, "%c%d:%02d", sign, h, m);
    return buf;
}

// For 20240229 13:05:09, form 1 gives 2024-Feb-29 13:05:09, form 2 29-Feb-2024 13:05:09, form 3
// 20240229130509 and form 4 Thu Feb 29 13:05:09 2024. A date it cannot lay out comes back
// unchanged, so the result may be the caller's own pointer.
const char *shuffledate(const char *date, int form)
{
    static char buf[48];
    static const char *mons[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char *wdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (!date)
        date = "";
    const char *in = date;
    if (!*in) {
        in = cmcvtdate("", 1);
        if (!in)
            return date;
    }
    int len = (int)strlen(in);
    // The limit of 31 lets t hold the text with its terminator and keeps forms 1 and 2 inside buf.
    if (form < 1 || form > 4 || len < 8 || len > 31)
        return in;
    if (form == 1 || form == 2) {
        if (!alldigits(in, 8))
            return in;
        int y = num(in, 4), m = num(in + 4, 2), d = num(in + 6, 2);
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31)
            return in;
        if (form == 1)
            std::snprintf(buf, sizeof buf, "%04d-%s-%02d%s", y, mons[m - 1], d, in + 8);
        else
            std::snprintf(buf, sizeof buf, "%02d-%s-%04d%s", d, mons[m - 1], y, in + 8);
        return buf;
    }
    if (form == 3) {
        int j = 0;
        for (int i = 0; in[i] && j < 14; i++)
            if (in[i] != ' ' && in[i] != ':')
                buf[j++] = in[i];
        buf[j] = '\0';
        return buf;
    }
    char t[32];
    qzstrncpy(t, in, (int)sizeof t);
    int n = (int)strlen(t);
    // Trimmed first, so that a date with just a blank behind it counts as having no time and gets
    // 00:00:00.
    while (n > 0 && strchr("\r\n \t", t[n - 1]))
        t[--n] = '\0';
    if (n < 8 || !alldigits(t, 8))
        return in;
    int y = num(t, 4), m = num(t + 4, 2), d = num(t + 6, 2);
    if (m < 1 || m > 12)
        return in;
    const char *tm = n > 9 ? t + 9 : "00:00:00";
    int wd = mjdwday(ymd2mjd(y, m, d));
    std::snprintf(buf, sizeof buf, "%s %s %2d %.8s %04d", wdays[wd], mons[m - 1], d, tm, y);
    return buf;
}
