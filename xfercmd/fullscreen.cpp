// The full-screen transfer display, a fixed form drawn with curses whose fields are
// rewritten as the transfer goes on, and the terminal-control operations (clear,
// clear to end of line, cursor position) of the screen commands and the editor.
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "interp/loop.h"
#include "net/tcp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

// Last: curses defines short names that would shadow ours.
#define NCURSES_NOMACROS
#include <curses.h>
#include <termcap.h>

int ft_win = 0;
int repaint = 0;

static int cinit = 0;    // curses was started
static int cendw = 1;    // the form must be drawn afresh before the next update
static SCREEN *scr = nullptr;
static int qz_fd = -1;
static FILE *qz_stdout = nullptr;

static long pct = 0, oldpct = 0;
static int pctlbl = 0;
static int64_t fsiz = -1, howfar = 0, fbyt = 0;
static long fcnt = 0;
static int q = 0;
static int oldtyp = 0, oldrtt = -1, oldtim = -1, oldlen = -1, oldtry = -1, oldwin = -1;
static double gtv = -1.0, oldgtv = -1.0;
static int64_t old_tr = -1;

static int fxd_inited = 0;
static int notermcap = 0;
static char *trmbuf = nullptr;
constexpr size_t TRMBUFL = 16384;
static char cur_cls[32], cur_cleol[32], cur_cm[64];

// Packets come far faster than anyone reads: data and acknowledgement packets
// update the packet fields at most this often, so that the display costs the
// transfer little. A data packet inside the gap still moves the percent and the
// rate (fieldsmoved); their refreshes do not restart the gap, else a percent that
// moves more often than the gap would keep the packet fields where they were.
constexpr double REDRAW_GAP = 0.2;
static double lastpkt = -1.0;   // when the packet fields were last written
static bool fieldsmoved = false;   // the percent or the rate was written since the last refresh

constexpr int W_DELETE = 64;
constexpr int VAL = 22;   // column where every value starts

static const char *const netname[] = {
    "none", "TCP/IP", "TCP/IP", "X.25", "DECnet", "VAX PSI", "Named Pipes", "X.25", "NetBIOS",
    "SuperLAT", "File", "Command", "DLL", "X.25", "X.25", "PTY", "SSH", "<ERROR>", "<ERROR>",
    "<ERROR>", "<ERROR>"};

static bool isftp() { return (what & W_FTP) != 0; }
static bool sending() { return (what & W_SEND) != 0; }
static bool receiving() { return (what & W_RECV) != 0; }
static bool qzproto() { return protocol == 0 && !isftp(); }   // the packet protocol itself

static double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Text at a place of the form; the rest of the row keeps what it had.
[[gnu::format(printf, 3, 4)]] static void at(int row, int col, const char *fmt, ...)
{
    wmove(stdscr, row, col);
    va_list ap;
    va_start(ap, fmt);
    vw_printw(stdscr, fmt, ap);
    va_end(ap);
}

// A value in its field: written from the value column, the rest of the row cleared.
[[gnu::format(printf, 2, 3)]] static void field(int row, const char *fmt, ...)
{
    wmove(stdscr, row, VAL);
    va_list ap;
    va_start(ap, fmt);
    vw_printw(stdscr, fmt, ap);
    va_end(ap);
    wclrtoeol(stdscr);
}

static void clearfield(int row, int col = VAL)
{
    wmove(stdscr, row, col);
    wclrtoeol(stdscr);
}

static void refresh_now()
{
    wrefresh(stdscr);
    fieldsmoved = false;
}

static void ring()
{
    if (xfrbel && tt_bell)
        beep();
}

static const char *sysname()
{
    return sysindex >= 0 && sysindex < NSYSIDS ? sysidlist[sysindex].name : "";
}

static void hostline(bool with_system)
{
    if (network || isftp()) {
        const char *h = isftp() ? (ftp_host && *ftp_host ? ftp_host : (with_system ? "" : "(unknown)"))
                                : ttname;
        if (with_system)
            at(3, 8, "Network Host: %s (%s)", h, isftp() ? ftp_srvtyp : sysname());
        else
            at(3, 8, "Network Host: %s", h);
    } else if (with_system) {
        at(3, 0, "Communication Device: %s (remote host is %s)", ttname, sysname());
    } else {
        at(3, 0, "Communication Device: %s", ttname);
    }
    wclrtoeol(stdscr);
}

static void parityfield() { field(5, "%s", isftp() ? "none" : parnam(parity)); }

static void drawform()
{
    wclear(stdscr);
    if (!myipaddr[0])
        getlocalipaddr();
    if (!qzmyhost()[0])
        at(0, 0, "%s", versio);
    else if (myipaddr[0] && strcmp(myipaddr, qzmyhost()) != 0)
        at(0, 0, "%s, %s [%s]", versio, qzmyhost(), myipaddr);
    else
        at(0, 0, "%s, %s", versio, qzmyhost());
    const char *dir = zgtdir();
    at(2, 3, "Current Directory: %s", dir ? dir : "");
    hostline(false);
    if (network || isftp()) {
        at(4, 8, "Network Type: ");
        int t = isftp() ? 1 : nettype;
        const char *nm = t >= 0 && t < 20 ? netname[t] : "[ERROR]";
        if (isftp() && strcmp(ftp_cpl_mode(), "clear") != 0)
            field(4, "%s (SECURE)", nm);
        else
            field(4, "%s", nm);
    } else {
        at(4, 1, "Communication Speed: ");
        if (speed < 0)
            speed = ttgspd();
        if (speed < 1)
            field(4, "unknown");
        else if (speed == 8880)
            field(4, "75/1200");
        else
            field(4, "%ld", speed);
    }
    at(5, 14, "Parity: %s", isftp() ? "none" : parnam(parity));
    if (qzproto())
        at(6, 9, "RTT/Timeout:");
    at(8, 11, "File Type:");
    at(9, 11, "File Size:");
    pctlbl = sending() ? 1 : 0;
    at(10, 8, pctlbl ? "Percent Done:" : "Bytes So Far:");
    if (thermometer) {
        at(11, VAL, "    ...10...20...30...40...50...60...70...80...90..100");
        pct = oldpct = 0;
    }
    at(12, 1, "Estimated Time Left:");
    at(13, 2, "Transfer Rate, CPS:");
    at(14, 8, "Window Slots:%s", qzproto() ? "" : " N/A");
    at(15, 9, "Packet Type:");
    if (!qzproto())
        field(15, "N/A");
    if (qzproto()) {
        at(16, 8, "Packet Count:");
        at(17, 7, "Packet Length:");
    } else {
        at(16, 11, "I/O Count:");
        at(17, 10, "I/O Length:");
    }
    at(18, 9, "Error Count:");
    at(19, 10, "Last Error:");
    at(20, 8, "Last Message:");
    if (xfrmsg) {
        field(20, "%s", xfrmsg);
        makestr(&xfrmsg, nullptr);
    }
    if (xfrint) {
        at(22, 0, "X to cancel file, Z to cancel group, <CR> to resend last packet,");
        if (protocol == 0)
            at(23, 0, "E to send Error packet, ^C to quit immediately, ^L to refresh screen.");
        else
            at(23, 0, "^C to cancel file transfer.");
    } else {
        at(22, 0, "(Transfer interruption is disabled)");
    }
    refresh_now();
    cendw = 0;
}

// The percent at row 10 and, with the thermometer, the bar from column 26: one "/"
// for each two percent, a "-" for an odd one.
static void updpct(long old, long nw)
{
    fieldsmoved = true;
    at(10, VAL, "%-3ld", nw);
    if (!thermometer)
        return;
    if (nw < old) {
        clearfield(10, 26);
        old = 0;
    }
    if (nw > 100)
        return;
    wmove(stdscr, 10, 26 + static_cast<int>(old / 2));
    for (long i = old / 2; i < nw / 2; i++)
        waddch(stdscr, '/');
    if (nw % 2)
        waddch(stdscr, '-');
}

static const char *tcsname(int c) { return c >= 0 && c < MAXTCSETS ? tcsinfo[c].keyword : ""; }
static const char *fcsname(int c) { return c >= 0 && c < MAXFCSETS ? fcsinfo[c].keyword : ""; }

static const char *modename()
{
    switch (binary) {
    case 2: return "IMAGE";
    case 3: return "LABELED";
    case 4: return "BINARY UNDEFINED";
    case 5: return "MACBINARY";
    case 6: return "TENEX";
    default: return "BINARY";
    }
}

static void scrft()
{
    wmove(stdscr, 8, VAL);
    if (!binary) {
        waddstr(stdscr, "TEXT");
        if (isftp()) {
            if (ftp_csx < 0)
                waddstr(stdscr, " (no translation)");
            else if (sending())
                wprintw(stdscr, " (%s => %s)", fcsname(ftp_csl), fcsname(ftp_csx));
            else
                wprintw(stdscr, " (%s => %s)", fcsname(ftp_csx), fcsname(ftp_csl));
        } else if (tcharset == TC_TRANSP || !xfrxla) {
            waddstr(stdscr, " (no translation)");
        } else if (sending()) {
            wprintw(stdscr, " (%s => %s)", fcsname(fcharset), tcsname(tcharset));
        } else {
            wprintw(stdscr, " (%s => %s)", tcsname(tcharset), fcsname(fcharset));
        }
    } else {
        waddstr(stdscr, modename());
        if (sending() && sendstart > 0 && sendmode == 3)
            waddstr(stdscr, " / partial");
        else if ((sending() && sendstart > 0 && sendmode == 2) || (receiving() && rs_len > 0))
            waddstr(stdscr, " / resend");
    }
    wclrtoeol(stdscr);
}

// Rate and time left, at most once a second; the percent argument is not used.
static int shocps(long, int64_t size, int64_t pos)
{
    double prev = gtv < 0 ? 0 : gtv;
    double t = gftimer();
    gtv = t;
    // The timer starts again with each transaction; a reference left by one that
    // ended without its closing display would hold the rate back for as long.
    if (oldgtv > t)
        oldgtv = -1.0;
    if (t - oldgtv < 1.0)
        return oldcps;
    oldgtv = prev;
    fieldsmoved = true;
    double elapsed = t - static_cast<double>(fsecs);
    if (elapsed > 0) {
        cps = elapsed < 1.0 ? static_cast<int>(ffc) : static_cast<int>(static_cast<double>(ffc) / elapsed);
        field(13, "%ld", static_cast<long>(cps));
    }
    if (cps > peakcps && (sending() ? spackets > wslots + 4 : spackets > 10))
        peakcps = cps;
    if (size <= 0 || cps < 1) {
        field(12, "(unknown)");
        old_tr = -1;
    } else {
        int64_t tr = (size - pos) / cps;
        if (tr < 0)
            field(12, "(unknown)");
        else if (tr != old_tr)
            field(12, "%s", hhmmss(static_cast<int>(tr)));
        old_tr = tr;
    }
    oldcps = cps;
    return cps;
}

static void errcount()
{
    int e = crunched + retrans + timeouts;
    if (e != oldtry) {
        field(18, "%d", e);
        oldtry = e;
    }
}

// Inside the redraw gap (limited) the byte count, which moves with every packet,
// goes with the rate once a second; the percent is written when it changes.
static void progress(int c, bool limited = false)
{
    if (fsiz <= 0) {
        shocps(pct, fsiz, howfar);
        if (!limited || fieldsmoved)
            field(10, "%" PRId64, ffc);
        return;
    }
    oldpct = pct;
    howfar = ffc + (sending() ? sendstart : (receiving() ? rs_len : 0));
    if (c == 'D')
        pct = fsiz > 99 ? static_cast<long>(howfar / (fsiz / 100)) : 0;
    else if (!discard && !cxseen && !czseen)
        pct = 100;
    if (pct > 100 || (pct < 0 && oldpct == 99))
        pct = 100;
    if (pct != oldpct)
        updpct(oldpct, pct);
    shocps(pct, fsiz, howfar);
}

static void packet(int c, const char *s)
{
    if (spackets <= 4) {
        parityfield();
        if (isftp() ? (spackets == 1 || spackets == 4 || rpackets == 1)
                    : (spackets == 4 && protocol == 0 && sysindex >= 0))
            hostline(true);
    }
    if (qzproto()) {
        if (streaming && oldwin != -2) {
            field(6, "00 / 00");
        } else {
            int rtt = (rttdelay + 500) / 1000;
            if (rtt != oldrtt || rcvtimo != oldtim) {
                field(6, "%02ld / %02d", static_cast<long>(rtt), rcvtimo);
                oldrtt = rtt;
                oldtim = rcvtimo;
            }
        }
    }
    int len = receiving() ? (qzproto() ? rpktl + 1 : rpktl) : spktl;
    if (len != oldlen) {
        field(17, "%d", len);
        oldlen = len;
    }
    field(16, "%d", receiving() ? rpackets : spackets);
    if (qzproto()) {
        if (streaming) {
            if (oldwin != -2) {
                field(14, "STREAMING");
                oldwin = -2;
            }
        } else if (wcur != oldwin) {
            field(14, "%d of %d", wcur < 1 ? 1 : wcur, wslotn);
            oldwin = wcur;
        }
    }
    errcount();
    if (!isftp() && c != oldtyp && c != 'Y') {
        if (c == 'N')
            return;
        field(15, "%c", c);
        oldtyp = c;
    }
    switch (c) {
    case '%':
        shocps(pct, fsiz, howfar);
        errcount();
        if (*s)
            field(19, "%s", s);
        break;
    case 'E':
        fbyt = 0;
        fcnt = 0;
        break;
    case 'Q':
        shocps(pct, fsiz, howfar);
        field(19, "Damaged Packet");
        break;
    case 'S':
        fbyt = 0;
        fcnt = 0;
        gtv = -1.0;
        pct = oldpct = 0;
        break;
    case 'T':
        shocps(pct, fsiz, howfar);
        field(19, "Timeout %d sec", rcvtimo);
        errcount();
        break;
    case 'q':
        field(20, "%s", *s ? s : "User interruption or connection lost");
        break;
    case 'D':
    case 'Z':
        progress(c);
        break;
    default:
        break;
    }
}

static void status(int c, int64_t n, const char *s)
{
    if (c == 0) {
        if (pctlbl) {
            if (oldpct == 0)
                clearfield(10);
            updpct(oldpct, 100);
        } else {
            field(10, "%" PRId64, ffc);
        }
        clearfield(12);
        fcnt++;
        if (what == (W_FTP | W_DELETE)) {
            field(20, "Delete OK");
        } else {
            fbyt += ffc;
            field(20, "Transfer OK");
        }
        return;
    }
    if (c < 1 || c > 7) {
        field(19, "*** screen() called with bad status ***");
        return;
    }
    clearfield(12);
    refresh_now();
    switch (c) {
    case 1: field(19, "File discarded"); break;
    case 2: field(19, "Transfer interrupted"); break;
    case 3:
        if (n >= 1 && n <= 14)
            field(19, "File skipped (%s)", gskreason(static_cast<int>(n)));
        else
            field(19, "File skipped");
        break;
    case 4: field(19, "%s", s); break;
    case 5:
        if (*s)
            field(19, "Refused, %s", s);
        else
            field(19, "Refused");
        break;
    case 6: field(19, "Incomplete"); break;
    case 7: field(20, "%s", s); break;
    default: break;
    }
}

static void forget()
{
    oldtyp = 0;
    oldrtt = oldtry = oldlen = oldtim = -1;
}

// The end of the transaction: totals and elapsed time stay on the screen.
static void transaction_end()
{
    field(13, "%d", tfcps);
    if (success) {
        char b[32];
        snprintf(b, sizeof b, "%" PRId64, fbyt);
        field(20, "SUCCESS.  Files: %ld, Bytes: %s, %ld CPS", static_cast<long>(filcnt - filrej), b, static_cast<long>(tfcps));
    }
    at(12, 1, "       Elapsed Time: %s", hhmmss(static_cast<int>(fptsecs + 0.5)));
    clearfield(23, 0);
    clearfield(22, 0);
    refresh_now();
    oldgtv = -1.0;
    endwin();
    forget();
    cendw = 1;
    if (xfrbel && tt_bell)
        putchar(7);
    fflush(stdout);
    ft_win = 0;
}

static void close_window()
{
    wclrtoeol(stdscr);
    clearfield(23, 0);
    clearfield(22, 0);
    refresh_now();
    forget();
    endwin();
    ft_win = 0;
    cendw = 1;
}

// A LINES or COLUMNS value curses would misread disables the display.
static bool envok(const char *name)
{
    const char *v = getenv(name);
    if (!v || rdigits(v))
        return true;
    qzxprintf("?%s variable not numeric: \"%s\".\n", name, v);
    qzxprintf("(Fullscreen display disabled)\n");
    fdispla = 3;
    return false;
}

// Starts curses on a duplicate of the standard output; false when it cannot.
static bool startcurses()
{
    if (!envok("LINES") || !envok("COLUMNS"))
        return false;
    cendw = 1;
    if (qz_fd < 0) {
        qz_fd = dup(1);
        if (qz_fd >= 0)
            qz_stdout = fdopen(qz_fd, "w");
    }
    const char *term = getenv("TERM");
    if (!term)
        term = "";
    // Curses escapes written into a file or a pipe are only noise there.
    if (qz_stdout && *term && isatty(qz_fd))
        scr = newterm(term, qz_stdout, stdin);
    if (!scr) {
        fprintf(stderr, "Fullscreen display not supported for terminal type: %s\r\n", term);
        fdispla = 3;
        return false;
    }
    cinit++;
    debug(F110, "fullscreen started", term, 0);
    return true;
}

int screenc(int f, int c, int64_t n, const char *s)
{
    if (!s)
        s = "";
    if (!cinit || cendw > 0) {
        if (f == SCR_CW) {
            ft_win = 0;
            return 0;
        }
        if (f == 9 || (f == 7 && c == 'E')) {
            conoll("");
            conol("?");
            conoll(s);
            return 0;
        }
        if (!cinit && !startcurses())
            return 0;
    }
    ft_win = 1;
    if (repaint) {
        // Redraw the whole screen from what curses holds: every field keeps its value.
        repaint = 0;
        if (!cendw) {
            clearok(curscr, TRUE);
            refresh_now();
        }
    }
    if (cendw)
        drawform();

    if (f == 7 && (c == 'D' || c == 'Y') && spackets > 4 && now() - lastpkt < REDRAW_GAP) {
        // When the acknowledgements take the redraws, the data packets must still be
        // counted: else the percent and the rate could stay where they were for good.
        if (c == 'D') {
            progress(c, true);
            if (fieldsmoved)
                refresh_now();
        }
        return 0;
    }

    switch (f) {
    case 1: {
        pct = oldpct = 0;
        gtv = -1.0;
        oldwin = -1;
        fsiz = -1;
        clearfield(10);
        clearfield(9);
        clearfield(19);
        if (sending()) {
            if (isftp())
                at(7, 13, "FTP PUT:");
            else if (sendmode == 2)
                at(7, 11, "RESENDING:");
            else
                at(7, 13, "SENDING:");
        } else if (receiving()) {
            if (isftp())
                at(7, 13, "FTP GET:");
            else
                at(7, 11, "RECEIVING:");
        } else if (what == (W_FTP | W_DELETE)) {
            at(7, 10, "FTP DELETE:");
        } else {
            at(7, 11, "File Name:");
        }
        size_t len = strlen(s);
        if (len > 57) {
            at(7, VAL, "%.55s..", s);
            q = 57;
        } else {
            at(7, VAL, "%s", s);
            q = static_cast<int>(len);
        }
        wclrtoeol(stdscr);
        scrft();
        break;
    }
    case 2: {
        int len = static_cast<int>(strlen(s));
        if (q + len > 53) {
            q = 0;
            if (len > 53) {
                at(7, VAL, " => %.51s..", s);
                len = 53;
            } else {
                at(7, VAL, " => %s", s);
            }
        } else {
            at(7, VAL + q, " => %s", s);
        }
        q += len + 4;
        wclrtoeol(stdscr);
        break;
    }
    case 3:
        fsiz = n;
        if (n >= 0)
            field(9, "%" PRId64, n);
        else if (n == -2)
            field(9, "POSSIBLY EXCEEDS LOCAL FILE SIZE LIMIT");
        pctlbl = n < 0 ? 0 : 1;
        at(10, 8, pctlbl ? "Percent Done:" : "Bytes So Far:");
        scrft();
        break;
    case 4:
        pct = oldpct = 0;
        field(7, "%s", s);
        break;
    case 5: status(c, n, s); break;
    case 7:
        lastpkt = now();
        packet(c, s);
        break;
    case 8:
        transaction_end();
        return 0;
    case 9:
        field(19, "FAILURE: %s", s);
        ring();
        break;
    case 11: case 12: case 13: case 14:
        return 0;
    case SCR_CW:
        close_window();
        return 0;
    case 16: field(2, "%s", s); break;
    case 17: field(20, "%s", s); break;
    default: field(19, "*** screen() called with bad function code ***"); break;
    }
    refresh_now();
    return 0;
}

int qz_repaint()
{
    repaint = 1;
    return 0;
}

int fxdinit(int xdispla)
{
    if (inserver) {
        fdispla = 0;
        return 0;
    }
    if (fxd_inited)
        return 0;
    if (xdispla == 1 || xdispla == 3 || xdispla == 4) {
        if (xfrmsg) {
            conoll(xfrmsg);
            makestr(&xfrmsg, nullptr);
        }
    }
    if (xdispla != 2 && xdispla != 9999)
        return 0;
    if (!trmbuf) {
        trmbuf = static_cast<char *>(malloc(TRMBUFL));
        if (!trmbuf) {
            notermcap = 1;
            fdispla = 3;
            return 0;
        }
    }
    const char *term = getenv("TERM");
    if (!term)
        term = "";
    int x = 0;
    if (!*term)
        notermcap = 1;
    else
        x = tgetent(trmbuf, term);
    if ((x <= 0 || notermcap) && !quiet && !backgrd) {
        qzxprintf("Warning: terminal type unknown: \"%s\"\n", term);
        if (local)
            qzxprintf("Fullscreen file transfer display disabled.\n");
        fdispla = 3;
    }
    cur_cls[0] = cur_cleol[0] = cur_cm[0] = '\0';
    if (x > 0) {
        char tgsbuf[128];
        char *area = tgsbuf;
        if (const char *cl = tgetstr(const_cast<char *>("cl"), &area)) {
            if (strlen(cl) < sizeof cur_cls)
                qzstrncpy(cur_cls, cl, sizeof cur_cls);
            area = tgsbuf;
            if (const char *ce = tgetstr(const_cast<char *>("ce"), &area)) {
                if (strlen(ce) < sizeof cur_cleol)
                    qzstrncpy(cur_cleol, ce, sizeof cur_cleol);
                area = tgsbuf;
                if (const char *cm = tgetstr(const_cast<char *>("cm"), &area)) {
                    if (strlen(cm) < sizeof cur_cm)
                        qzstrncpy(cur_cm, cm, sizeof cur_cm);
                }
            }
        }
    }
    fxd_inited = 1;
    return 0;
}

static int qz_outc(int c)
{
    if (inserver)
        ttoc(static_cast<char>(c));
    else
        conoc(static_cast<char>(c));
    return 0;
}

static void ready()
{
    if (!fxd_inited)
        fxdinit(9999);
}

int qz_cls()
{
    ready();
    if (*cur_cls)
        tputs(cur_cls, cmd_rows, qz_outc);
    else
        conol("\033[;H\033[2J");
    return 0;
}

int qz_cleol()
{
    ready();
    if (*cur_cleol)
        tputs(cur_cleol, 1, qz_outc);
    else
        conol("\033[K");
    return 0;
}

int qz_curpos(int row, int col)
{
    ready();
    if (*cur_cm) {
        tputs(tgoto(cur_cm, col - 1, row - 1), 1, qz_outc);
    } else {
        char b[32];
        snprintf(b, sizeof b, "\033[%d;%dH", row, col);
        conol(b);
    }
    return 0;
}
