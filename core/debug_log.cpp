// The debug log on file channel 4: one line per record, laid out by record type,
// the hex dump of binary data, printable bytes, and the Send-Init parameter dumps.
#include "core/logs.h"
#include "core/options.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "sys/auth.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

int deblog = 0;
int debok = 1;
int debtim = 0;
int debxlen = 54;

// One record buffer, allocated at the first record and kept; the hex dump shares it.
static constexpr int DEBUFL = 4004;
static char *debbuf = nullptr;

static constexpr int MAXLABEL = 100;      // longer labels are not written
static constexpr int MAXTEXT = 3898;      // longer texts are not written (most types)
static constexpr int MAXTEXT2 = 3997;     // the same for type 2
static constexpr int MAXSHOWN = 3992;     // bytes a bracketed rendering looks at
static constexpr int MAXRENDER = 3988;    // characters after which it stops
static const char toolong[] = "(string too long)";

// The gate shared by every writer here: the log is open and records are allowed, and
// the buffer exists. A buffer that cannot be had closes the log for good.
static bool debgate()
{
    if (!deblog || !debok)
        return false;
    if (!debbuf) {
        debbuf = (char *)malloc(DEBUFL);
        if (!debbuf) {
            zclose(ZDFILE);
            deblog = 0;
            return false;
        }
    }
    return true;
}

// After a record: a failed write closes the log and it stays closed.
static void debdone(bool failed)
{
    if (failed) {
        zclose(ZDFILE);
        deblog = 0;
    } else {
        deblog = 1;
    }
}

// The time of day, hh:mm:ss, and the milliseconds when known, when stamps are on; it
// goes out in one write with its record, so that copies sharing the log keep each
// record whole.
static const char *debstamp()
{
    static char stamp[24];
    stamp[0] = '\0';
    if (!debtim)
        return stamp;
    char *now = nullptr;
    ztime(&now);
    if (!now || strlen(now) < 19)
        return stamp;   // no clock text: no stamp
    if (ztmsec >= 0)
        snprintf(stamp, sizeof stamp, "%.8s.%03d ", now + 11, ztmsec % 1000);
    else
        snprintf(stamp, sizeof stamp, "%.8s: ", now + 11);
    return stamp;
}

// "[" the first count bytes of s "]", with line ends, tabs and NULs named; ".." when the
// text goes on past what is shown (avail says how far s may be read) or cut is set.
static void render(char *out, const char *s, int count, int avail, bool cut)
{
    int k = 0, i = 0;
    out[k++] = '[';
    for (; i < count && i < MAXSHOWN && k - 1 < MAXRENDER; i++) {
        const char *name = nullptr;
        switch (s[i]) {
        case '\n': name = "<LF>"; break;
        case '\r': name = "<CR>"; break;
        case '\t': name = "<TAB>"; break;
        case '\0': name = "<NUL>"; break;
        default: out[k++] = s[i]; continue;
        }
        size_t l = strlen(name);
        memcpy(out + k, name, l);
        k += (int)l;
    }
    if ((cut || (i < avail && s[i])) && k + 3 < DEBUFL) {
        out[k++] = '.';
        out[k++] = '.';
    }
    out[k++] = ']';
    out[k] = '\0';
}

// Formats into the record buffer with its real size; a cut record still ends its line.
[[gnu::format(printf, 1, 2)]] static void debfmt(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int l = vsnprintf(debbuf, DEBUFL, fmt, ap);
    va_end(ap);
    if (l >= DEBUFL) {
        debbuf[DEBUFL - 2] = '\n';
        debbuf[DEBUFL - 1] = '\0';
    }
}

static void debsyslog(const char *first, const char *second)
{
    if (qzxsyslog > 8 && qzxlogging)
        qzsyslog(9, 1, "debug", first, second);
}

int dodebug(int type, const char *label, const char *text, int64_t n)
{
    if (!debgate())
        return 0;
    deblog = 0;   // the file layer's own diagnostics must not recurse into the log

    if (!label)
        label = "(NULL)";
    if (!text)
        text = "(NULL)";

    // Types 2 and 3: the label, then the bracketed text; nothing at all when empty.
    if (type == F010 || type == F011) {
        int count, avail;
        bool cut = false;
        if (type == F010) {
            if (strlen(text) > MAXTEXT2)
                text = toolong;
            avail = (int)strlen(text);
            int64_t x = debxlen < 0 ? -(int64_t)debxlen : debxlen;   // the user's: any int
            count = avail < x ? avail : (int)x;
        } else {
            cut = n < 0;
            int64_t c = n < 0 ? -n : n;
            count = c > MAXSHOWN ? MAXSHOWN : (int)c;
            if (!strcmp(text, "(NULL)") && count > 6)
                count = 6;   // never read past the stand-in for a null pointer
            avail = count;
        }
        if (count == 0) {
            deblog = 1;
            return 0;
        }
        render(debbuf, text, count, avail, cut);
        bool failed = zsoutv(ZDFILE, {debstamp(), label, debbuf, "\n"}) < 0;
        debsyslog(label, debbuf);
        debdone(failed);
        return 0;
    }

    if (type == F100) {
        bool failed = zsoutv(ZDFILE, {debstamp(), label, "\n"}) < 0;
        debsyslog(label, nullptr);
        debdone(failed);
        return 0;
    }

    if (strlen(label) > MAXLABEL)
        label = toolong;
    if (strlen(text) > MAXTEXT)
        text = toolong;
    switch (type) {
    case F000: {
        long v = (long)n;
        bool br = *text != '\0';
        const char *open = br ? "[" : "", *close = br ? "]" : "";
        const char *t = br ? text : "";
        if ((v >= 32 && v <= 126) || (v >= 160 && v <= 255))
            debfmt("%s%s%s%s=%c\n", label, open, t, close, (int)v);
        else if (v <= 31 || v == 127)
            debfmt("%s%s%s%s=^%c\n", label, open, t, close, (int)(((v & 255) + 64) & 127));
        else if (v >= 128 && v <= 159)
            debfmt("%s%s%s%s=~^%c\n", label, open, t, close, (int)(((v & 255) - 64) & 127));
        else
            debfmt("%s%s%s%s=0x%lX\n", label, open, t, close, (unsigned long)(n & 0xffffffff));
        break;
    }
    case F001:
        debfmt("%s%s%s%s%s\n", label, *label ? ":" : "", text, *text ? ":" : "",
               qzltox((int32_t)n));
        break;
    case F101:
        debfmt("%s=%s\n", label, qzfstoa(n));
        break;
    case F110:
        debfmt("%s[%s]\n", label, text);
        break;
    case F111:
        debfmt("%s[%s]=%s\n", label, text, qzfstoa(n));
        break;
    default:
        debfmt("\n?Invalid format for debug() - %d\n", type);
        break;
    }
    bool failed = zsoutv(ZDFILE, {debstamp(), debbuf}) < 0;
    debsyslog(debbuf, nullptr);
    debdone(failed);
    return 0;
}

int dohexdump(const char *label, const char *data, int n)
{
    if (!debgate())
        return 0;
    deblog = 0;
    if (label)
        snprintf(debbuf, DEBUFL, "HEXDUMP: %s (%d bytes)", label, n);
    else
        snprintf(debbuf, DEBUFL, "HEXDUMP: (%d bytes)", n);
    bool failed = zsoutl(ZDFILE, debbuf) < 0;
    const unsigned char *p = (const unsigned char *)data;
    for (int at = 0; p && !failed && at < n; at += 16) {
        int k = 0;
        for (int i = 0; i < 16; i++) {
            if (i == 8)
                k += snprintf(debbuf + k, DEBUFL - k, "| ");
            if (at + i < n)
                k += snprintf(debbuf + k, DEBUFL - k, "%02x ", p[at + i]);
            else
                k += snprintf(debbuf + k, DEBUFL - k, "   ");
        }
        debbuf[k++] = ' ';
        for (int i = 0; i < 16 && at + i < n; i++) {
            if (i == 8)
                debbuf[k++] = ' ';
            debbuf[k++] = isprint(p[at + i]) ? (char)p[at + i] : '.';
        }
        debbuf[k] = '\0';
        failed = zsoutl(ZDFILE, debbuf) < 0;
    }
    debdone(failed);
    return 0;
}

char *dbchr(int c)
{
    static char buf[4];
    int k = 0;
    c &= 0xff;
    if (c & 0x80) {
        buf[k++] = '~';
        c &= 0x7f;
    }
    if (c < 32) {
        buf[k++] = '^';
        buf[k++] = (char)(c ^ 64);
    } else if (c == 127) {
        buf[k++] = '^';
        buf[k++] = '?';
    } else {
        buf[k++] = (char)c;
    }
    buf[k] = '\0';
    return buf;
}

// One row of a Send-Init dump: a global of the protocol engine, or (var null) the data
// byte at pos (0-based) less bias.
struct parrow {
    const char *label;
    const int *var;
    int pos, bias;
};

static void pardump(const char *head, const unsigned char *data, int len, const parrow *rows,
                    int nrows)
{
    if (len < 0)
        len = 0;
    // The packet data need not be terminated: show a bounded copy.
    char text[MAXTEXT + 1];
    qzstrncpy(text, (const char *)data, (len < MAXTEXT ? len : MAXTEXT) + 1);
    debug(F111, head, text, len);
    for (int i = 0; i < nrows && deblog; i++) {
        const parrow &r = rows[i];
        int v = 0;
        if (r.var)
            v = *r.var;
        else if (data && r.pos >= 0 && r.pos < len)
            v = data[r.pos] - r.bias;
        dodebug(F101, r.label, "", v);
    }
}

void rdebu(const char *data, int len)
{
    if (!deblog)
        return;
    const parrow rows[] = {
        {" rpsiz ", nullptr, 0, 32}, {" rtimo ", &rtimo, 0, 0}, {" mypadn", &mypadn, 0, 0},
        {" mypadc", &mypadc, 0, 0},  {" eol   ", &eol, 0, 0},   {" ctlq  ", &ctlq, 0, 0},
        {" sq    ", &sq, 0, 0},      {" ebq   ", &ebq, 0, 0},   {" ebqflg", &ebqflg, 0, 0},
        {" bctr  ", &bctr, 0, 0},    {" rptq  ", nullptr, 8, 0}, {" rptflg", &rptflg, 0, 0},
        {" capas ", &capas, 0, 0},   {" bits  ", nullptr, capas - 1, 0},
        {" lscapu", &lscapu, 0, 0},  {" atcapu", &atcapu, 0, 0}, {" lpcapu", &lpcapu, 0, 0},
        {" swcapu", &swcapu, 0, 0},  {" wslotr", &wslotr, 0, 0},
        {" rpsiz(extended)", &rpsiz, 0, 0},
    };
    pardump("rpar: data", (const unsigned char *)data, len, rows, (int)std::size(rows));
}

void sdebu(int len)
{
    if (!deblog)
        return;
    const parrow rows[] = {
        {" spsiz ", &spsiz, 0, 0},   {" timint", &timint, 0, 0}, {" npad  ", &npad, 0, 0},
        {" padch ", &padch, 0, 0},   {" seol  ", &seol, 0, 0},   {" ctlq  ", &ctlq, 0, 0},
        {" ebq   ", &ebq, 0, 0},     {" ebqflg", &ebqflg, 0, 0}, {" bctr  ", &bctr, 0, 0},
        {" rptq  ", &rptq, 0, 0},    {" rptflg", &rptflg, 0, 0}, {" lscapu", &lscapu, 0, 0},
        {" atcapu", &atcapu, 0, 0},  {" lpcapu", &lpcapu, 0, 0}, {" swcapu", &swcapu, 0, 0},
        {" wslotn", &wslotn, 0, 0},  {" whatru", &whatru, 0, 0},
    };
    pardump("spar: data", rdatap, len, rows, (int)std::size(rows));
}
