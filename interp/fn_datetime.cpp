// Date and time functions: conversion to the canonical "yyyymmdd hh:mm:ss" and other
// layouts, times of day, day-of-year and Modified Julian Day dates, weekdays, local
// time to UTC, comparison and differences of dates, and delta times in seconds.
#include "interp/functions.h"
#include "cmd/dates.h"
#include "core/strings.h"
#include "sys/files.h"
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <ctime>

// Argument i, or dflt when it is absent or empty.
static const char *argor(const fncall &f, int i, const char *dflt)
{
    return f.has(i) ? f.arg[i] : dflt;
}

// Two digits of s at position at as a number; 0 where s has no digits there.
static int two(const char *s, size_t at)
{
    if (std::strlen(s) < at + 2 || !isdigit((unsigned char)s[at]) ||
        !isdigit((unsigned char)s[at + 1]))
        return 0;
    return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// An arithmetic argument that must come out as a whole number: 0, or -1 (the value is
// then no number).
static int signednum(const fncall &f, int i, long long *v)
{
    *v = 0;
    if (!f.has(i))
        return 0;
    const char *t = fnarith(f.arg[i]);
    const char *p = t + (*t == '-');
    if (!rdigits(p))
        return -1;
    errno = 0;
    *v = std::strtoll(t, nullptr, 10);
    return errno ? -1 : 0;
}

// \fcvtdate, \ftime and \fntime: the canonical form of the date-time (now by default),
// reformatted when a format number is given.
static int cvtdate(fncall &f)
{
    char text[FNARGSIZ];
    qzstrncpy(text, argor(f, 0, qzdate()), (int)sizeof text);
    for (char *p = text; *p; p++)
        if ((unsigned char)*p <= 31) {
            *p = '\0';
            break;
        }
    const char *r = qzcvtdate(text, 2);
    if (*r == '<')
        return fnfail(f, "ARG_BAD_DATE_OR_TIME");
    if (f.argn > 1) {
        const char *fmt = f.a(1) ? f.a(1) : "";
        if (*fmt && !chknum(fmt))
            return fnfail(f, "ARG_NOT_NUMERIC");
        // A number past the formats is none of them, however many digits it has.
        long long form = *fmt ? std::strtoll(fmt, nullptr, 10) : 0;
        r = shuffledate(r, form < 0 || form > 4 ? 0 : (int)form);
    }
    if (f.code == FN_CVTDATE)
        return fnset(f, r);
    if (f.code == FN_TIME)
        return fnset(f, std::strlen(r) > 9 ? r + 9 : "");
    return fnsetnum(3600LL * two(r, 9) + 60 * two(r, 12) + two(r, 15));
}

// \futcdate: the local date-time as seconds, through the C library, and those seconds
// in UTC; right on both sides of a change of the zone's offset.
static int utcdate(fncall &f)
{
    const char *r = cmcvtdate(argor(f, 0, ""), 1);
    time_t t;
    struct tm u;
    if (!r || !zmklocal(r, &t) || !gmtime_r(&t, &u) || u.tm_year + 1900 < 0 || u.tm_year + 1900 > 9999)
        return fnfail(f, "BAD_DATE");
    char out[72];
    snprintf(out, sizeof out, "%04d%02d%02d %02d:%02d:%02d", u.tm_year + 1900, u.tm_mon + 1,
             u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec);
    return fnset(f, out);
}

static int cmpdates(fncall &f)
{
    char d[2][18];
    for (int i = 0; i < 2; i++) {
        const char *r = cmcvtdate(argor(f, i, ""), 1);
        if (!r)
            return fnfail(f, "BAD_DATE");
        qzstrncpy(d[i], r, (int)sizeof d[i]);
    }
    int c = std::strcmp(d[0], d[1]);
    return fnsetnum(c < 0 ? -1 : c > 0 ? 1 : 0);
}

int fn_datetime(fncall &f)
{
    static const char *const wdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    switch (f.code) {
    case FN_CVTDATE:
    case FN_TIME:
    case FN_NTIME:
        return cvtdate(f);
    case FN_DAYOFYEAR: {
        const char *r = zjdate(qzcvtdate(argor(f, 0, qzdate()), 0));
        return *r == '-' ? fnfail(f, "ARG_BAD_DATE") : fnset(f, r);
    }
    case FN_DOY2DATE: {
        const char *r = jzdate(f.a(0));
        return *r == '-' ? fnfail(f, "ARG_BAD_DATE") : fnset(f, r);
    }
    case FN_MJD:
    case FN_DAY:
    case FN_NDAY: {
        const char *r = qzcvtdate(argor(f, 0, zzndate()), 0);
        if (*r == '-' || *r == '<')
            return fnfail(f, "ARG_BAD_DATE");
        int n = mjd(r);
        if (f.code == FN_MJD)
            return fnsetnum(n);
        int w = mjdwday(n);
        return f.code == FN_NDAY ? fnsetnum(w) : fnset(f, wdays[w]);
    }
    case FN_MJD2DATE: {
        long long n;
        if (signednum(f, 0, &n) < 0)
            return fnevalfail(f);
        // Beyond this the year would not fit its field.
        if (n < INT_MIN || n > INT_MAX)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        return fnset(f, mjd2date((long)n));
    }
    case FN_N2TIME: {
        long long s;
        if (signednum(f, 0, &s) < 0)
            return fnevalfail(f);
        if (s < 0)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        snprintf(fnval, sizeof fnval, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        return 0;
    }
    case FN_UTCDATE:
        return utcdate(f);
    case FN_CMPDATES:
        return cmpdates(f);
    case FN_DIFFDATES: {
        std::string now = qzdate();
        const char *r = cmdiffdate(argor(f, 0, now.c_str()), argor(f, 1, now.c_str()));
        return r ? fnset(f, r) : fnfail(f, "BAD_DATE");
    }
    case FN_DELTA2SECS: {
        long secs = 0;
        int rc = delta2sec(f.a(0), &secs);
        if (rc == -1)
            return fnfail(f, "BAD_DELTA_TIME");
        if (rc < 0)
            return fnfail(f, "OVERFLOW");
        return fnsetnum(secs);
    }
    }
    return fnfail(f, "INTERNAL_ERROR");
}
