// Small services of the program core: the prompt and message switches, the pager
// question, the host name, the escape-character line, the time of day, terminal-session
// trigger strings, server file lists, error and skip-reason texts.
#include "core/startup.h"
#include "core/logs.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "conn/connections.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "xfercmd/xfer.h"

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <sys/utsname.h>

int pflag = 1;
int msgflg = 1;
char *msfiles[MSFILES];

int bgchk()
{
    pflag = bgset < 0 ? !backgrd : !bgset;
    msgflg = xcmdsrc ? 0 : (pflag && !quiet);
    return pflag;
}

int askmore()
{
    if (!xaskmore)
        return 1;
    if (inserver && !iqsdcf)
        return 1;
    if (apcactive == 2 || (apcactive == 1 && (apcstatus & 4)))
        return 1;
    if (backgrd)
        return 1;
    concb((char)escape);
    for (;;) {
        qzxprintf("more? ");
        std::fflush(stdout);
        int c;
        if (inserver) {
            c = cmdgetc(timelimit);
            if (c == CM_TIMEOUT && timelimit) {
                qzxprintf("\n?IQS idle timeout - Goodbye.\n");
                doexit(0, -1);
            }
            if (c < 0)
                doexit(1, -1);
        } else {
            c = cmdgetc(0);
            if (c < 0)
                c = 'n';
        }
        switch (c) {
        case 3: case 4: case 26:
            qzxprintf("^%c...\r\n", (c + 64) & 0x7f);
            return 0;
        case '\n': case '\r': case ' ': case 'Y': case 'y':
            qzxprintf("\r      \r");
            return 1;
        case 'G': case 'g': case 'P': case 'p':
            xaskmore = 0;
            qzxprintf("\r      \r");
            return 1;
        case 'N': case 'n': case 'Q': case 'q':
            qzxprintf("\r\n");
            return 0;
        default:
            qzxprintf("Y or space-bar for yes, N for no, G to show the rest\n");
            break;
        }
    }
}

void qzhost(char *buf, int n)
{
    if (!buf || n <= 0)
        return;
    buf[0] = '\0';
    if (std::getenv("QZ_NOPUSH")) {
        nopush = 1;
        en_hos = 0;
    }
    struct utsname u {};
    if (uname(&u) == 0) {
        qzstrncpy(buf, u.nodename, n);
        if (!std::strchr(buf, '.')) {
            // A failed look-up keeps the node name: the host has a name even when
            // no resolver can qualify it.
            const char *fq = qzgetfqhostname(buf);
            if (fq && *fq)
                qzstrncpy(buf, fq, n);
        }
        if (!buf[0])
            qzstrncpy(buf, "(unknown)", n);
    } else {
        const char *h = std::getenv("HOST");
        qzstrncpy(buf, h ? h : "", n);
    }
}

int shoesc(int c)
{
    const char *state = tt_escape ? "enabled" : "disabled";
    if ((c > 0 && c < 32) || c == 127)
        qzxprintf(" Escape character: Ctrl-%c (ASCII %d, %s): %s\r\n", (c ^ 64), c,
                  chartostr(c), state);
    else {
        qzxprintf(" Escape character: Code %d", c);
        if (c > 160 && c < 256)
            qzxprintf(" (%c)", c);
        qzxprintf(": %s\r\n", state);
    }
    return 0;
}

char *qz_time()
{
    static char tbuf[9];
    char *t = nullptr;
    ztime(&t);
    if (!t || std::strlen(t) < 19) {
        tbuf[0] = '\0';
        return tbuf;
    }
    qzstrncpy(tbuf, t + 11, sizeof tbuf);   // hh:mm:ss of the date line
    return tbuf;
}

// Whether the match position p lies inside trigger t. A trigger set anew (SET TERMINAL
// TRIGGER frees the old text) leaves a position into the freed string: compared as
// addresses only, never followed, so the match starts over on the new text.
static bool intrigger(const char *p, const char *t)
{
    auto at = reinterpret_cast<uintptr_t>(p), from = reinterpret_cast<uintptr_t>(t);
    return p && at >= from && at < from + std::strlen(t);
}

int autoexitchk(int c)
{
    for (int i = 0; i < TTTRIGGERS && tt_trigger[i]; i++) {
        const char *t = tt_trigger[i];
        if (!*t)
            continue;
        if (!intrigger(tt_trmatch[i], t))
            tt_trmatch[i] = t;
        if (c == (unsigned char)*tt_trmatch[i]) {
            tt_trmatch[i]++;
            if (!*tt_trmatch[i]) {
                tt_trmatch[i] = t;
                debug(F101, "autoexitchk", t, i);
                return i;
            }
        } else {
            tt_trmatch[i] = t;
        }
    }
    return -1;
}

static char *mgbufp = nullptr;

int fnparse(char *s)
{
    if (!s)
        s = const_cast<char *>("");
    if (fspec && fspeclen > 0)
        qzstrncpy(fspec, s, fspeclen + 1);
    std::free(mgbufp);
    size_t len = std::strlen(s);
    mgbufp = static_cast<char *>(std::malloc(len + 1));
    if (!mgbufp) {
        debug(F100, "fnparse malloc error", "", 0);
        return 0;
    }
    // Decoded names are never longer than their source, so the copy is room enough.
    char *in = s, *out = mgbufp;
    while (*in == ' ' || *in == '\t')
        in++;
    int n = 0;
    while (*in && n < MSFILES - 1) {
        msfiles[n++] = out;
        while (*in && *in != ' ' && *in != '\t') {
            if (*in == '\\') {
                char *p = in;
                int x = xxesc(&p);
                if (x > -1) {
                    *out++ = (char)x;
                    in = p;
                    continue;
                }
                in++;
                if (!*in)
                    break;
            }
            *out++ = *in++;
        }
        *out++ = '\0';
        while (*in == ' ' || *in == '\t')
            in++;
    }
    msfiles[n] = const_cast<char *>("");
    cmlist = msfiles;
    return n;
}

const char *qz_errstr()
{
    if (qzrooterr)
        return "Off limits";
    return std::strerror(errno);
}

static constexpr const char *skreason[] = {
    "",
    "Remote file not older",
    "Identical modification times",
    "Type",
    "Size",
    "Name collision",
    "Exception List",
    "Dot file",
    "Backup file",
    "Recovery not needed",
    "Access denied",
    "Not a regular file",
    "Simulated",
    "Simulated - Remote file older",
    "Simulated - No remote file",
};

const char *gskreason(int n)
{
    if (n < 1 || n >= (int)(sizeof skreason / sizeof skreason[0]))
        return "";
    return skreason[n];
}

const char *ttgtpn()
{
    return "/dev/ttyS0";
}
