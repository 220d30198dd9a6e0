// Keyboard interruption during a transfer: the keys that cancel a file or the group,
// abandon the transfer, resend, report status, repaint and switch the debug log.
#include <cstdint>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

// Polls the keyboard while a transfer runs and turns a keystroke into flags, a resend, a report or
// a return code. chkint reads at most one key per call; cancelling a file or the group only sets
// flags and returns 0, while abandoning the transfer returns -1. Keys without a meaning go to
// intmsg, which prints the key list. Text reaches the screen through scr and msg, which print
// nothing unless the transfer is local, in the foreground and has a display style set.
static int shown() { return local && !backgrd && fdispla; }

// A line of the report or the key list: only while the display may show it.
static void scr(int object, int64_t n, const char *text)
{
    if (shown())
        qzscreen(object, 0, n, text);
}

static void msg(const char *text)
{
    if (shown())
        qzscreen(5, 7, 0, text);
}

static const char *csname(const csinfo *t, int n, int c)
{
    // An index outside the table gives an empty name, so an unset or unknown character set never
    // reads past the array.
    return (c >= 0 && c < n) ? t[c].keyword : "";
}

static void status_report()
{
    // With the display off, fdispla is raised to 1 for the length of the report, because scr
    // prints nothing at 0. Styles other than 0, 1 and 3 return before anything is changed, so only
    // the path through the end has to restore it.
    int saved = fdispla;
    if (fdispla == 0)
        fdispla = 1;
    else if (fdispla != 1 && fdispla != 3)
        return;
    int snd = (what & W_SEND) != 0, rcv = (what & W_RECV) != 0;
    scr(12, 0, "Status report:");
    scr(12, 0, " file type: ");
    if (binary) {
        scr(13, 0, binary == 3 ? "labeled" : binary == 2 ? "image" : binary == 4 ? "binary undefined" : "binary");
    } else {
        scr(11, 0, "text, ");
        const char *t = csname(tcsinfo, MAXTCSETS, tcharset), *f = csname(fcsinfo, MAXFCSETS, fcharset);
        if (tcharset == TC_TRANSP || !xfrxla) {
            scr(13, 0, "transparent");
        } else {
            scr(13, 0, snd ? t : f);
            scr(11, 0, " => ");
            scr(13, 0, snd ? f : t);
        }
    }
    scr(14, filcnt, " file number");
    if (fsize != 0)
        scr(14, fsize, " size");
    scr(14, ffc, " characters so far");
    if (fsize > 0) {
        // The count is for this transfer only, so the offset it started from is added first. With
        // fsize 2000, start 500 and ffc 500 the report says 50 percent. The test for a positive
        // size also keeps the division away from zero.
        int64_t start = snd ? sendstart : (rcv ? rs_len : 0);
        scr(14, (ffc + start) * 100 / fsize, " percent done");
    }
    if (bctu == 4) {
        scr(11, 0, " block check: ");
        scr(13, 0, "blank-free-2");
    } else {
        scr(14, bctu, " block check");
    }
    scr(14, rptflg, " compression");
    scr(14, ebqflg, " 8th-bit prefixing");
    scr(14, lscapu, " locking shifts");
    if (!netconn)
        scr(14, speed, " speed");
    scr(14, snd ? spsiz : urpsiz, " packet length");
    scr(14, wslots, " window slots");
    fdispla = saved;
}

// The debug-log keys: "D" opens the log when needed and turns records on.
static void debug_on()
{
    // A log that is already open is kept and only its records are turned back on; opening it again
    // would start debug.log anew.
    if (deblog) {
        msg("Debug log On... ");
    } else {
        debopn("debug.log", 0);
        msg(deblog ? "debug.log open... " : "debug.log open FAILED... ");
    }
    if (deblog)
        debok = 1;
}

int chkint()
{
    if (!xfrint || !local || quiet)
        return 0;
    if (conchk() <= 0)
        return 0;
    int ch = coninc(5);
    if (ch < 0)
        return 0;
    // Dropping the eighth bit lets a key sent with parity match: 0xC1 becomes 0x41, an 'A'.
    ch &= 0x7f;
    int waitform = (what & W_RECV) && wslots > 1;
    switch (ch) {
    case 'A' & 0x1f: case 'A': case 'a': case 'S': case 's':
        status_report();
        return 0;
    case 'B' & 0x1f: case 'Z' & 0x1f: case 'B': case 'b': case 'Z': case 'z':
        czseen = 1;
        interrupted = 1;
        msg(waitform ? "Canceling batch, wait... " : "Canceling batch... ");
        return 0;
    case 'F' & 0x1f: case 'X' & 0x1f: case 'F': case 'f': case 'X': case 'x':
        cxseen = 1;
        interrupted = 1;
        msg(waitform ? "Canceling file, wait... " : "Canceling file... ");
        return 0;
    case 'C' & 0x1f: case 'E' & 0x1f: case 'C': case 'c': case 'E': case 'e':
        interrupted = 1;
        return -1;
    case '\n': case '\r': case 'R' & 0x1f: case 'R': case 'r':
        // The key counts as an error and repeats the packet at the low end of the window. While
        // streaming it is swallowed without a message.
        if (!streaming) {
            msg("Resending packet... ");
            numerrs++;
            resend(winlo);
        }
        return 0;
    case 'L' & 0x1f: case 'W' & 0x1f: case 'L': case 'l':
        repaint = 1;
        return 0;
    case 'D':
        debug_on();
        return 0;
    case 'd':
        // Only debok is cleared. The file stays open, so a later 'D' goes on in the same log. Case
        // matters for D and T, unlike the other letters.
        if (deblog)
            msg("Debug log Off... ");
        debok = 0;
        return 0;
    case 'T':
        debtim = 1;
        msg("Debug timestamps On... ");
        return 0;
    case 't':
        debtim = 0;
        msg("Debug timestamps Off... ");
        return 0;
    default:
        // On a server this prints nothing, since intmsg turns away a server's call with n of 0 or
        // more.
        intmsg(1);
        return 0;
    }
}

void intmsg(long n)
{
    // A server gets through only with srvdis set and a negative n, and then always prints the
    // list. The single blank at the end is therefore reached only outside server mode, with n
    // other than 1.
    if (!displa || quiet || (server && (!srvdis || n >= 0)))
        return;
    conchk();
    if ((!server && n == 1) || (server && n < 0)) {
        if (!xfrint) {
            scr(12, 0, "Transfer interruption disabled. ");
        } else if (protocol == 0) {
            scr(12, 0, "X to cancel file,  CR to resend current packet");
            scr(12, 0, "Z to cancel group, A for status report");
            scr(12, 0, "E to send Error packet, Ctrl-C to quit immediately: ");
        } else {
            scr(12, 0, "Ctrl-C to cancel file transfer: ");
        }
    } else {
        scr(11, 0, " ");
    }
}
