// TRANSMIT: a file, or a command's output, sent to the connection without a protocol:
// text line by line with the SET TRANSMIT line-end, fill, pause, echo and prompt rules
// and character-set translation, or binary byte for byte. Ctrl-C only sets a flag.
#include "conn/scripts.h"
#include "conn/connections.h"
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/logs.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "cmd/parser.h"
#include "xfercmd/xfer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

volatile sig_atomic_t tr_int = 0;

// Settings.
int xmitf = 32, xmitl = 0, xmitp = 10, xmitx = 1, xmits = 0, xmitw = 0, xmitt = 1;
char xmitbuf[XMITBUFL + 1] = "";

void trtrap(int)
{
    tr_int = 1;
}

namespace {

constexpr int LINESEND = 1023;   // line bytes that are sent before the line ends
constexpr int XBBUFL = 256;
constexpr int XBSEND = 252;

// One transmission's state.
struct xmit {
    bool is_tn = false;
    int nlm = 0;          // Telnet newline mode in force
    int ucase = 0;        // Unicode case: 8 UCS-2 file, 4 UTF-8 file, +2 remote UTF-8, +1 local
    int tcs = 0;          // intermediate transfer set
    xlbyte f2i = nullptr, i2r = nullptr, r2i = nullptr, i2s = nullptr;
    std::string line;     // bytes of the current line waiting to be sent
    int linelen = 0;      // bytes the current line has had, sent or not
    int lastc = -1;       // the last byte of the line before parity
    bool failed = false;  // a write failed (message given)
};

int fsetok(int cs) { return cs >= 0 && cs < MAXFCSETS; }

// A byte of file set cs as UCS-2; an 8-bit set's left half is ASCII already.
unsigned toucs(int cs, int c)
{
    if (!fsetok(cs) || !xl_fcu[cs] || (fcsinfo[cs].size > 128 && c < 0x80))
        return (unsigned)c;
    int u = xl_fcu[cs]((unsigned)c);
    return u < 0 ? '?' : (unsigned)u;
}

int sendline(xmit &x)
{
    if (x.line.empty())
        return 0;
    int n = ttol(reinterpret_cast<const unsigned char *>(x.line.data()), (int)x.line.size());
    if (n < 0) {
        qzxprintf("?TRANSMIT output error: %s\n", std::strerror(errno));
        x.failed = true;
        return -1;
    }
    return 0;
}

void put(xmit &x, int b)
{
    x.line += (char)b;
    if (x.is_tn && b == 255)
        x.line += (char)255;
    if ((int)x.line.size() > LINESEND && sendline(x) == 0)
        x.line.clear();
}

// One byte to the line at once, doubled when it is 255 on Telnet (after parity, which
// can make a 255 or unmake one): 0 or -1.
int xoc(const xmit &x, int b)
{
    if (ttoc((char)b) < 0)
        return -1;
    return x.is_tn && b == 255 ? ttoc((char)255) : 0;
}

// A byte of the line: parity, locking shifts.
void add(xmit &x, int b)
{
    b &= 0xff;
    x.lastc = b;
    x.linelen++;
    if (xmits && parity && (b & 0x80)) {
        put(x, dopar(14));
        put(x, dopar(b & 0x7f));
        put(x, dopar(15));
        return;
    }
    put(x, dopar(b));
}

void addutf8(xmit &x, unsigned u)
{
    unsigned char *p = nullptr;
    int n = ucs2_to_utf8((uint16_t)u, &p);
    if (n <= 0 || !p) {
        add(x, 255);
        add(x, 189);
        return;
    }
    for (int i = 0; i < n; i++)
        add(x, p[i]);
}

// A UCS-2 character to the remote set's byte; "?" when it has none.
int fromucs(unsigned u)
{
    if (!fsetok(tcsr) || !xl_ufc[tcsr])
        return u < 256 ? (int)u : '?';
    int b = xl_ufc[tcsr](u);
    return b < 0 ? '?' : b;
}

// One byte of the file (not a line end) as the bytes for the remote side.
void translate(xmit &x, int c)
{
    switch (x.ucase) {
    case 0:
    case 1:
        if (x.f2i)
            c = x.f2i(c);
        if (c >= 0 && x.i2r)
            c = x.i2r(c);
        if (c >= 0)
            add(x, c);
        return;
    case 2:
    case 3: {
        addutf8(x, toucs(fcharset, c));
        return;
    }
    case 4:
    case 5: {
        uint16_t *out = nullptr;
        int r = utf8_to_ucs2((unsigned)c, &out);
        if (r > 0)
            return;   // the sequence goes on
        unsigned u = out ? *out : '?';
        if (u == 0x2028 || u == 0x2029)
            add(x, 13);
        else
            add(x, fromucs(u));
        return;
    }
    default:
        add(x, c);
    }
}

// A byte from the line for the screen, translated for the local set.
void showreply(xmit &x, int c)
{
    if (parity)
        c &= 0x7f;
    bool rutf = tcsr == FC_UTF8, lutf = tcsl == FC_UTF8;
    if (lutf && !rutf) {
        unsigned char *p = nullptr;
        int n = ucs2_to_utf8((uint16_t)toucs(tcsr, c), &p);
        if (n > 0 && p)
            conxo(n, reinterpret_cast<const char *>(p));
        return;
    }
    if (rutf && !lutf) {
        uint16_t *out = nullptr;
        if (utf8_to_ucs2((unsigned)c, &out) > 0 || !out)
            return;
        int b = fsetok(tcsl) && xl_ufc[tcsl] ? xl_ufc[tcsl](*out) : (*out < 256 ? *out : '?');
        conoc((char)(b < 0 ? '?' : b));
        return;
    }
    if (x.r2i)
        c = x.r2i(c);
    if (c >= 0 && x.i2s)
        c = x.i2s(c);
    if (c >= 0)
        conoc((char)c);
}

// A read from the line failed: says how, closing a connection that went away.
void readfailed(int c, bool timeouts)
{
    if (c == -1 && timeouts) {
        qzxprintf("?Timeout\n");
        return;
    }
    qzxprintf("Connection closed.\n");
    ttclos(0);
}

// Shows what is waiting from the line (full-duplex echo): 0, or -1 after a message.
int showwaiting(xmit &x, bool binary)
{
    for (;;) {
        int n = ttchk();
        if (n < 0) {
            qzxprintf(binary ? "?Connection lost\n" : "Connection closed.\n");
            return -1;
        }
        if (n == 0)
            return 0;
        int c = ttinc(xmitt);
        if (c < 0) {
            if (binary && c == -1)
                qzxprintf("?Communications error\n");
            else
                readfailed(c, false);
            return -1;
        }
        showreply(x, c);
    }
}

constexpr int REPLY_INTR = -5;

// A reply byte within SET TRANSMIT TIMEOUT seconds (0: no limit), waited for a second
// at a time so that Ctrl-C is seen: as ttinc, or REPLY_INTR.
int replybyte()
{
    for (int waited = 0;; waited++) {
        if (tr_int)
            return REPLY_INTR;
        int c = ttinc(1);
        if (c != -1 || (xmitt > 0 && waited + 1 >= xmitt))
            return c;
        qzchkjump();
    }
}

// After a line: echo, pause, the host's prompt. 0, or -1 after a message.
int lineend(xmit &x, char prompt, int echo)
{
    bool now = echo || xmitw > 0 || prompt;   // else the bytes wait for more lines
    if (now && sendline(x) < 0)
        return -1;
    if (echo && duplex) {
        std::string shown = x.line;
        if (parity || cmdmsk == 0x7f)
            for (char &ch : shown)
                ch = (char)(ch & 0x7f);
        conxo((int)shown.size(), shown.data());
    }
    if (xmitw > 0)
        msleep(xmitw);
    if (prompt) {
        for (;;) {
            int c = replybyte();
            if (c == REPLY_INTR)
                return 0;   // the loop says so before the next byte
            if (c < 0) {
                readfailed(c, true);
                return -1;
            }
            if (echo && !duplex)
                showreply(x, c);
            if ((c & 0x7f) == (prompt & 0x7f) || c == (unsigned char)prompt)
                break;
        }
    } else if (echo && !duplex) {
        if (showwaiting(x, false) < 0)
            return -1;
    } else if (!echo) {
        ttflui();
    }
    if (now)
        x.line.clear();
    x.linelen = 0;
    x.lastc = -1;
    return 0;
}

constexpr int XSTOP = -9;

// The next byte to send, -1 at the end, XSTOP after Ctrl-C or a read error (said).
int nextbyte()
{
    qzchkjump();
    if (tr_int) {
        qzxprintf("^C...\n");
        return XSTOP;
    }
    int c = sndarray ? agnbyte() : zminchar();
    if (c < -1) {
        qzxprintf("?TRANSMIT file read error: %s\n", std::strerror(errno));
        return XSTOP;
    }
    return c;
}

// The text loop: 1 when the whole file went, else 0.
int sendtext(xmit &x, char prompt, int echo)
{
    bool ucs = x.ucase >= 8;
    int order = ucsorder;
    int first = -1;          // the first byte of a UCS-2 pair
    bool firstpair = true;
    for (;;) {
        int c = nextbyte();
        if (c == XSTOP)
            return 0;
        if (c == -1) {
            if (sendline(x) < 0)
                return 0;
            x.line.clear();
            for (const unsigned char *p = (const unsigned char *)xmitbuf; *p; p++) {
                if (xoc(x, dopar(*p)) < 0) {
                    qzxprintf("?TRANSMIT output error: %s\n", std::strerror(errno));
                    return 0;
                }
            }
            return 1;
        }
        c &= fmask;
        if (ucs) {
            if (first < 0) {
                first = c;
                continue;
            }
            unsigned u = order ? (unsigned)(c << 8 | first) : (unsigned)(first << 8 | c);
            first = -1;
            if (firstpair) {
                firstpair = false;
                if (u == 0xFEFF)
                    continue;
                if (u == 0xFFFE) {
                    order = !order;
                    continue;
                }
            }
            if (x.ucase >= 10)
                addutf8(x, u);
            else
                add(x, fromucs(u));
        } else if (c == 10) {
            if (x.linelen == 0) {
                if (xmitf)
                    add(x, xmitf);
                add(x, 13);
            } else if (x.lastc != 13) {
                add(x, 13);
            }
            if (xmitl)
                add(x, 10);
            else if (x.is_tn && x.nlm)
                add(x, x.nlm == 2 ? 10 : 0);
            if (lineend(x, prompt, echo) < 0)
                return 0;
        } else {
            translate(x, c);
        }
        if (x.failed)
            return 0;
    }
}

// The binary loop: 1 when the whole file went, else 0.
int sendbinary(xmit &x, int echo)
{
    unsigned char xbbuf[XBBUFL];
    int nxb = 0;
    bool bulk = !echo && xmitw <= 0;
    auto flushxb = [&]() {
        if (nxb > 0 && ttol(xbbuf, nxb) < 0) {
            qzxprintf("?TRANSMIT output error: %s\n", std::strerror(errno));
            return -1;
        }
        nxb = 0;
        return 0;
    };
    for (;;) {
        int c = nextbyte();
        if (c == XSTOP)
            return 0;
        if (c == -1)
            return flushxb() < 0 ? 0 : 1;
        c &= fmask;
        if (bulk) {
            xbbuf[nxb++] = (unsigned char)c;
            if (x.is_tn && c == 255)
                xbbuf[nxb++] = 255;
            if (nxb >= XBSEND && flushxb() < 0)
                return 0;
            continue;
        }
        if (xoc(x, dopar(c)) < 0) {
            qzxprintf("?Can't transmit character\n");
            return 0;
        }
        if (xmitw > 0)
            msleep(xmitw);
        if (!echo) {
            ttflui();
        } else if (duplex) {
            if (conoc((char)(c & cmdmsk)) < 0) {
                qzxprintf("?Output error\n");
                return 0;
            }
        } else if (showwaiting(x, true) < 0) {
            return 0;
        }
    }
}

}  // namespace

int transmit(const char *s, char t, int xlate, int binary, int xxecho)
{
    if (!s || !*s)
        return 0;
    if (pipesend) {
        if (nopush)
            return -2;
        if (zxcmd(ZIFILE, s) < 1) {
            qzxprintf("?Can't start command: %s\n", s);
            return 0;
        }
    } else if (zopeni(ZIFILE, s) <= 0) {
        qzxprintf("?Can't open file %s\n", s);
        return 0;
    }
    int lcl = local;
    if (ttopen(ttname, &lcl, mdmtyp, cdtimo) < 0) {
        qzxprintf("Can't open device %s\n", ttname);
        zclose(ZIFILE);
        return 0;
    }
    long spd = local ? speed : -1;
    int rc = binary ? ttvt(spd, flow == 1 ? 0 : flow) : ttpkt(spd, flow, parity);
    if (rc < 0) {
        qzxprintf("Can't condition line\n");
        zclose(ZIFILE);
        return 0;
    }
    xmit x;
    x.is_tn = istelnet() != 0;
    x.nlm = telopt_states[TELOPT_BINARY].me ? tn_b_nlm : tn_nlm;
    int savlang = language;
    if (!binary && xlate) {
        x.ucase = fcharset == FC_UCS2 ? 8 : fcharset == FC_UTF8 ? 4 : 0;
        if (tcsr == FC_UTF8)
            x.ucase += 2;
        if (tcsl == FC_UTF8)
            x.ucase += 1;
        x.tcs = gettcs(tcsr, fcharset);
        if (x.tcs >= 0 && x.tcs < MAXTCSETS) {
            if (fsetok(fcharset))
                x.f2i = xls[x.tcs][fcharset];
            if (fsetok(tcsr)) {
                x.i2r = xlr[x.tcs][tcsr];
                x.r2i = xls[x.tcs][tcsr];
            }
            if (fsetok(tcsl))
                x.i2s = xlr[x.tcs][tcsl];
        }
        language = 0;
        utf8_reset();
    } else if (!binary) {
        x.ucase = -1;   // text without translation
    }
    tr_int = 0;
    qzhandler oldint = qzsignal(SIGINT, trtrap);
    int result = 0;
    try {
        result = binary ? sendbinary(x, xxecho) : sendtext(x, t, xxecho);
    } catch (...) {
        qzsignal(SIGINT, oldint);
        zclose(ZIFILE);
        language = savlang;
        ttres();
        throw;
    }
    qzsignal(SIGINT, oldint);
    tr_int = 0;
    zclose(ZIFILE);
    language = savlang;
    ttres();
    debug(F101, "transmit result", "", result);
    return result;
}
