// The transfer display call protocol and the line displays (serial, crt, brief).
// Every event of a transfer that the user may see passes through qzscreen.
#include "xfercmd/display.h"
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/strings.h"
#include "core/options.h"
#include "core/startup.h"
#include "ftp/ftp.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"

// Takes transfer events as object numbers with a code, a count and a text, and turns them into
// console output. qzscreen drops events that must not show, cleans the text, and hands the rest to
// screenc for style 2, to briefscreen for style 4 and to linescreen otherwise. The line styles
// only store file names when they arrive; the first showpkt call after that prints them as a
// header, so a name event has to precede the progress events of its file. The line styles share
// one column counter, which has to follow what they print or lines break in the wrong place.
int fdispla = 2;
int cps = 0, oldcps = 0, peakcps = 0;

// Settings kept here for their later consumers.
int ftp_dis = -1;
int thermometer = 1;

// State of the line displays: the current file's names and the console column.
constexpr size_t DPYBUFL = 80;
// A non-empty fbuf also means that the names have not been printed yet: showhdr and crtnames empty
// all three buffers, and the crt style tests fbuf before it prints names for a skipped or refused
// file.
static char fbuf[DPYBUFL], abuf[DPYBUFL], a2buf[DPYBUFL];
static int newdpy = 0;
static int hpos = 0;
// The position at the last dot update, and the dots drawn so far for this file, one per 1024 bytes
// of position.
static int64_t oldffc = 0, dots = 0;
static int fxd_ready = 0;   // the full-screen module was given its set-up call

// Add k columns; end the line first when they would pass the right margin.
static void brk(int k)
{
    // With hpos at 70, a k of 12 gives 82 and starts a new line. hpos is not reset here, so the
    // callers set it after printing.
    hpos += k;
    if (hpos > 78)
        conoll("");
}

static int sending() { return (what & W_SEND) != 0; }
static int receiving() { return (what & W_RECV) != 0; }

static const char *modename(int b)
{
    // Zero does not get here, since showhdr prints "text" for it.
    switch (b) {
    case 2: return "image";
    case 3: return "labeled";
    case 4: return "binary undefined";
    default: return "binary";
    }
}

static const char *tcsname(int c)
{
    return (c >= 0 && c < MAXTCSETS) ? tcsinfo[c].keyword : "";
}

static const char *fcsname(int c)
{
    return (c >= 0 && c < MAXFCSETS) ? fcsinfo[c].keyword : "";
}

// The header of a file: its names, size, type and, in the crt style, the column heads.
static void showhdr()
{
    conoll("");
    const char *lbl = sending() ? "Sending: " : (receiving() ? "Receiving: " : "");
    conol(lbl);
    conol(fbuf);
    int w = static_cast<int>(strlen(lbl) + strlen(fbuf));
    // The 4 is the width of " => ". On 80 columns, 49 used plus a 30-character name makes 83, so
    // the name moves to a new line.
    if (w + static_cast<int>(strlen(abuf)) + 4 > cmd_cols) {
        conoll("");
        w = 0;
    }
    if (*abuf) {
        conol(" => ");
        conol(abuf);
        w += static_cast<int>(strlen(abuf)) + 4;
    }
    if (w + static_cast<int>(strlen(a2buf)) + 4 > cmd_cols)
        conoll("");
    if (*a2buf) {
        conol(" => ");
        conol(a2buf);
    }
    fbuf[0] = abuf[0] = a2buf[0] = '\0';
    conoll("");

    char line[200];
    if (fsize < 0)
        snprintf(line, sizeof line, "Size: unknown, Type: ");
    else
        snprintf(line, sizeof line, "Size: %" PRId64 ", Type: ", fsize);
    conol(line);
    if (binary) {
        conol(modename(binary));
    } else {
        conol("text, ");
        // Otherwise the arrow runs from source to result: file set to transfer set when sending,
        // the reverse when receiving.
        if (tcharset == TC_TRANSP || !xfrxla) {
            conol("transparent");
        } else if (sending()) {
            conol(fcsname(fcharset));
            conol(" => ");
            conol(tcsname(tcharset));
        } else {
            conol(tcsname(tcharset));
            conol(" => ");
            conol(fcsname(fcharset));
        }
    }
    if (streaming)
        conol(", STREAMING");
    conoll("");
    if (fdispla == 3) {
        conoll("    File   Percent       Packet");
        conoll("    Bytes  Done     CPS  Length");
    }
    hpos = 0;
}

void showpkt(int c)
{
    // The brief style takes only the rate from here: its one line has no header or dots.
    bool brief = fdispla == 4;
    // Restarting the counters here keeps the last file's dot count from holding back the dots of
    // this one.
    if (newdpy && !brief) {
        showhdr();
        newdpy = 0;
        oldffc = dots = 0;
        cps = oldcps = 0;
    }
    // The position includes the starting offset, but the count used for the rate does not, so a
    // transfer begun partway shows its true place without an inflated speed.
    int64_t pos = ffc + (sending() ? sendstart : (receiving() ? rs_len : 0));
    long pct;
    int64_t count;
    if (c == 'Z') {
        if (cxseen || czseen || discard) {
            // Minus one marks a file that did not finish; the crt line then leaves the percentage
            // blank.
            pct = -1;
            count = tfc + ffc;
        } else {
            pct = 100;
            count = tfc;
        }
    } else {
        if (fsize == 0)
            return;
        // Dividing fsize first avoids a large product, and the test for 99 keeps the divisor from
        // being zero. The rounded divisor can overshoot, hence the cap: for a size of 250 it is 2,
        // so position 250 gives 125 and becomes 100. Unknown sizes and those under 100 stay at 0.
        pct = fsize > 99 ? static_cast<long>(pos / (fsize / 100)) : 0;
        if (pct > 100)
            pct = 100;
        count = pct == 100 ? tfc : tfc + ffc;
    }
    double et = gftimer();
    long r = et > 0 ? static_cast<long>(static_cast<double>(count) / et) : 0;
    // A finished file with no measurable rate reports its byte count, as if it had taken one
    // second.
    if (c == 'Z' && r == 0)
        r = static_cast<long>(ffc);
    cps = static_cast<int>(r);
    // The first packets cannot set the peak. With wslots at 4, a sender's ninth packet is the
    // first that counts.
    if (cps > peakcps && (sending() ? spackets > wslots + 4 : spackets > 10))
        peakcps = cps;

    if (fdispla == 3) {
        char num[32], line[100];
        snprintf(num, sizeof num, "%" PRId64, pos);
        long plen = receiving() ? rpktl : spktl;
        // Six blanks replace the five-digit percentage and its sign, so the later columns stay
        // aligned.
        if (pct < 0)
            snprintf(line, sizeof line, "%c%9s      %8ld%8ld ", '\r', num, static_cast<long>(cps), plen);
        else
            snprintf(line, sizeof line, "%c%9s%5ld%%%8ld%8ld ", '\r', num, pct, static_cast<long>(cps),
                     plen);
        conol(line);
        // The fields take 9 + 6 + 8 + 8 columns; the closing blank is not counted.
        hpos = 31;
    } else if (!brief && pos - oldffc >= 1024) {
        oldffc = pos;
        // Catches up on all dots due: position 5000 calls for 4 in total, and a start at offset
        // 10240 draws ten at once.
        for (; dots < pos / 1024; dots++) {
            if (hpos++ > cmd_cols - 3) {
                conoll("");
                hpos = 0;
            }
            conoc('.');
        }
    }
}

static void bell()
{
    if (xfrbel && tt_bell)
        qzxprintf("%c", 7);
}

// The crt style's name line for a file that ends without a header.
static void crtnames()
{
    conoll("");
    conol(sending() ? "Sending: " : "Receiving: ");
    conol(fbuf);
    if (*abuf) {
        conol(" => ");
        conol(abuf);
    }
    if (*a2buf) {
        conol(" => ");
        conol(a2buf);
    }
    fbuf[0] = abuf[0] = a2buf[0] = '\0';
}

// A new line holding a label and a text; the column counter restarts.
static void labelled(const char *label, const char *s)
{
    conoll("");
    conol(label);
    conoll(s);
    hpos = 0;
}

static void endtag(int k, const char *tag)
{
    // Nothing here measures the tag, so a caller that changes its text must change k too.
    brk(k);
    conoll(tag);
    hpos = 0;
}

static void linestatus(int c, int64_t n, const char *s)
{
    (void)n;
    switch (c) {
    case 0:
        // Must come before the tag: it draws the final figures, and the header too if no progress
        // call has printed it.
        showpkt('Z');
        endtag(5, " [OK]");
        if (fdispla == 3) {
            // This style writes its Z here, on the line after the tag; linescreen drops the 'Z'
            // packet mark so that it does not appear twice.
            conoc('Z');
            hpos = 1;
        }
        break;
    case 1: endtag(12, " [discarded]"); break;
    case 2: endtag(14, " [interrupted]"); break;
    case 3:
        if (fdispla == 3) {
            if (*fbuf)
                crtnames();
            conoll(" [skipped]");
        } else {
            brk(10);
            conol(" ");
            conol(fbuf);
            conoll(" [skipped]");
        }
        hpos = 0;
        break;
    case 4: labelled("Error: ", s); break;
    case 5:
        if (fdispla == 3) {
            if (*fbuf) {
                crtnames();
                conoll("");
            }
        } else {
            conoll("");
        }
        conol("Refused: ");
        conoll(s);
        hpos = 0;
        break;
    case 6: endtag(12, " [incomplete]"); break;
    case 7: labelled("Message: ", s); break;
    default:
        conoll("*** screen() called with bad status ***");
        hpos = 0;
        break;
    }
}

static void linescreen(int f, int c, int64_t n, const char *s)
{
    switch (f) {
    case 1:
        qzstrncpy(fbuf, s, DPYBUFL);
        abuf[0] = a2buf[0] = '\0';
        newdpy = 1;
        break;
    case 2:
        // The first such event after a file name fills abuf; later ones go to a2buf, the last
        // replacing those before it.
        qzstrncpy(*abuf ? a2buf : abuf, s, DPYBUFL);
        break;
    case 3: break;
    case 4:
        // Unlike object 1 this leaves newdpy alone, so these names do not call for a header by
        // themselves.
        qzstrncpy(fbuf, s, DPYBUFL);
        abuf[0] = a2buf[0] = '\0';
        break;
    case 5: linestatus(c, n, s); break;
    case 7:
        if (c == 'Y')
            break;
        if (c == 'D') {
            showpkt(0);
            break;
        }
        if (hpos++ > 77) {
            conoll("");
            hpos = 0;
        }
        if (!(c == 'Z' && fdispla == 3))
            conoc(static_cast<char>(c));
        break;
    case 8:
        bell();
        conoll("");
        fflush(stdout);
        break;
    case 9: labelled("?", s); break;
    case 11:
    case 13: {
        int k = static_cast<int>(strlen(s));
        // The text moves to a new line whole: at column 70, ten characters would reach 80, so the
        // line ends and hpos becomes 10.
        hpos += k;
        if (hpos > 77) {
            conoll("");
            hpos = k;
        }
        if (f == 11)
            conol(s);
        else
            conoll(s);
        break;
    }
    case 12:
        conoll("");
        conol(s);
        hpos = static_cast<int>(strlen(s));
        break;
    case 14: {
        char line[DPYBUFL];
        snprintf(line, sizeof line, "%s: %" PRId64, s, n);
        conoll(line);
        hpos = 0;
        break;
    }
    case 15:
    case 16: break;
    case 17: labelled("", s); break;
    default:
        conoll("*** screen() called with bad object ***");
        hpos = 0;
        break;
    }
}

static void briefstatus(int c, int64_t n, const char *s)
{
    switch (c) {
    case 0:
        // Prints nothing in this style but updates cps and peakcps. The rate shown below is worked
        // out separately from this file alone: 50000 bytes in 2.5 seconds give 20000.
        showpkt('Z');
        qzxprintf(": OK (%0.3f sec, %ld cps)\n", fpxfsecs,
                  fpxfsecs > 0 ? static_cast<long>(static_cast<double>(ffc) / fpxfsecs) : static_cast<long>(ffc));
        break;
    case 1: qzxprintf(": DISCARDED\n"); break;
    case 2: qzxprintf(": INTERRUPTED\n"); break;
    case 3:
        // These numbers are indexes into skreason: 12 to 14 are the simulated results, 1 to 11
        // real reasons for skipping. Keep both in step when adding a reason.
        if (n == 14)
            qzxprintf(": WOULD BE TRANSFERRED (New file)\n");
        else if (n == 13)
            qzxprintf(": WOULD BE TRANSFERRED (Remote file older)\n");
        else if (n == 12)
            qzxprintf(": WOULD BE TRANSFERRED\n");
        else if (n > 0 && n < 12)
            qzxprintf(": SKIPPED (%s)\n", gskreason(static_cast<int>(n)));
        else
            qzxprintf(": SKIPPED\n");
        break;
    case 4: qzxprintf(": ERROR: %s\n", s); break;
    case 5: qzxprintf(": REFUSED\n"); break;
    case 6: qzxprintf(": INCOMPLETE\n"); break;
    case 7:
        if ((what & W_FTP) && ftp_deb)
            qzxprintf(": MESSAGE: %s\n", s);
        break;
    default: conoll("*** screen() called with bad status ***"); break;
    }
}

static void briefscreen(int f, int c, int64_t n, const char *s)
{
    switch (f) {
    case 1:
        if (what & W_FTP)
            qzxprintf(" %s %s", sending() ? "PUT" : "GET", s);
        else
            qzxprintf(" %s %s", sending() ? "SEND" : "RECV", s);
        // The line has no newline until the status event ends it, so it is flushed to be visible
        // during the transfer.
        fflush(stdout);
        break;
    case 3:
        qzxprintf(" (%s) (%" PRId64 " byte%s)", gfmode(binary, 0), n, n == 1 ? "" : "s");
        break;
    case 5: briefstatus(c, n, s); break;
    case 8: {
        bell();
        if (filcnt > 1) {
            // Rejected files are left out: five files with two rejected give "3 files".
            long nf = filcnt - filrej;
            qzxprintf(" SUMMARY: %ld file%s", nf, nf == 1 ? "" : "s");
            qzxprintf(", %" PRId64 " byte%s", tfc, tfc == 1 ? "" : "s");
            qzxprintf(", %0.3f sec, %ld cps", fptsecs, static_cast<long>(tfcps));
            qzxprintf(".\n");
        }
        fflush(stdout);
        break;
    }
    case 9: qzxprintf(" ERROR: %s\n", s); break;
    case 17: qzxprintf(" MESSAGE: %s\n", s); break;
    case 2: case 4: case 7: case 11: case 12: case 13: case 14: case 15: case 16: break;
    default: conoll("*** screen() called with bad object ***"); break;
    }
}

// Returns what screenc returns in the full-screen style, and 0 in every other case.
int qzscreen(int f, int c, int64_t n, const char *s)
{
    if (!local && !(what & W_FTP))
        return 0;
    if (!s)
        s = "";
    if (!fxd_ready) {
        fxd_ready = 1;
        // Called once, with the style in force at the first event that gets this far; a later
        // change of fdispla does not repeat it.
        fxdinit(fdispla);
    }
    int wasbg = backgrd;
    conbgt(1);
    // When backgrd clears across the conbgt call, the console mode and the interrupt handling are
    // set up again before anything is drawn.
    if (wasbg && !backgrd) {
        concb(static_cast<char>(escape));
        setint();
    }
    // Errors, object 9, pass even when the display is off; only the dest test below still stops
    // them.
    if (f != 9 && (!displa || (backgrd && bgset) || !fdispla || (server && !srvdis)))
        return 0;
    if (dest == 1)
        return 0;
    // Names and messages here come from the peer or a server as often as from us.
    std::string shown = visible(s);
    // s now points into shown, which has to live until the display call returns.
    s = shown.c_str();
    if (fdispla == 2)
        return screenc(f, c, n, s);
    c &= 0xff;
    if (fdispla == 4)
        briefscreen(f, c, n, s);
    else
        linescreen(f, c, n, s);
    return 0;
}

void ermsg(const char *msg)
{
    // Checks fdispla and backgrd itself because qzscreen lets object 9 through regardless. The log
    // entry below does not depend on whether the message was shown.
    if (local && !backgrd && fdispla)
        qzscreen(9, 0, 0, msg);
    if (tralog && tlogfmt)
        dotlog(6, "Protocol Error:", msg, 0);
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
    // Out-of-range numbers yield an empty string, never null, so the result can go straight to a
    // %s format.
    if (n < 1 || n >= (int)(sizeof skreason / sizeof skreason[0]))
        return "";
    return skreason[n];
}
