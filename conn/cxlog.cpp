// The connection log: one record per connection, begun at the open, completed with
// the elapsed time at the close, and appended to the log file when one is set.
#include "conn/connections.h"
#include "interp/commands.h"
#include "xfercmd/filecmds.h"
#include "ftp/ftp.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "sys/auth.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

char cxlogbuf[CXLOGBUFL + 1] = "";
int cx_active = 0;
long cx_prev = 0;
static int cx_didset = 0;   // a SET LINE or SET HOST was done since start-up

// Days since the civil epoch: what the elapsed time counts whole days by.
static long daynum(int y, int m, int d)
{
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// Parses "yyyymmdd hh:mm:ss": days and seconds of the day, false when malformed.
static bool parsestamp(const char *s, long *days, long *secs)
{
    for (int i = 0; i < 17; i++) {
        char c = s[i];
        bool digit = c >= '0' && c <= '9';
        if ((i == 8 && c != ' ') || ((i == 11 || i == 14) && c != ':') ||
            (i != 8 && i != 11 && i != 14 && !digit))
            return false;
    }
    auto num = [s](int at, int n) {
        int v = 0;
        for (int i = 0; i < n; i++)
            v = v * 10 + (s[at + i] - '0');
        return v;
    };
    *days = daynum(num(0, 4), num(4, 2), num(6, 2));
    *secs = num(9, 2) * 3600L + num(12, 2) * 60L + num(15, 2);
    return true;
}

static void stamp(char *out, size_t n)
{
    time_t t = time(nullptr);
    struct tm tm {};
    localtime_r(&t, &tm);
    strftime(out, n, "%Y%m%d %H:%M:%S", &tm);
}

// Seconds since the record was begun, -1 when that cannot be told.
long cxelapsed(const char *rec)
{
    long d0, s0, d1, s1;
    char now[32];
    stamp(now, sizeof now);
    if (!parsestamp(rec, &d0, &s0) || !parsestamp(now, &d1, &s1))
        return -1;
    return (d1 - d0) * 86400L + (s1 - s0);
}

static void begin(const char *fmt_tail)
{
    dologend();
    cx_active = 1;
    cx_prev = 0;
    cx_didset = 1;
    char date[32];
    stamp(date, sizeof date);
    qzmakmsg(cxlogbuf, sizeof cxlogbuf, date, fmt_tail, nullptr, nullptr);
}

void dologline()
{
    if (!uidget()[0])
        qzstrncpy(uidget(), whoami(), UIDBUFLEN);
    char tail[CXLOGBUFL + 1];
    int n = snprintf(tail, sizeof tail, " %s %d T=SERIAL H=%s D=%s ", uidget(), (int)getpid(),
                     qzmyhost(), ttname);
    begin(tail);
    if (n < 0 || n >= CXLOGBUFL - 17)
        qzstrncpy(cxlogbuf, "LOGLINE BUFFER OVERFLOW", sizeof cxlogbuf);
}

void dolognet()
{
    const char *type = (nettype == 1 || nettype == 2) ? "TCP" : nettype == 16 ? "SSH" : "NET";
    char port[16] = "";
    if (nettype == 1 || nettype == 2 || nettype == 16) {
        int p = gettcpport();
        if (p > 0)
            snprintf(port, sizeof port, "%d", p);
        else
            qzstrncpy(port, "unk", sizeof port);
    }
    char tail[CXLOGBUFL + 1];
    int n = snprintf(tail, sizeof tail, " %s %d T=%s N=%s H=%s P=%s ",
                     uidget()[0] ? uidget() : whoami(), (int)getpid(), type, ttname, qzmyhost(), port);
    begin(tail);
    if (n < 0 || n >= CXLOGBUFL - 17)
        qzstrncpy(cxlogbuf, "LOGNET BUFFER OVERFLOW", sizeof cxlogbuf);
}

void cxlogwrite(const char *rec)
{
    if (dialog && diafil && *diafil) {
        if (FILE *f = std::fopen(diafil, "a")) {
            std::fprintf(f, "%s\n", rec);
            std::fclose(f);
        }
    }
}

void cxlogfinish(char *rec, int size, long *prev)
{
    long e = cxelapsed(rec);
    if (e < 0) {
        *prev = 0;
    } else {
        *prev = e;
        qzstrncat(rec, "E=", size);
        qzstrncat(rec, hhmmss((int)e), size);
    }
    cxlogwrite(rec);
}

int dologend()
{
    if (autolocus)
        setlocus(ftpisopen() ? 0 : 1, 0);
    if (!cx_active || !cxlogbuf[0])
        return 0;
    cx_active = 0;
    cxlogfinish(cxlogbuf, sizeof cxlogbuf, &cx_prev);
    if (qzxlogging && std::strstr(cxlogbuf, "T=DIAL") && qzxsyslog > 1 &&
        std::strlen(cxlogbuf) > 18)
        qzsyslog(2, 1, "CONNECTION", cxlogbuf + 18, "");
    return 0;
}

static long showrec(const char *buf, bool active, long prev, bool show);

long dologshow(int fc)
{
    bool show = (fc & 0x3f) != 0;
    if (fc & 0x80) {
        if (!ftplogbuf[0]) {
            if (show)
                qzxprintf(" %s: No record.\n", "FTP");
            return ftplogprev;
        }
        return showrec(ftplogbuf, ftplogactive && ftpisconnected(), ftplogprev, show);
    }
    if (!cxlogbuf[0]) {
        if (show)
            qzxprintf(cx_didset ? " %s: No record.\n" : " %s: No connection.\n", "Quenzo");
        return cx_prev;
    }
    bool active = local ? (cx_active && ttchk() >= 0) : cx_active != 0;
    return showrec(cxlogbuf, active, cx_prev, show);
}

// The SHOW CONNECTION display of one record; its elapsed seconds.
static long showrec(const char *buf, bool active, long prev, bool show)
{
    if (!show && !active)
        return prev;
    long e = active ? cxelapsed(buf) : prev;
    if (!show)
        return e < 0 ? 0 : e;
    char rec[CXLOGBUFL + 1];
    qzstrncpy(rec, buf, sizeof rec);
    qzxprintf("\n");
    qzxprintf(" Status:       %s\n", active ? "Active" : "Closed");
    char date[18];
    qzstrncpy(date, rec, sizeof date);
    qzxprintf(" Opened:       %s\n", date);
    const char *p = std::strlen(rec) > 18 ? rec + 18 : "";
    int word = 0;
    while (*p) {
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        const char *q = std::strchr(p, ' ');
        size_t n = q ? (size_t)(q - p) : std::strlen(p);
        char w[CXLOGBUFL + 1];
        qzstrncpy(w, p, n + 1 < sizeof w ? n + 1 : sizeof w);
        p += n;
        if (word == 0)
            qzxprintf(" User:         %s\n", w);
        else if (word == 1)
            qzxprintf(" PID:          %s\n", w);
        else if (w[0] && w[1] == '=') {
            const char *label = nullptr;
            switch (w[0]) {
            case 'D': label = " Device:       %s\n"; break;
            case 'H': label = " From:         %s\n"; break;
            case 'N': label = " To:           %s\n"; break;
            case 'O': label = " Origin:       %s\n"; break;
            case 'P': label = " Port:         %s\n"; break;
            case 'T': label = " Type:         %s\n"; break;
            case 'E': break;
            default: qzxprintf(" %s\n", w);
            }
            if (label)
                qzxprintf(label, w + 2);
        } else {
            qzxprintf(" %s\n", w);
        }
        word++;
    }
    qzxprintf(" Elapsed time: %s\n", e < 0 ? "(unknown)" : hhmmss((int)e));
    if (active)
        qzxprintf(" Encrypted:    %s\n", "No");
    qzxprintf(" Log:          %s\n", dialog && diafil ? diafil : "(none)");
    qzxprintf("\n");
    return e < 0 ? 0 : e;
}
