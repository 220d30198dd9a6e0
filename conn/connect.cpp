// The terminal session: one poll over the keyboard and the line joins them until the
// user escapes back, the line drops, a trigger, a host command or a transfer start
// arrives, or the session has been idle too long. Keys go through the key map and
// macros, translation, shifts, Telnet newline rules and parity; line bytes through
// Telnet, autodownload, translation, sequence tracking, display rules and the logs.
#include "conn/terminal.h"
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/loop.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "settings/show.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <unistd.h>

int apcstatus = 0;
int apcactive = 0;

int escape = 28;   // Ctrl-backslash
int tt_escape = 1;
char *tt_trigger[TTTRIGGERS] = {};
const char *tt_trmatch[TTTRIGGERS] = {};

int tcsr = 0, tcsl = 0;
int tcs_transp = 0;
char *triggerval = nullptr;   // the trigger that ended the last session

int duplex = 0;
int debses = 0;
int sosi = 0, tnlm = 0, oldplex = -1, tt_crd = 0, tt_lfd = 0, tt_print = 0;
int autodl = 1, adl_ask = 0, adl_err = 1;
int tt_idlelimit = 0, tt_idlesnd_tmo = 0, tt_idleact = 0;
char *tt_idlestr = nullptr, *tt_idlesnd_str = nullptr;

int cx_status = 0;
int active = 0;
int dohangup = 0;
int quitnow = 0;
int printbar = 0;

namespace {

constexpr int IBUFL = 4096;   // line bytes not yet processed
constexpr int OBUFL = 1024;   // screen bytes not yet written
constexpr int KBUFL = 257;    // keyboard bytes not yet processed
constexpr int TEMPL = 4096;   // message building
constexpr int XPANDL = 16;    // one byte's expansion either way
constexpr int IAC = 255;
constexpr int OPT_ECHO = 1;   // the Telnet ECHO option

unsigned char *ibuf, *obuf, *kbuf;
char *temp;
int ibp, ibc, obc, kbp, kbc;

const char *kmptr;           // position in a key macro being played
int inshift, outshift;       // locking-shift state, host and keyboard side
int langsv;                  // the language setting saved for the session
int idlelimit;

int unicode;                 // 1 the remote side speaks UTF-8, 2 the local side does
int tcs;                     // the intermediate transfer set
int tcssize;                 // size of the set Unicode conversion works with
xlbyte sxo, rxo, sxi, rxi;   // keyboard to intermediate to remote; remote to ... screen
uxfn_t savxfu, savxuf;       // the Unicode converters in force outside the session
bool tracking;               // escape sequences are followed
bool zmdlok;                 // ZMODEM autodownload is possible
bool announce;               // the announcement was made (not quiet)

bool alloc1(unsigned char **p, int n, const char *msg)
{
    if (!*p)
        *p = static_cast<unsigned char *>(std::malloc((size_t)n + 1));
    if (!*p)
        qzxprintf("%s", msg);
    return *p != nullptr;
}

bool allocbufs()
{
    if (!alloc1(&ibuf, IBUFL, "Sorry, CONNECT input buffer can't be allocated\n") ||
        !alloc1(&obuf, OBUFL, "Sorry, CONNECT output buffer can't be allocated\n") ||
        !alloc1(&kbuf, KBUFL, "Sorry, CONNECT keyboard buffer can't be allocated\n"))
        return false;
    auto **t = reinterpret_cast<unsigned char **>(&temp);
    return alloc1(t, TEMPL, "Sorry, CONNECT temporary buffer can't be allocated\n");
}

int linefd() { return ttpipe ? fdin : ttyfd; }

// The byte to the line with parity; false when the line took it not.
bool sendbyte(int c)
{
    return ttoc((char)dopar(c & 0xff)) >= 0;
}

void ctrunc(const char *s)
{
    if (announce)
        qzxprintf("%s", s);
}

// The translations of the session, chosen from the remote and the local terminal sets.
void setxlate()
{
    unicode = 0;
    tcs = TC_TRANSP;
    tcssize = 0;
    sxo = rxo = sxi = rxi = nullptr;
    savxfu = xfu;
    savxuf = xuf;
    if (tcsr == tcsl || tcsr < 0 || tcsl < 0 || tcsr >= MAXFCSETS || tcsl >= MAXFCSETS)
        return;
    if (tcsr == FC_UTF8 || tcsl == FC_UTF8) {
        int other = tcsr == FC_UTF8 ? tcsl : tcsr;
        unicode = tcsr == FC_UTF8 ? 1 : 2;
        tcssize = fcsinfo[other].size;
        xfu = xl_fcu[other];
        xuf = xl_ufc[other];
        return;
    }
    tcs = gettcs(tcsr, tcsl);
    sxo = xls[tcs][tcsl];
    rxo = xlr[tcs][tcsr];
    sxi = xls[tcs][tcsr];
    rxi = xlr[tcs][tcsl];
}

bool xlating() { return unicode || sxo || rxo || sxi || rxi; }

// A byte of the local set as UTF-8 into out; the count.
int toutf8(int c, unsigned char *out)
{
    int n = b_to_u((unsigned)c, out, XPANDL, tcssize);
    if (n < 0) {
        unsigned char *p = nullptr;
        n = ucs2_to_utf8((uint16_t)(c & 0xff), &p);
        if (n < 0)
            return 0;
        std::memcpy(out, p, (size_t)n);
    }
    return n;
}

// A byte of UTF-8 as the bytes of the set in xuf into out; the count (0 while the
// character goes on). A separator gives CR LF, or CR alone without crlf; a sequence cut
// by another byte gives "?" and that byte, which may end a line or begin an escape.
static int fromutf8(int c, unsigned char *out, bool crlf)
{
    int b = u_to_b((unsigned)c);
    switch (b) {
    case -1: return 0;
    case -2:
        out[0] = 13;
        out[1] = 10;
        return crlf ? 2 : 1;
    case -9:
        out[0] = '?';
        out[1] = (unsigned char)u_to_b2();
        return 2;
    default:
        out[0] = (unsigned char)b;
        return 1;
    }
}

// The idle action; false when the session is to end.
bool idleact()
{
    switch (tt_idleact) {
    case 0:
        cx_status = CSX_IDLE;
        return false;
    case 1:
        conres();
        doexit(0, xitsta);
    case 2:
        if (mdmhup() < 1)
            tthang();
        cx_status = CSX_IDLE;
        return false;
    case 3: {
        const char *s = tt_idlestr ? tt_idlestr : "";
        int n = (int)std::strlen(s);
        // an empty string sends one NUL
        int r = n ? ttol(reinterpret_cast<const unsigned char *>(s), n) : ttoc(0);
        if (r < 0)
            debug(F110, "CONNECT idle output not sent", s, 0);
        return true;
    }
    case 4:
    case 5:
        if (telnetline()) {
            unsigned char b[2] = {(unsigned char)IAC, (unsigned char)(tt_idleact == 4 ? 241 : 246)};
            if (ttol(b, 2) < 2) {
                cx_status = CSX_INTERNAL;
                return false;
            }
        }
        return true;
    default:
        return true;
    }
}

// Echo and log of a key in half duplex.
void echokey(int c)
{
    if (debses) {
        const char *s = dbchr(c);
        while (s && *s)
            qzcputc((unsigned char)*s++);
    } else {
        qzcputc(c);
    }
    if (seslog)
        logchar((char)(c == 13 && !sessft ? 10 : c));
}

// One byte ready for the line: shifts, mask, Telnet doubling, the newline rules,
// parity, LEARN and the local echo. False when it could not be sent.
bool sendkey(int c)
{
    if (sosi && cmask == 127) {
        if (c == 14) {
            outshift = 1;
        } else if (c == 15) {
            outshift = 0;
        } else if ((c & 0x80) && !outshift) {
            if (!sendbyte(14))
                goto fail;
            outshift = 1;
        } else if (!(c & 0x80) && outshift && c >= 32) {
            if (!sendbyte(15))
                goto fail;
            outshift = 0;
        }
    }
    c &= cmask;
    if (telnetline() && dopar(c) == IAC && !sendbyte(IAC))
        goto fail;
    if (c == 13) {
        if (tnlm) {
            if (!sendbyte(13))
                goto fail;
            if (duplex)
                echokey(13);
            c = 10;
        } else if (telnetline()) {
            int nlm = telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm;
            if (nlm == 1 || nlm == 2) {
                if (!sendbyte(13))
                    goto fail;
                if (duplex)
                    echokey(13);
                c = nlm == 1 ? 0 : 10;
            }
        }
    }
    if (!sendbyte(c))
        goto fail;
    if (learning && learnfp) {
        learnchar(c);
        learnst = c == 13 ? 0 : 2;
    }
    if (duplex && c != 0)
        echokey(c);
    return true;
fail:
    qzcputf();
    qzxprintf("\r\nCan't send character: %s", std::strerror(errno));
    cx_status = CSX_INTERNAL;
    return false;
}

// One key from the keyboard or a key macro, after the key map. False ends the session.
bool dokey(int c)
{
    if (tt_escape && c == escape) {
        int d = kbget();
        if (d < 0) {
            cx_status = CSX_INTERNAL;
            return false;
        }
        doesc(d & 0x7f);
        return active != 0;
    }
    unsigned char out[XPANDL];
    int n = 1;
    out[0] = (unsigned char)c;
    if (!inesc[1]) {
        if (unicode == 1) {
            n = toutf8(c, out);
        } else if (unicode == 2) {
            n = fromutf8(c, out, false);
        } else {
            if (sxo)
                out[0] = (unsigned char)sxo(out[0]);
            if (rxo)
                out[0] = (unsigned char)rxo(out[0]);
        }
    }
    if (tracking)
        chkaes(c, 1);
    for (int i = 0; i < n; i++)
        if (!sendkey(out[i]))
            return false;
    return true;
}

// A typed byte: a key macro is played in its place, else the key map applies.
bool keyin(int c)
{
    c &= cmdmsk;
    if (macrotab && macrotab[c] && *macrotab[c]) {
        for (kmptr = macrotab[c]; kmptr && *kmptr && active;) {
            int m = (unsigned char)*kmptr++;
            if (!dokey(keymap ? keymap[m] : m))
                return kmptr = nullptr, false;
        }
        kmptr = nullptr;
        return true;
    }
    return dokey(keymap ? keymap[c] : c);
}

// The session's end because the line failed, with its message.
void linedrop(const char *msg, int status)
{
    qzcputf();
    ctrunc(msg);
    dologend();
    cx_status = status;
}

// Shows one byte from the host as the display rules say and logs it.
void showbyte(int b)
{
    b &= cmdmsk;
    if (b == 13 && tt_crd) {
        qzcputc(13);
        b = 10;
    }
    if (b == 10 && tt_lfd) {
        qzcputc(13);
        if (seslog && !sessft)
            logchar(13);
    }
    if (dontprint) {
        dontprint = 0;
        return;
    }
    qzcputc(b);
    if (seslog && !sessft)
        logchar((char)b);
}

int lastc = -1;   // the line byte before this one (Telnet CR NUL)

// The autodownload recognizers fed one byte; true when the session ends for a transfer.
bool autodlchk(int c)
{
    if (!autodl && !telopt_states[TELOPT_QUENZO].sb.xfer.me_start)
        return false;
    int k = 0;
    if (qstartactive || (c & 0x7f) == stchr)
        k = qstart(c);
    else if (zmdlok)
        k = zstart(c);
    if (k != 1 && k != 6 && k >= 0)
        return false;
    if (k == 6) {
        for (int i = 0; i < 3; i++)
            qzcputc(24);
    } else {
        // the packet was shown as it came: wipe it
        int shown = (int)strnlen(reinterpret_cast<const char *>(qsbuf), QSBUFSIZ);
        for (int i = 0; i < shown; i++)
            qzcputc(8);
    }
    int row = k < 0 ? 0 : k - 1;
    justone = k < 0;
    const char *cur = protocol >= 0 && protocol < NPROTOS ? ptab[protocol].proto_name : "quenzo";
    if (apcbuf)
        snprintf(apcbuf, APCBUFL, "set proto %s, %s, set proto %s", ptab[row].proto_name,
                 k < 0 ? "server" : "receive", cur);
    apclength = apcbuf ? (int)std::strlen(apcbuf) : 0;
    apcactive = 2;
    qzcputf();
    cx_status = CSX_APC;
    return true;
}

int tnreader(int) { return qzcgetc(); }

// One byte from the line through Telnet, recognizers, translation and display.
// False ends the session; *result becomes 0 for a failure.
bool doline(int c, int *result)
{
    if (c < 0) {
        linedrop("\r\nCommunications disconnect ", CSX_HOSTDISC);
        tthang();
        *result = 0;
        return false;
    }
    bool tn = telnetline();
    if (tn && c == 0 && lastc == 13 && !telopt_states[TELOPT_BINARY].u) {
        lastc = c;
        return true;
    }
    lastc = c;
    if (tn && c == IAC) {
        qzcputf();
        int x = tn_doop(c, duplex, tnreader);
        switch (x) {
        case 0: return true;
        case 1: duplex = 1; return true;
        case 2: duplex = 0; return true;
        case 3: c = parity ? 127 : 255; break;
        case 4:
            // the peer started its protocol side: the byte was a Telnet command, not
            // data to show
            if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start && !tcp_incoming) {
                cx_status = CSX_XFER;
                return false;
            }
            return true;
        case 6:
            ctrunc("\r\nRemote Logout ");
            cx_status = CSX_TRIGGER;
            return false;
        case -1: linedrop("\r\nCommunications disconnect ", CSX_INTERNAL); *result = 0; return false;
        case -2: linedrop("\r\nConnection closed by peer", CSX_INTERNAL); *result = 0; return false;
        case -3: linedrop("\r\nConnection closed due to telnet policy", CSX_INTERNAL); *result = 0; return false;
        default: return true;
        }
    }
    if (parity)
        c &= 0x7f;
    if (tn && telopt_states[OPT_ECHO].me && tn_rem_echo)
        sendbyte(c);
    if (learning && learnfp && learnst != 2)
        learnhost(c);
    if (debses) {
        const char *s = dbchr(c);
        while (s && *s) {
            qzcputc((unsigned char)*s);
            if (seslog)
                logchar(*s);
            s++;
        }
        return true;
    }
    c &= cmask;
    if (seslog && sessft)
        logchar((char)c);
    if (autodlchk(c))
        return false;
    if (sosi) {
        if (c == 14) { inshift = 1; return true; }
        if (c == 15) { inshift = 0; return true; }
        if (inshift)
            c |= 0x80;
    }
    unsigned char out[XPANDL];
    int n = 1;
    out[0] = (unsigned char)c;
    if (!inesc[0] && !printing) {
        if (unicode == 1) {
            n = fromutf8(c, out, true);
        } else if (unicode == 2) {
            n = toutf8(c, out);
        } else {
            if (sxi)
                out[0] = (unsigned char)sxi(out[0]);
            if (rxi)
                out[0] = (unsigned char)rxi(out[0]);
        }
    }
    bool apcon = (apcstatus & 1) != 0;
    if (tracking) {
        int wasprinting = printing;
        if (chkaes(c, 0)) {
            qzcputf();
            cx_status = CSX_APC;
            return false;
        }
        if (printing && !wasprinting)
            return true;   // the byte that started printing is not shown
        if (apcon) {
            if (inesc[0] == 1)
                return true;   // an ESC waits: it may start an APC
            if (oldesc[0] == 1 && !apcactive) {
                qzcputc(27);
                if (seslog && !sessft)
                    logchar(27);
            }
        }
    }
    for (int i = 0; i < n; i++) {
        int b = out[i];
        if (!(apcactive == 1 && inesc[0] >= 4) && !printing)
            showbyte(b);
        else if (dontprint)
            dontprint = 0;
        if (printing && !inesc[0])
            zchout(ZMFILE, b);
        if (tt_trigger[0]) {
            int t = autoexitchk(b);
            if (t >= 0) {
                makestr(&triggerval, tt_trigger[t]);
                qzcputf();
                cx_status = CSX_TRIGGER;
                return false;
            }
        }
    }
    return true;
}

// Entry checks, buffers and the announcement: false when the session cannot start.
bool setup()
{
    cx_status = CSX_SETUP;
    makestr(&triggerval, nullptr);
    escbufc = 0;
    escbuf[0] = '\0';
    ttimoff();
    if (!local) {
        qzxprintf(ftpisopen() ? "Sorry, you can't CONNECT to an FTP server\n"
                              : "Sorry, you must SET LINE or SET HOST first\n");
        return false;
    }
    int nt = -mdmtyp;
    if (network && !ttpipe && nt != 1 && nt != 11 && nt != 15) {
        qzxprintf("Sorry, network type not supported\n");
        return false;
    }
    if (!network && speed < 0 && !ttfdflg && !ttpty && ttgspd() < 0) {
        qzxprintf("Sorry, you must SET SPEED first\n");
        return false;
    }
    if (!allocbufs())
        return false;
    if (ttyfd < 0 && le_inbuf() > 0) {
        unsigned char ch;
        while (le_getchar(&ch))
            conoc((char)ch);
        return false;
    }
    int lcl = local;
    errno = 0;
    if (ttopen(ttname, &lcl, mdmtyp, 0) < 0) {
        qzxprintf("Sorry, can't open %s: %s\n", ttname, std::strerror(errno));
        return false;
    }
    if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start) {
        cx_status = CSX_XFER;
        return false;
    }
    announce = !quiet && apcactive == 0;
    if (announce) {
        if (network)
            qzxprintf((ttpipe || ttpty) ? "Connecting via command \"%s\"" : "Connecting to host %s",
                      ttname);
        else {
            qzxprintf("Connecting to %s", ttname);
            if (speed > 0)
                qzxprintf(", speed %ld", speed);
        }
        if (tt_escape) {
            qzxprintf("\r\n");
            shoesc(escape);
            qzxprintf("Type the escape character followed by C to get back,\r\n");
            qzxprintf("or followed by ? to see other options.\r\n");
        } else {
            qzxprintf(".\r\n\nESCAPE CHARACTER IS DISABLED\r\n\n");
        }
        if (seslog)
            qzxprintf("Session Log: %s, %s (%d) \r\n", sesfil ? sesfil : "",
                      sessft == 99  ? "debug"
                      : sessft      ? "binary"
                      : slogts      ? "timestamped-text"
                                    : "text",
                      sessft);
        if (debses)
            qzxprintf("Debugging Display...)\r\n");
    }
    std::fflush(stdout);
    if (conbin((char)escape) < 0) {
        qzxprintf("Sorry, can't condition console terminal\n");
        return false;
    }
    if (ttvt(speed, flow) < 0) {
        if (!network) {
            tthang();
            ttclos(0);
            dologend();
            lcl = local;
            errno = 0;
            if (ttopen(ttname, &lcl, mdmtyp, 0) < 0) {
                conres();
                qzxprintf("Sorry, can't reopen %s: %s\n", ttname, std::strerror(errno));
                return false;
            }
            if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start) {
                conres();
                cx_status = CSX_XFER;
                return false;
            }
        }
        if (network || ttvt(speed, flow) < 0) {
            conres();
            qzxprintf("Sorry, Can't condition communication line\n");
            return false;
        }
    }
    return true;
}

} // namespace

bool telnetline()
{
    return network && ttnet == 1 && !ttpipe && !ttpty && (ttnproto == 1 || ttnproto == 7);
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
        // The longest start of t that the text seen so far, with c, ends in: after a
        // mismatch the match may already have begun inside what was matched ("$$ " holds
        // "$ ").
        size_t m = tt_trmatch[i] - t;
        size_t k = m + 1;
        for (; k > 0; k--)
            if ((unsigned char)t[k - 1] == c && std::memcmp(t + m + 1 - k, t, k - 1) == 0)
                break;
        tt_trmatch[i] = t + k;
        if (!t[k]) {
            tt_trmatch[i] = t;
            debug(F101, "autoexitchk", t, i);
            return i;
        }
    }
    return -1;
}

int kbget()
{
    if (kbc > 0) {
        kbc--;
        return kbuf[kbp++];
    }
    for (int tries = 0; tries < 10; tries++) {
        int n = conchk();
        if (n < 1)
            n = 1;
        if (n > KBUFL)
            n = KBUFL;
        int c = coninc(0);
        if (c < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        kbp = 0;
        kbc = 0;
        for (int i = 1; i < n; i++) {
            int d = coninc(0);
            if (d < 0)
                break;
            kbuf[kbc++] = (unsigned char)d;
        }
        return c;
    }
    return -1;
}

int qzcputf()
{
    if (obc <= 0)
        return 0;
    int n = obc;
    obc = 0;
    int r = conxo(n, reinterpret_cast<const char *>(obuf));
    std::fflush(stdout);
    return r;
}

int qzcputc(int c)
{
    if (!obuf)   // no session has run yet: nothing to buffer in
        return conoc((char)c);
    obuf[obc++] = (unsigned char)c;
    if (obc >= OBUFL || ibc <= 0)
        return qzcputf();
    return 0;
}

int qzcgetc()
{
    if (ibc > 0) {
        ibc--;
        return ibuf[ibp++];
    }
    int c = ttinc(0);
    if (c < 0)
        return c;
    ibp = 0;
    ibc = 0;
    // A failure to count what follows is reported on the next read: the byte in
    // hand is not dropped for it.
    int n = ttchk();
    if (n > IBUFL)
        n = IBUFL;
    if (n > 0) {
        int got = ttxin(n, ibuf);
        ibc = got > 0 ? got : 0;
    }
    return c;
}

int conect()
{
    active = 0;
    dohangup = 0;
    quitnow = 0;
    if (!setup())
        return 0;

    qzhandler oldint = qzsignal(SIGINT, SIG_IGN);
    qzhandler oldquit = qzsignal(SIGQUIT, SIG_IGN);
    int result = 1;
    if (!network || istncomport()) {
        if (carrier != 0) {
            int m = ttgmdm();
            if (m >= 0 && !(m & 4)) {
                conres();
                qzxprintf("?Carrier required but not detected.\n");
                cx_status = CSX_CARRIER;
                if (hints)
                    qzxprintf("***********************************\n"
                              " Hint: To CONNECT to a serial device that\n"
                              " is not presenting the Carrier Detect signal,\n"
                              " first tell C-Quenzo to:\n\n"
                              "   SET CARRIER-WATCH OFF\n\n"
                              "***********************************\n\n");
                qzsignal(SIGINT, oldint);
                qzsignal(SIGQUIT, oldquit);
                return 0;
            }
        }
    }
    if (announce || printbar)
        qzxprintf("----------------------------------------------------\r\n");
    std::fflush(stdout);

    setxlate();
    langsv = language;
    if (language != 14)
        language = 0;
    {
        const char *z = ptab[5].templates[binary ? 5 : 6];
        zmdlok = z && *z;
    }
    bool small = (tcsr >= 0 && tcsr < MAXFCSETS && fcsinfo[tcsr].size == 128) ||
                 (tcsl >= 0 && tcsl < MAXFCSETS && fcsinfo[tcsl].size == 128);
    tracking = (xlating() && small && tcsl != FC_USASCII) || (apcstatus & 1) || tt_print;
    apcactive = 0;
    apclength = 0;
    inesc[0] = inesc[1] = oldesc[0] = oldesc[1] = 0;
    inshift = outshift = 0;
    kmptr = nullptr;
    lastc = -1;
    what = W_CONNECT;
    active = 1;
    if (learning && learnfp)
        learnreset();
    idlelimit = tt_idlelimit;

    while (active) {
        bool linein = ibc > 0 || ttpeek() > 0;
        struct pollfd p[2];
        int np = 0, kix = -1, lix = -1;
        p[np] = {0, POLLIN, 0};
        kix = np++;
        if (!linein && linefd() >= 0) {
            p[np] = {linefd(), POLLIN, 0};
            lix = np++;
        }
        // Seconds, or minus milliseconds: either may pass an int of milliseconds.
        int64_t ms = -1;
        if (linein)
            ms = 0;
        else if (idlelimit > 0)
            ms = (int64_t)idlelimit * 1000;
        else if (idlelimit < 0)
            ms = -(int64_t)idlelimit;
        int r = qzpoll(p, np, ms);
        if (r < 0) {
            if (errno != EINTR)
                sleep(1);
            continue;
        }
        if (r == 0 && !linein) {
            if (!idleact())
                break;
            continue;
        }
        // The keyboard: the key read and every one already waiting, in order.
        if (kix >= 0 && p[kix].revents) {
            int c = kbget();
            if (c < 0) {
                cx_status = CSX_INTERNAL;
                conoc(7);
                result = 0;
                break;
            }
            for (;;) {
                if (!keyin(c) || !active)
                    break;
                if (kbc <= 0)
                    break;
                c = kbget();
            }
            qzcputf();
            if (!active)
                break;
        }
        // The line: everything that is buffered, then what came.
        if (linein || (lix >= 0 && p[lix].revents)) {
            do {
                if (!doline(qzcgetc(), &result)) {
                    active = 0;
                    break;
                }
            } while (ibc > 0 && active);
            qzcputf();
        }
    }
    active = 0;

    if (learning && learnfp)
        learnend();
    conres();
    if (dohangup > 0) {
        if (network && !istncomport())
            ttclos(0);
        if (dohangup == 2 && mdmhup() < 1)
            tthang();
        dologend();
    }
    if (quitnow)
        doexit(0, xitsta);
    if (!announce) {
        if (!apcactive)
            qzxprintf("\n");
    } else if (!apcactive) {
        qzxprintf("(Back at %s)\n", *qzmyhost() ? qzmyhost() : "local UNIX system");
    }
    what = W_NOTHING;
    language = langsv;
    xfu = savxfu;
    xuf = savxuf;
    if (announce) {
        if (apcactive == 2)
            qzxprintf("\n");
        qzxprintf("----------------------------------------------------\n");
        printbar = 1;
    } else {
        printbar = 0;
    }
    qzsignal(SIGINT, oldint);
    qzsignal(SIGQUIT, oldquit);
    std::fflush(stdout);
    return result;
}
