// The free-form date and time parser: keywords, weekdays, numeric and named-month
// dates, asctime strings, zones and signed deltas, all to "yyyymmdd hh:mm:ss".
#include "cmd/dates.h"
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/functions.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

// Turns free-form date text into the canonical layout in stages. cmcvtdate recognises the shape of
// the date part, fills a parsed record that starts out as today, and hands the remaining text to
// parserest for time, zone and delta. It then checks ranges, moves a zoned time to local time and
// lets cmdelta apply the delta. Results live in rotating static areas, so callers neither free
// them nor keep them for long. A failure returns nullptr and leaves its reason here, and a success
// clears it.
char *cmdatemsg = nullptr;

namespace {

// The values follow tm_wday, Sunday being 0, because cmcvtdate subtracts one from the other.
const kwentry daysofweek[] = {
    {"Friday", 5, 0}, {"Monday", 1, 0},   {"Saturday", 6, 0}, {"Sunday", 0, 0},
    {"Thursday", 4, 0}, {"Tuesday", 2, 0}, {"Wednesday", 3, 0},
};
const kwentry symdaytab[] = {
    {"now", 0, 0}, {"today", 1, 0}, {"tomorrow", 2, 0}, {"yesterday", 3, 0},
};
// Hours to add to the zone's clock to reach UTC: 12:00 est is 17:00 UTC.
const kwentry usatz[] = {
    {"cdt", 5, 0}, {"cst", 6, 0}, {"edt", 4, 0}, {"est", 5, 0}, {"gmt", 0, 0}, {"mdt", 6, 0},
    {"mst", 7, 0}, {"pdt", 7, 0}, {"pst", 8, 0}, {"utc", 0, 0}, {"zulu", 0, 0},
};
const kwentry timeunits[] = {
    {"days", 0, 0}, {"months", 2, 0}, {"weeks", 1, 0}, {"wks", 1, 0}, {"years", 3, 0}, {"yrs", 3, 0},
};
constexpr int NDOW = 7, NSYMDAY = 4, NUSATZ = 11, NTIMEUNITS = 6;

// Entry 0 is a filler so that months 1 to 12 index directly; the leap day comes from monthlen.
const int mdays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A full result takes 18 bytes with its terminator, so cmdatebuf holds 56 of them and deltabuf 14
// before the oldest is overwritten.
constexpr int DATEBUFSIZ = 1024, DELTABUFSIZ = 256, DATELEN = 128;
char cmdatebuf[DATEBUFSIZ];
int cmdatex = 0;
char deltabuf[DELTABUFSIZ];
int deltax = 0;

// Indexes mdays unchecked, so callers test the month before they ask for its length.
int monthlen(int y, int m) { return m == 2 && isleapyear(y) ? 29 : mdays[m]; }

// Store a result in a rotating area, so earlier results stay valid for a while.
char *rotate(char *area, int size, int *x, const char *s)
{
    int n = (int)strlen(s) + 1;
    if (n > size)
        return nullptr;
    // A result is kept in one piece: when the tail is too short, writing starts again at the
    // front.
    if (*x + n > size)
        *x = 0;
    char *p = area + *x;
    qzstrncpy(p, s, n);
    *x += n;
    return p;
}

// Returns nullptr so that a caller can record the reason and give up in one statement. The next
// failure overwrites the text.
char *fail(const char *why)
{
    static char msg[128];
    qzstrncpy(msg, why, (int)sizeof msg);
    cmdatemsg = msg;
    return nullptr;
}

// Copies up to a stop character, the end of the text or n - 1 characters, and returns the length
// copied, which is 0 when p starts on a stop.
int word(const char *p, char *w, int n, const char *stops)
{
    int i = 0;
    while (p[i] && !strchr(stops, p[i]) && i < n - 1) {
        w[i] = p[i];
        i++;
    }
    w[i] = '\0';
    return i;
}

int digits(const char *p) { int i = 0; while (isdigit((unsigned char)p[i])) i++; return i; }
// Stops taking digits once the value reaches 100000000, so the result is at most 999999999 and
// cannot overflow. Nine digits are read in full; callers that care about longer runs count them
// first.
int num(const char *p, int n) { int v = 0; for (int i = 0; i < n && v < 100000000; i++) v = v * 10 + (p[i] - '0'); return v; }
void skipb(const char *&p) { while (*p == ' ' || *p == '\t') p++; }

// A time of today: digits with ":" in the second or third place, or a short run of
// digits standing alone (not the day of a date such as 25 Dec 2024).
bool istime(const char *p)
{
    int n = digits(p);
    if (n >= 1 && n <= 2 && p[n] == ':')
        return true;
    // Eight digits or more are a numeric date, not a time.
    if (n == 0 || n >= 8)
        return false;
    const char *q = p + n;
    while (*q == ' ' || *q == '\t')
        q++;
    if (!*q || *q == '+')
        return true;
    // So 1430 -2d is a time with a delta, while 12-25-2024 is a date.
    if (*q == '-')   // a delta only when a number follows at once, else a date separator
        return q != p + n && isdigit((unsigned char)q[1]);
    if (!isalpha((unsigned char)*q))
        return false;
    char w[32];
    int wl = 0;
    while (isalpha((unsigned char)q[wl]) && wl < 31) {
        w[wl] = q[wl];
        wl++;
    }
    w[wl] = '\0';
    int idx;
    // A month name makes the digits a day, as in 25 Dec; another word, such as pm or a zone,
    // leaves them a time.
    return lookup(cmonths, w, ncmonths, &idx) < 0;
}

// Bound tested on each running sum before more is added. A part has at most nine digits, so a sum
// stays below about 1.1 billion and fits an int.
constexpr int DELTAMAX = 100000000;

// Magnitudes without sign; the one sign covers them all.
struct delta { int sign = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0; };

// A signed delta: parts such as 3d, 2 weeks or 1:30[:15[.5]] after one sign.
const char *parsedelta(const char *&p, delta &dl)
{
    // The caller has already seen the + or -. As with the other parsing helpers here, nullptr
    // means success and a string is the error message.
    dl.sign = *p++ == '-' ? -1 : 1;
    skipb(p);
    if (!isdigit((unsigned char)*p))
        return "Invalid delta time";
    // Parts add up, so +1w 2d leaves 9 in d.
    while (*p) {
        skipb(p);
        if (!*p)
            break;
        int n = digits(p);
        if (n == 0 || n > 9)
            return "Invalid delta time";
        int v = num(p, n);
        p += n;
        if (*p == ':') {
            if (dl.h > DELTAMAX || dl.mi > DELTAMAX || dl.s > DELTAMAX)
                return "Invalid delta time";
            dl.h += v;
            p++;
            n = digits(p);
            if (n == 0 || n > 9)
                return "Invalid delta time";
            dl.mi += num(p, n);
            p += n;
            if (*p == ':') {
                p++;
                n = digits(p);
                if (n == 0 || n > 9)
                    return "Invalid delta time";
                dl.s += num(p, n);
                p += n;
                if (*p == '.') {
                    // The first fraction digit rounds the seconds; the others are skipped.
                    p++;
                    if (isdigit((unsigned char)*p) && *p >= '5')
                        dl.s++;
                    while (isdigit((unsigned char)*p))
                        p++;
                }
            }
            continue;
        }
        skipb(p);
        // A number needs a colon or a unit here: +3 alone is an error.
        if (!isalpha((unsigned char)*p))
            return "Invalid delta time";
        char w[32];
        int wl = 0;
        while (isalpha((unsigned char)p[wl]) && wl < 31) {
            w[wl] = p[wl];
            wl++;
        }
        w[wl] = '\0';
        // The word was cut at 31 letters, so it cannot be a unit.
        if (isalpha((unsigned char)p[wl]))
            return "Invalid units in delta time";
        int u, idx;
        // Single letters are settled without the table, and m means months; minutes can be given
        // just in the colon form.
        if (wl == 1 && strchr("dDwWmMyY", w[0])) {
            u = strchr("dD", w[0]) ? 0 : strchr("wW", w[0]) ? 1 : strchr("mM", w[0]) ? 2 : 3;
        } else if ((u = lookup(timeunits, w, NTIMEUNITS, &idx)) < 0) {
            return "Invalid units in delta time";
        }
        p += wl;
        // Delta fields are kept far below int range; anything larger is out of any year range.
        if (v > DELTAMAX / 7 || dl.d > DELTAMAX || dl.mo > DELTAMAX || dl.y > DELTAMAX)
            return "Invalid delta time";
        // Weeks turn into days at once. Months and years stay separate because their length
        // depends on the base date, which cmdelta knows.
        if (u == 0)
            dl.d += v;
        else if (u == 1)
            dl.d += 7 * v;
        else if (u == 2)
            dl.mo += v;
        else
            dl.y += v;
    }
    // The tests in the loop look at the sums before adding, so the last addition is checked here.
    if (dl.h > DELTAMAX || dl.mi > DELTAMAX || dl.s > DELTAMAX)
        return "Invalid delta time";
    return nullptr;
}

// The date has no defaults, so it must be filled before use. utc says that the time belongs to a
// stated zone and that offmin applies; havetime forces a time into the result even in mode 0.
struct parsed {
    int y, mo, d;
    int h = 0, mi = 0, s = 0;
    bool havetime = false;
    bool utc = false;
    int offmin = 0;   // minutes to add to reach UTC
    bool havedelta = false;
    delta dl;
};

// Everything after the date: the time, am/pm, a zone, a delta.
const char *parserest(const char *p, parsed &r)
{
    skipb(p);
    // With no time text, the hour, minute and second already in r are kept, which is how the
    // current time survives for now.
    if (*p && *p != '+' && *p != '-') {
        if (!isdigit((unsigned char)*p) && *p != ':')
            return "Invalid time";
        int f[3] = {0, 0, 0}, nf = 0;
        int n = digits(p);
        // Digits without colons are split in pairs from the right: 930 is 9 and 30, 143015 is 14,
        // 30 and 15. The limit of six digits keeps this within three fields.
        if (p[n] != ':' && n > 0) {
            if (n > 6)
                return "Too many time digits";
            int i = 0;
            if (n % 2) {
                f[nf++] = p[0] - '0';
                i = 1;
            }
            for (; i < n; i += 2)
                f[nf++] = num(p + i, 2);
            p += n;
        } else {
            for (;;) {
                n = digits(p);
                if (n > 6)
                    return "Too many time digits";
                // Tested before the store, so f is not overrun. A field with no digits counts as
                // 0: 12::5 is 12:00:05.
                if (nf == 3)
                    return "Too many time fields";
                f[nf++] = num(p, n);
                p += n;
                if (*p != ':')
                    break;
                p++;
            }
        }
        if (*p == '.') {
            if (nf != 3)
                return "Improper fraction";
            p++;
            // Rounds up from .5 and carries: 10:59:59.5 becomes 11:00:00. 23:59:59.5 becomes
            // 24:00:00, which cmcvtdate accepts.
            if (*p >= '5' && *p <= '9' && ++f[2] == 60) {
                f[2] = 0;
                if (++f[1] == 60) {
                    f[1] = 0;
                    f[0]++;
                }
            }
            while (isdigit((unsigned char)*p))
                p++;
        }
        r.h = f[0];
        r.mi = f[1];
        r.s = f[2];
        r.havetime = true;
        skipb(p);
        // strchr also matches the terminator, hence the second test.
        if (strchr("aApP", *p) && *p) {
            bool pm = *p == 'p' || *p == 'P';
            const char *q = p + 1;
            if (*q == '.')
                q++;
            // p moves on just when the m ends the word. Otherwise, as with pst, the word is left
            // for the zone lookup below.
            if ((*q == 'm' || *q == 'M') && !isalpha((unsigned char)q[1]) ) {
                q++;
                if (q[-2] == '.' && *q == '.')
                    q++;
                // 3 pm becomes 15, while 12 pm stays 12.
                if (pm && r.h < 12)
                    r.h += 12;
                p = q;
            }
        }
        if (*p && !isalnum((unsigned char)*p) && !strchr(" \t:.+-(", *p))
            return "Invalid time characters";
    }
    skipb(p);
    if (isalpha((unsigned char)*p)) {
        char w[32];
        int wl = 0;
        while (isalpha((unsigned char)p[wl]) && wl < 31) {
            w[wl] = p[wl];
            wl++;
        }
        w[wl] = '\0';
        int idx, z = lookup(usatz, w, NUSATZ, &idx);
        if (z < 0)
            return "Unknown timezone";
        p += wl;
        r.utc = true;
        r.offmin = z * 60;
    } else if ((*p == '+' || *p == '-') && digits(p + 1) == 4 && p[5] != ':') {
        int v = num(p + 1, 2) * 60 + num(p + 3, 2);
        // The offset is what the zone is ahead of UTC, so its sign is turned round: -0500 gives
        // 300 minutes to add, +0130 gives -90.
        r.offmin = *p == '+' ? -v : v;
        r.utc = true;
        p += 5;
    }
    skipb(p);
    // A remark in parentheses after the zone, as in -0500 (EST), is skipped; without a closing
    // parenthesis it runs to the end of the text.
    if (r.utc && *p == '(') {
        while (*p && *p != ')')
            p++;
        if (*p)
            p++;
        skipb(p);
    }
    if (*p == '+' || *p == '-') {
        const char *e = parsedelta(p, r.dl);
        if (e)
            return e;
        r.havedelta = true;
    }
    skipb(p);
    if (*p)
        return "Extraneous material at end";
    return nullptr;
}

// A date of up to three fields with one kind of separator; sets *rest to the time.
const char *parsefields(const char *p, parsed &r, const char **rest)
{
    // Each field has room for 31 characters: longer digit runs are refused, and letters stop at
    // 31.
    char f[3][32];
    bool alpha[3];
    int nf = 0;
    char sep = 0;
    for (;;) {
        int n = 0;
        if (isalpha((unsigned char)*p)) {
            while (isalpha((unsigned char)p[n]) && n < 31)
                n++;
            alpha[nf] = true;
        } else if (isdigit((unsigned char)*p)) {
            n = digits(p);
            if (n > 31)
                return "Invalid date-time separator";
            alpha[nf] = false;
        } else {
            return nf ? "Invalid date-time separator" : "Unknown date-time word";
        }
        qzstrncpy(f[nf], p, n + 1);
        p += n;
        nf++;
        // Allows the comma of Dec 25, 2024.
        if (nf == 2 && !alpha[1] && *p == ',')
            p++;
        if (nf == 3)
            break;
        const char *q = p;
        skipb(q);
        if (!*q)
            return "Too few fields in date";
        // A time that starts before the third field means the date is incomplete.
        if (*p == ':' || ((*p == 'T' || *p == 't') && isdigit((unsigned char)p[1])))
            return "Too few fields in date";
        char s = ' ';
        // Blanks around a punctuation mark belong to it, so 25 - Dec - 2024 has the separator -.
        // Blanks alone count as a separator of their own.
        if (strchr("-/._", *q) && *q) {
            s = *q++;
            skipb(q);
        } else if (q == p) {
            return "Invalid date-time separator";
        }
        if (sep && s != sep)
            return "Inconsistent date separators";
        sep = s;
        p = q;
    }
    // The rest is the time: one separator between date and time is skipped.
    if (*p == ':' || ((*p == 'T' || *p == 't') && isdigit((unsigned char)p[1])) ||
        (*p == '_' || (*p == '-' && isdigit((unsigned char)p[1]) && sep != '-')))
        p++;
    *rest = p;

    int idx;
    int na = alpha[0] + alpha[1] + alpha[2];
    if (na >= 2)
        return "Too many non-numeric fields in date";
    // Four digits are taken as they stand. Shorter years keep their last two digits, 50 to 99
    // falling in the 1900s and 00 to 49 in the 2000s: 99 is 1999, 24 is 2024, and 124 is also
    // 2024.
    auto year = [&](const char *t, int *y) -> const char * {
        int n = (int)strlen(t);
        if (n == 4) { *y = num(t, 4); return nullptr; }
        if (n > 4) return "Too many digits in year";
        if (n == 1) return "Too few digits in year";
        int v = num(t, n) % 100;
        *y = v > 49 ? 1900 + v : 2000 + v;
        return nullptr;
    };
    if (alpha[2])
        return "Non-digit in third date field";
    if (alpha[0] || alpha[1]) {
        int mi = alpha[0] ? 0 : 1;
        int m = lookup(cmonths, f[mi], ncmonths, &idx);
        if (m < 0)
            return "Unknown month";
        r.mo = m;
        // Year first, as in 2024-Dec-25; in the other layouts with a month name the year comes
        // last.
        if (mi == 1 && strlen(f[0]) == 4) {
            r.y = num(f[0], 4);
            r.d = num(f[2], (int)strlen(f[2]) > 2 ? 3 : (int)strlen(f[2]));
            return nullptr;
        }
        const char *ds = mi == 0 ? f[1] : f[0];
        if (strlen(ds) > 2)
            return "Day out of range";
        r.d = num(ds, (int)strlen(ds));
        return year(f[2], &r.y);
    }
    int l0 = (int)strlen(f[0]), l2 = (int)strlen(f[2]);
    // Four leading digits fix the order as year, month, day.
    if (l0 == 4) {
        if (strlen(f[1]) > 2 || l2 > 2)
            return "Unexpected date format";
        r.y = num(f[0], 4);
        r.mo = num(f[1], (int)strlen(f[1]));
        r.d = num(f[2], l2);
        return nullptr;
    }
    if (l2 > 4)
        return "Too many digits in year";
    // Two-digit years are not guessed at in all-numeric dates: 12/25/24 is refused as ambiguous.
    if (l2 < 4)
        return l0 <= 3 ? "Ambiguous numeric date" : "Unexpected date format";
    if (l0 > 2 || strlen(f[1]) > 2)
        return "Unexpected date format";
    int a = num(f[0], l0), b = num(f[1], (int)strlen(f[1]));
    r.y = num(f[2], 4);
    if (a == 0 || b == 0)
        return "Day or month out of range";
    // A number above 12 must be the day, so 25/12/2024 and 12/25/2024 are the same date. 5/5/2024
    // reads the same either way, and 4/5/2024 is refused.
    if (a > 12 && b <= 12) {
        r.d = a;
        r.mo = b;
    } else if (a <= 12 && b > 12) {
        r.mo = a;
        r.d = b;
    } else if (a == b) {
        // 13/13/2024 lands here too and is turned away by cmcvtdate's month check.
        r.mo = r.d = a;
    } else if (a <= 12 && b <= 12) {
        return "Day and month are ambiguous";
    } else {
        return "Day or month out of range";
    }
    return nullptr;
}

// Expects len to be 24 or 28, the lengths of the two patterns. It compares shape alone; the month
// name and the ranges are checked by the caller.
bool asctimeshape(const char *s, int len)
{
    // "Www Mmm dd hh:mm:ss [ZZZ ]yyyy": A upper, a lower, d digit, s day digit or blank.
    const char *pat = len == 24 ? "Aaa Aaa sd dd:dd:dd dddd" : "Aaa Aaa sd dd:dd:dd AAA dddd";
    for (int i = 0; i < len; i++) {
        unsigned char c = (unsigned char)s[i];
        switch (pat[i]) {
        case 'A': if (!isupper(c)) return false; break;
        case 'a': if (!islower(c)) return false; break;
        case 'd': if (!isdigit(c)) return false; break;
        case 's': if (c != ' ' && !isdigit(c)) return false; break;
        default: if (c != (unsigned char)pat[i]) return false;
        }
    }
    return true;
}

}   // namespace

// Adds or subtracts a delta. The base date must be valid and the delta parts must not be negative,
// since direction comes from sign alone. Months and years are applied first, then days and time as
// plain counts.
char *cmdelta(int yy, int mo, int dd, int hh, int mm, int ss, int sign, int dyy, int dmo, int ddd,
              int dhh, int dmm, int dss)
{
    if (yy < 0 || yy > 9999)
        return fail("Base year out of range");
    if (mo < 1 || mo > 12)
        return fail("Base month out of range");
    if (dd < 1 || dd > monthlen(yy, mo))
        return fail("Base day out of range");
    if (hh < 0 || hh > 23)
        return fail("Base hour out of range");
    if (mm < 0 || mm > 59)
        return fail("Base minute out of range");
    // Second 60 is let through; the division into days and seconds below carries it over.
    if (ss < 0 || ss > 60)
        return fail("Base second out of range");
    sign = sign < 0 ? -1 : 1;
    if (dyy < 0 || dmo < 0 || ddd < 0 || dhh < 0 || dmm < 0 || dss < 0)
        return fail("Invalid delta time");
    // Worked in wide integers so that no delta can overflow on the way.
    long long y = yy, m = mo;
    if (sign > 0) {
        // Counted from zero for the division: November plus 3 gives m = 14, so one year is added
        // and m becomes 2, February.
        m += dmo;
        y += (m - 1) / 12;
        m = (m - 1) % 12 + 1;
        y += dyy;
    } else {
        y -= dmo / 12;
        m -= dmo % 12;
        // At most 11 months were taken off, so adding one year's worth is enough: January less 2
        // is -1, then 11 in the year before.
        if (m <= 0) {
            m += 12;
            y--;
        }
        y -= dyy;
    }
    // Checked while y is still wide, before the conversion to int.
    if (y >= 10000 || y < 0)
        return fail("Result year out of range");
    yy = (int)y;
    mo = (int)m;
    // A day past the end of the shorter month moves on into the next, as days would.
    long long secs = (long long)hh * 3600 + mm * 60 + ss +
                     sign * ((long long)dhh * 3600 + (long long)dmm * 60 + dss);
    // Rounds towards the earlier day, so the seconds left are never negative: -1 second is day -1
    // and 86399 seconds.
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    secs -= days * 86400;
    // Counting from the 1st means ymd2mjd is not given a day the month lacks. January 31, 2024
    // plus one month is February 1 plus 30 days, March 2.
    long long n = ymd2mjd(yy, mo, 1) + (dd - 1) + days + (long long)sign * ddd;
    // A coarse limit that makes the conversion to long below harmless; the exact year test follows
    // once the date is known.
    if (n < -1000000 || n > 4000000)
        return fail("Result year out of range");
    int ry, rm, rd;
    mjd2ymd((long)n, &ry, &rm, &rd);
    if (ry < 0 || ry > 9999)
        return fail("Result year out of range");
    char out[40];
    std::snprintf(out, sizeof out, "%04d%02d%02d %02d:%02d:%02d", ry, rm, rd, (int)(secs / 3600),
                  (int)(secs / 60 % 60), (int)(secs % 60));
    cmdatemsg = nullptr;
    return rotate(deltabuf, DELTABUFSIZ, &deltax, out);
}

// Mode 0 gives the date alone unless the text carries a time, a zone, a delta or a word that
// implies a time. Other modes give date and time, and mode 2 also lifts the upper limit on hours.
// Empty text means now.
char *cmcvtdate(const char *s, int mode)
{
    if (!s)
        s = "";
    while (*s == ' ' || *s == '\t')
        s++;
    if (strlen(s) >= DATELEN)
        return fail("Date-time string too long");
    time_t t = time(nullptr);
    struct tm now;
    if (!localtime_r(&t, &now))
        return fail("Problem supplying current date");
    // Starting from today lets a text with just a time keep today's date.
    parsed r;
    r.y = now.tm_year + 1900;
    r.mo = now.tm_mon + 1;
    r.d = now.tm_mday;
    char buf[DATELEN];
    qzstrncpy(buf, s, DATELEN);
    const char *p = buf;
    const char *rest = nullptr;   // where the time part starts
    bool isnow = false;
    int len = (int)strlen(buf);
    int idx;
    char w[DATELEN];

    if (!*p) {
        isnow = true;
        rest = p;
    } else if (*p == ':') {
        rest = p + 1;
    } else if (len >= 14 && digits(p) >= 14) {
        r.y = num(p, 4);
        r.mo = num(p + 4, 2);
        r.d = num(p + 6, 2);
        rest = p + 8;
    } else if (isalpha((unsigned char)*p) && (len == 24 || len == 28) && asctimeshape(p, len)) {
        char mon[4] = {p[4], p[5], p[6], 0};
        int m = lookup(cmonths, mon, ncmonths, &idx);
        if (m < 0)
            return fail("Invalid month");
        r.mo = m;
        // The day may be padded with a blank, so " 5" reads as 5.
        r.d = (p[8] == ' ' ? 0 : p[8] - '0') * 10 + (p[9] - '0');
        r.y = num(p + len - 4, 4);
        // The time, then the zone name when there is one, as a time text would carry it.
        std::snprintf(w, sizeof w, "%.8s%s%.3s", p + 11, len == 28 ? " " : "", len == 28 ? p + 20 : "");
        // p points into buf, so the new text is built in w, and the date fields had to be read
        // before this overwrites them.
        qzstrncpy(buf, w, DATELEN);
        rest = buf;
    } else {
        int wl = word(p, w, DATELEN, " ,");
        int wd = isalpha((unsigned char)*p) ? lookup(daysofweek, w, NDOW, &idx) : -1;
        if (wd >= 0) {
            int today = now.tm_wday;
            // The next such day, today included: on a Wednesday (3), Monday (1) is (1 - 3 + 7) % 7
            // = 5 days ahead, and Wednesday is 0.
            long n = ymd2mjd(r.y, r.mo, r.d) + (wd - today + 7) % 7;
            mjd2ymd(n, &r.y, &r.mo, &r.d);
            p += wl;
            if (*p == ',')
                p++;
            skipb(p);
            if (!*p || istime(p)) {
                r.havetime = !*p;   // a weekday alone is its midnight, in every mode
                rest = p;
            } else {
                // A date written after the weekday replaces the computed one; the two are not
                // compared.
                parsed sub = r;
                const char *e = parsefields(p, sub, &rest);
                if (e)
                    return fail(e);
                r = sub;
            }
        } else if (isalpha((unsigned char)*p) && p[wl] == ',') {
            return fail("Unrecognized day of week");
        } else if (*p == '+' || *p == '-') {
            isnow = true;
            // The stop set has digits and signs in it, so now+1d and tomorrow_10:00 split
            // correctly. A word such as Nov fails the lookup and goes on to the month branch.
            rest = p;
        } else if (strchr("TtYyNn", *p) && (wl = word(p, w, DATELEN, " :_+-0123456789")) > 0 &&
                   (wd = lookup(symdaytab, w, NSYMDAY, &idx)) >= 0) {
            p += wl;
            skipb(p);
            if (*p == ':' || *p == '_')
                p++;
            if (wd == 0) {
                isnow = true;
            } else {
                r.havetime = true;   // that day at midnight, in every mode
                long n = ymd2mjd(r.y, r.mo, r.d) + (wd == 2 ? 1 : wd == 3 ? -1 : 0);
                mjd2ymd(n, &r.y, &r.mo, &r.d);
            }
            rest = p;
        } else if (isdigit((unsigned char)*p) && istime(p)) {
            rest = p;
        } else if (digits(p) >= 8 && (p[8] == '\0' || strchr(" Tt_-:", p[8]) || isdigit((unsigned char)p[8]))) {
            // Nine to thirteen digits are neither a bare date nor a full date and time.
            if (isdigit((unsigned char)p[8]))
                return fail("Numeric date too long");
            r.y = num(p, 4);
            r.mo = num(p + 4, 2);
            r.d = num(p + 6, 2);
            // Steps over the single separator, but not over the end of the text.
            rest = *p && p[8] ? p + 9 : p + 8;
        } else if (digits(p) == 8) {
            return fail("Invalid date-time separator");
        } else {
            if (isalpha((unsigned char)*p)) {
                int ml = 0;
                while (isalpha((unsigned char)p[ml]) && ml < DATELEN - 1) {
                    w[ml] = p[ml];
                    ml++;
                }
                w[ml] = '\0';
                // Checked early so that a stray word is reported as unknown rather than as a bad
                // month.
                if (lookup(cmonths, w, ncmonths, &idx) < 0)
                    return fail("Unknown date-time word");
            }
            const char *e = parsefields(p, r, &rest);
            if (e)
                return fail(e);
        }
    }
    // The month goes first because monthlen uses it as an index.
    if (r.mo < 1 || r.mo > 12)
        return fail("Month out of range");
    if (r.d < 1 || r.d > monthlen(r.y, r.mo))
        return fail("Day out of range");

    // Must precede parserest, which replaces these values if it finds a time.
    if (isnow) {
        r.h = now.tm_hour;
        r.mi = now.tm_min;
        r.s = now.tm_sec;
    }
    const char *e = parserest(rest, r);
    if (e)
        return fail(e);
    // now and the empty text already have a time, so a second one, as in now 10:00, is an error.
    if (isnow && r.havetime)
        return fail("Extraneous material at end");
    bool full = r.havetime || isnow || mode != 0 || r.utc || r.havedelta;

    // Rounding may carry seconds into the minutes and minutes into the hours.
    if (r.s > 60)
        return fail("Invalid seconds");
    // Outside mode 2, hour 24 is allowed just as 24:00:00, which the last test in this group
    // enforces.
    if (r.h < 0 || (r.h > 24 && mode != 2))
        return fail("Invalid hours");
    if (r.mi >= 60)
        return fail("Invalid minutes");
    if (r.mi < 0 || r.s < 0 || (r.h == 24 && (r.mi || r.s) && mode != 2))
        return fail("Invalid minutes or seconds");

    char out[48];
    // First to UTC, then to local time. 20:00 est is 72000 + 18000 = 90000 seconds, so one day is
    // carried and 01:00:00 UTC of the next day goes to zlocaltime.
    if (r.utc) {
        long long secs = (long long)r.h * 3600 + r.mi * 60 + r.s + (long long)r.offmin * 60;
        long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
        secs -= days * 86400;
        int y, m, d;
        mjd2ymd(ymd2mjd(r.y, r.mo, r.d) + (long)days, &y, &m, &d);
        std::snprintf(out, sizeof out, "%04d%02d%02d %02d:%02d:%02d", y, m, d, (int)(secs / 3600),
                      (int)(secs / 60 % 60), (int)(secs % 60));
        const char *loc = zlocaltime(out);
        if (!loc)
            return fail("Invalid date-time");
        qzstrncpy(out, loc, (int)sizeof out);
    } else if (!full) {
        std::snprintf(out, sizeof out, "%04d%02d%02d", r.y, r.mo, r.d);
    } else {
        std::snprintf(out, sizeof out, "%04d%02d%02d %02d:%02d:%02d", r.y, r.mo, r.d, r.h, r.mi, r.s);
    }
    // Applied after the zone, so the delta counts from local time. A delta sets full, so the time
    // fields read here are present.
    if (r.havedelta) {
        int y = num(out, 4), m = num(out + 4, 2), d = num(out + 6, 2);
        int h = num(out + 9, 2), mi = num(out + 12, 2), sc = num(out + 15, 2);
        // cmdelta refuses hours above 23, so whole days are moved into the date first.
        if (h >= 24) {
            // 24:00:00 is the start of the next day for arithmetic.
            long n = ymd2mjd(y, m, d) + h / 24;
            h %= 24;
            mjd2ymd(n, &y, &m, &d);
        }
        const char *dres = cmdelta(y, m, d, h, mi, sc, r.dl.sign, r.dl.y, r.dl.mo, r.dl.d, r.dl.h,
                                   r.dl.mi, r.dl.s);
        // cmdelta has already left its message.
        if (!dres)
            return nullptr;
        qzstrncpy(out, dres, (int)sizeof out);
    }
    cmdatemsg = nullptr;
    return rotate(cmdatebuf, DATEBUFSIZ, &cmdatex, out);
}

// For callers that need printable text: a failure becomes a marker string, not nullptr.
const char *qzcvtdate(const char *s, int mode)
{
    const char *r = cmcvtdate(s, mode);
    return r ? r : "<BAD_DATE_OR_TIME>";
}

// Tests the layout alone, not the ranges: 20249999 99:99:99 passes. With a 1 from here, the fixed
// offsets can be read as digits.
int cmvdate(const char *s)
{
    if (!s || strlen(s) != 17)
        return 0;
    for (int i = 0; i < 17; i++) {
        unsigned char c = (unsigned char)s[i];
        if (i == 8) {
            if (!strchr(" Tt_-:", c))
                return 0;
        } else if (i == 11 || i == 14) {
            if (c != ':')
                return 0;
        } else if (!isdigit(c)) {
            return 0;
        }
    }
    return 1;
}

// Returns 0 with the canonical date in *result, or a negative parser status. quiet silences the
// messages printed here but not the failure itself.
int cmdate(const char *help, const char *dflt, char **result, int quiet, xstrfn f)
{
    static char field[DATELEN];
    char *s = nullptr;
    int x = cmfld(help && *help ? help : "Date and/or time", dflt, &s, nullptr);
    if (x < 0)
        return x;
    char word[ATMBL + 1];
    qzstrncpy(word, s ? s : "", (int)sizeof word);
    const char *text = brstrip(word);
    if (f) {
        // Evaluated into a buffer larger than any date, so an overlong result is seen.
        char ev[ATMBL + 1];
        // f gets the address of this copy, so ev still marks the start of the text.
        char *dp = ev;
        int room = (int)sizeof ev;
        ev[0] = '\0';
        if (f(text, &dp, &room) < 0)
            return CM_INVALID;
        if ((int)strlen(ev) >= DATELEN) {
            if (!quiet)
                qzxprintf("?Evaluated date too long\n");
            return CM_FAILED;
        }
        qzstrncpy(field, ev, DATELEN);
        text = field;
    }
    // Evaluation may leave nothing, so the default applies again here; without one the empty text
    // gives the current time.
    if (!*text)
        text = dflt ? dflt : "";
    char *d = cmcvtdate(text, 1);
    if (!d) {
        if (!quiet)
            qzxprintf("?%s\n", cmdatemsg ? cmdatemsg : "");
        return CM_FAILED;
    }
    // The pointer leads into the rotating area, so a caller that keeps the date must copy it.
    if (result)
        *result = d;
    return 0;
}
