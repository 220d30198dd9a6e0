// Escape sequences followed in both directions of a terminal session: host commands
// (APC, ESC _ text ESC \) collected into apcbuf, transparent printing switched by the
// host (ESC [ 5 i, ESC [ 4 i), and the LEARN script made of host output and typing.
#include "conn/terminal.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include <cstdio>
#include <cstring>
#include <ctime>

// Tracks escape sequences one byte at a time, with separate states for host output (index 0) and
// typing (index 1), and acts on what the host's sequences ask for. chkaes moves the state on and
// gathers host bytes in escbuf, so that a finished sequence can be tested or passed to the
// printer; a finished APC is left in apcbuf and reported by a return of 1. The LEARN functions
// keep their own state: learnhost fills a ring of host bytes, and learnchar turns it into an INPUT
// command once typing follows.
int inesc[2] = {0, 0}, oldesc[2] = {0, 0};
char escbuf[ESCBUFL + 1] = "";
int escbufc = 0;
int apclength = 0;
int printing = 0;
int dontprint = 0;
// -1 when no script is being made, 0 after a reset, 1 when host output came last, 2 when typing
// came last. The step from 0 or 1 to 2 is what opens a new OUTPUT line.
int learnst = -1;

namespace {

enum { ES_NORMAL = 0, ES_GOTESC = 1, ES_ESCSEQ = 2, ES_GOTCSI = 3, ES_STRING = 4, ES_TERMIN = 5 };
// The text fills positions 0 to 4092 at most and its closing NUL may land at 4093, so apcbuf needs
// room for APCMAX + 1 bytes.
constexpr int APCMAX = 4093;     // an APC longer than this is dropped
constexpr int LEARNBUFL = 128;   // the host output kept for the next INPUT

unsigned char learnbuf[LEARNBUFL];
int learnbp = 0, learnbc = 0;
time_t learnt1 = 0;

// The held bytes of the host's sequence to the printer: all, or all but the last.
void escprint(bool butlast)
{
    if (!printing)
        return;
    int n = escbufc - (butlast ? 1 : 0);
    for (int i = 0; i < n; i++)
        zchout(ZMFILE, (unsigned char)escbuf[i]);
}

void escdone(int host, bool butlast)
{
    if (host) {
        escprint(butlast);
        escbufc = 0;
        escbuf[0] = '\0';
    }
}

void apcdrop()
{
    apcactive = 0;
    apclength = 0;
    if (apcbuf)
        apcbuf[0] = '\0';
}

void apcadd(int c)
{
    if (apcactive != 1 || !apcbuf)
        return;
    // The state stays ES_STRING after the drop, so the rest of the long text is still swallowed up
    // to its terminator, and chkaes then returns 0.
    if (apclength >= APCMAX) {
        apcdrop();
        return;
    }
    apcbuf[apclength++] = (char)c;
}

// A control sequence ended in "i": printing switched on or off, or sent on.
void printctl()
{
    // Compares the last four bytes, not the whole buffer, because an ESC that restarts a sequence
    // leaves the earlier bytes in place: ESC ESC [ 5 i has five bytes and still matches. ESC [ ? 5
    // i does not, as its last four are [ ? 5 i.
    bool on = escbufc >= 4 && !std::memcmp(escbuf + escbufc - 4, "\033[5i", 4);
    bool off = escbufc >= 4 && !std::memcmp(escbuf + escbufc - 4, "\033[4i", 4);
    if (on) {
        printon();
    } else if (off) {
        printoff();
        dontprint = 1;
        qzcputf();
        conxo(escbufc, escbuf);
    } else {
        escprint(true);
    }
}

void learnput(const char *s)
{
    std::fputs(s, learnfp);
}

void learnbyte(int c)
{
    if ((c >= 32 && c <= 126) || c >= 160)
        std::fputc(c, learnfp);
    else
        std::fprintf(learnfp, "\\{%d}", c);
}

} // namespace

// Takes one byte from the host (dir 0) or the keyboard (dir 1). Returns 1 just when a host APC is
// complete and terminated in apcbuf, with apcactive still 1; otherwise 0. oldesc keeps the state
// from before this byte.
int chkaes(int c, int dir)
{
    if (dir < 0 || dir > 1)
        return 0;
    int host = dir == 0;
    oldesc[dir] = inesc[dir];
    int &st = inesc[dir];
    c &= 0xff;
    if (host && st != ES_NORMAL) {
        if (c == 0)
            return 0;
        // A long sequence is handed to the printer in full buffers, which keeps escbufc within
        // ESCBUFL and leaves the terminator its place.
        if (escbufc >= ESCBUFL) {
            escprint(false);
            escbufc = 0;
        }
        escbuf[escbufc++] = (char)c;
        escbuf[escbufc] = '\0';
    }
    // CAN and SUB abort a sequence in whatever state it is.
    if (c == 24 || c == 26) {
        st = ES_NORMAL;
        escdone(host, true);
        return 0;
    }
    switch (st) {
    case ES_NORMAL:
        if (c == 27) {
            st = ES_GOTESC;
            if (host) {
                escbuf[0] = 27;
                escbuf[1] = '\0';
                escbufc = 1;
            }
        }
        return 0;
    case ES_GOTESC:
        if (c == '[') {
            st = ES_GOTCSI;
        } else if (c == 'P' || c == ']' || c == '^' || c == '_') {
            st = ES_STRING;
            if (host && c == '_' && (apcstatus & 1)) {
                apcactive = 1;
                apclength = 0;
                if (apcbuf)
                    apcbuf[0] = '\0';
            }
        } else if (c == 27) {
            // stays: a new sequence begins
        } else if (c < '0' || c > '~') {
            st = ES_ESCSEQ;
        } else {
            st = ES_NORMAL;
            escdone(host, true);
        }
        return 0;
    case ES_ESCSEQ:
        if (c >= '0' && c <= '~') {
            st = ES_NORMAL;
            escdone(host, true);
        } else if (c == 27) {
            st = ES_GOTESC;
        }
        return 0;
    case ES_GOTCSI:
        if (c >= '@' && c <= '~') {
            st = ES_NORMAL;
            if (host) {
                if (tt_print && c == 'i')
                    printctl();
                else
                    escprint(true);
                escbufc = 0;
                escbuf[0] = '\0';
            }
        } else if (c == 27) {
            st = ES_GOTESC;
        }
        return 0;
    case ES_STRING:
        if (c == 27)
            st = ES_TERMIN;
        else if (host)
            apcadd(c);
        return 0;
    case ES_TERMIN:
        if (c == '\\') {
            st = ES_NORMAL;
            escdone(host, false);
            if (host && apcactive == 1 && apcbuf) {
                apcbuf[apclength] = '\0';
                return 1;
            }
            return 0;
        }
        // An ESC without a backslash after it belonged to the text, so both bytes are put back.
        // With 4092 bytes held, two more would make 4094, and the whole APC is dropped.
        st = ES_STRING;
        if (host && apcactive == 1) {
            if (apclength + 2 > APCMAX) {
                apcdrop();
                st = ES_NORMAL;
                return 0;
            }
            apcadd(27);
            apcadd(c);
        }
        return 0;
    }
    return 0;
}

void printon()
{
    if (noprinter)
        return;
    if (printing)
        return;
    int ok;
    if (printpipe || !printername || !*printername) {
        ok = zxcmd(ZMFILE, printername && *printername ? printername : "lp") > 0;
    } else {
        zfcb fcb{};
        fcb.dsp = XYFZ_A;
        fcb.os = "";
        ok = zopeno(ZMFILE, printername, nullptr, &fcb) > 0;
    }
    // Bytes for a printer that could not be opened go nowhere: zchout fails on a
    // closed channel.
    debug(F101, "printon ok", "", ok);
    printing = 1;
}

void printoff()
{
    if (printing && !noprinter) {
        if (ispipe[ZMFILE])
            zclosf(ZMFILE);
        else
            zclose(ZMFILE);
    }
    printing = 0;
}

// ---- LEARN ----------------------------------------------------------------------------

void learnreset()
{
    learnst = 0;
    learnbp = learnbc = 0;
    learnt1 = time(nullptr);
}

void learnhost(int c)
{
    learnbuf[learnbp++] = (unsigned char)c;
    if (learnbp >= LEARNBUFL)
        learnbp = 0;
    learnbc++;
    learnst = 1;
}

void learnchar(int c)
{
    if (!learning || !learnfp || learnst < 0)
        return;
    if (learnst == 0 || learnst == 1) {
        if (learnbc > 0) {
            time_t now = time(nullptr);
            long secs = (long)(now - learnt1);
            // A quarter is added to the measured time, plus a second for short waits, with 2 as
            // the floor: 8 seconds give 10, 3 give 4, 0 gives 2.
            long timeout = secs + secs / 4 + (secs < 4 ? 1 : 0);
            if (timeout < 2)
                timeout = 2;
            learnt1 = now;
            std::fprintf(learnfp, "\nINPUT %ld {", timeout);
            // the ring in order: the last LEARNBUFL bytes when more came
            int n = learnbc < LEARNBUFL ? learnbc : LEARNBUFL;
            // Once 128 bytes or more have come, learnbp points at the oldest: after 130 it is 2,
            // and reading runs from 2 round to 1. With fewer, the oldest is at 0, because learnbp
            // goes back to 0 whenever an OUTPUT starts.
            int start = learnbc < LEARNBUFL ? 0 : learnbp;
            unsigned char text[LEARNBUFL];
            for (int i = 0; i < n; i++)
                text[i] = learnbuf[(start + i) % LEARNBUFL];
            // only the last line: start again at each CR that does not follow an LF
            int from = 0;
            for (int i = 0; i < n; i++)
                if (text[i] == 13 && (i == 0 || text[i - 1] != 10))
                    from = i + 1;
            for (int i = from; i < n; i++)
                if (text[i])
                    learnbyte(text[i]);
            learnput("}\nIF FAIL STOP 1 INPUT timeout");
            learnbc = 0;
        }
        learnbp = 0;
        learnput("\nPAUSE 1\nOUTPUT ");
    } else if (learnst != 2) {
        return;
    }
    if (c == 0)
        learnput("\\N");
    else if (c == -7)
        learnput("\\B");
    else if (c == -8)
        learnput("\\L");
    else
        learnbyte(c & 0xff);
    learnst = 2;
    std::fflush(learnfp);
}

void learnend()
{
    if (learnfp) {
        std::fputc('\n', learnfp);
        std::fflush(learnfp);
    }
    learnst = -1;
}
