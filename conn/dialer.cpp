// The modem dialer: one call attempt on the line (open, hang up, initialize, configure,
// dial or answer, wait for the result), the modem-response reader, and the dial status.
#include "conn/dial.h"
#include "conn/connections.h"
#include "interp/loop.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "settings/show.h"
#include "interp/functions.h"
#include "net/comport.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// Runs modem calls over a state record, dcall, that the helpers share. qzdial picks the modem
// entry, opens the line, works out the time limits and then runs dodial_body under a jump buffer,
// so that an alarm or an interrupt can break out of any wait. The body sends commands with ttslow,
// reads short replies through getok or the modem's own reader, and leaves the final verdict to
// mdmresult. Outcomes travel in dialrc, dcall.mdmstat and dialsta. Two facts outlive a call:
// inited, which lets a redial skip setup, and dialsta 11, which marks a partial dial to continue.
dialcall dcall;
char modemmsg[MODEMMSGL + 1] = "";
char *callid_date = nullptr, *callid_time = nullptr, *callid_name = nullptr,
     *callid_nmbr = nullptr, *callid_mesg = nullptr;
int dialcount = 0;

// Indexed by dialsta, so the position of an entry is its meaning: 8 is the timeout, 21 the failed
// initialization. Null entries are unassigned codes, and the size must agree with the bound in
// dialmsg.
static const char *const dialmsgs[36] = {
    "DIAL succeeded", "Modem type not specified", "Communication device not specified",
    "Communication device can't be opened", "Speed not specified", "Pre-DIAL hangup failed",
    "Internal error", "Device input/output error", "DIAL TIMEOUT expired", "Interrupted by user",
    "Modem not ready", "Partial dial OK", "Dial directory lookup error", "Hangup OK",
    nullptr, nullptr, nullptr, nullptr, nullptr,
    "No response from modem", "Modem command error", "Failure to initialize modem",
    "Phone busy", "No carrier", "No dialtone", "Incoming call", "No answer", "Disconnected",
    "Answered by voice", "Access denied / forbidden call", "Blacklisted", "Delayed",
    "Fax connection", "Digital line", "TAPI dialing failure", nullptr};

const char *dialmsg(int s)
{
    // Codes outside 0 to 35, such as the 98 and 99 set by dialfail, and the null gaps all give an
    // empty string, so callers can print the result without a check.
    return s >= 0 && s < 36 && dialmsgs[s] ? dialmsgs[s] : "";
}

const MDMINF *dialmodem(int *type)
{
    // A modem type that is zero or negative falls back to mdmsav; qzdial applies the same rule.
    int t = mdmtyp > 0 ? mdmtyp : mdmsav;
    if (type)
        *type = t;
    return mdmrec(t);
}

int dialescchar(const MDMINF *p)
{
    // A setting of 1 to 127 wins, 0 takes the modem table's character, and any other value gives
    // 0. Callers read 0 as no escape character: escbuf stays empty and S2 is not sent.
    if (dialesc > 0 && dialesc <= 127)
        return dialesc;
    if (dialesc == 0 && p)
        return p->esc_char;
    return 0;
}

// ---- Small routines ---------------------------------------------------------------------

int ddinc(int n)
{
    // Loops until there is a data byte to return, so that Telnet negotiation never reaches the
    // code matching modem replies. A negative result from ttinc goes straight back to the caller.
    for (;;) {
        int c = ttinc(n);
        if (c < 0)
            return c;
        // Byte 255 starts a Telnet command. tn_doop consumes it, and its results 1 and 2 switch
        // local echo on and off. Only result 3 lets the 255 through as data.
        if (c == 255 && ttnet && (ttnproto == 1 || ttnproto == 7)) {
            int r = tn_doop(c, duplex, ttinc);
            if (r == 1)
                duplex = 1;
            else if (r == 2)
                duplex = 0;
            if (r != 3)
                continue;
        }
        return c;
    }
}

void dialoc(int c)
{
    // Line feeds are dropped here and one is added after each carriage return, so both CR and CR
    // LF from the modem show as a single line break.
    if (!dialdpy || c == '\n')
        return;
    qzxprintf("%c", c);
    if (c == '\r')
        qzxprintf("\n");
}

// A negative bgset means no explicit choice, and then the detected background state decides.
bool dialquiet() { return quiet || bgset > 0 || (bgset < 0 && backgrd); }

int didweget(const char *s, const char *w) { return s && w && std::strstr(s, w) != nullptr; }

void waitfor(const char *s)
{
    // Waits for the characters of s in order but ignores whatever comes between them: "VAL" is
    // also satisfied by "V1A2L". It has no time limit of its own, so callers arm an alarm first.
    // An input error ends it silently, and the caller cannot tell that from a match.
    for (; s && *s; s++) {
        int c;
        do {
            c = ddinc(0);
            if (c < 0)
                return;
            c &= 0x7f;
            dialoc(c);
        } while (c != (*s & 0x7f));
    }
}

void spdchg(long s)
{
    // Does nothing when speed matching is off, the speed is unchanged or the value is not
    // positive.
    if (!mdmspd || s == speed || s <= 0)
        return;
    int cps = s == 8880 ? 888 : (int)(s / 10);
    if (ttsspd(cps) < 0) {
        if (dialdpy)
            qzxprintf(" WARNING - speed change to %ld failed.\r\n", s);
        return;
    }
    // Updated only after the device accepted the change, so speed keeps describing the real line
    // setting when ttsspd fails.
    speed = s;
    if (dialdpy)
        qzxprintf(" Speed changed to %ld.\r\n", s);
}

// ---- The response reader -------------------------------------------------------------------

static qzjmpbuf okjb{"getok", 0};
// Arguments and result of dook. They are static because alrm_execute runs a plain callback, and so
// that the result survives the jump out of it. Only one getok can therefore be active at a time.
static int okn, okstrict, okres;

static void oktimo(int) { qzlongjmp(&okjb, 1); }
static void failok(void *) { debug(F100, "getok failed or timed out", "", 0); }

// Reads until a verdict and leaves it in okres: 1 for OK, -1 for an error. A timeout leaves the 0
// set at the start.
static void dook(void *)
{
    int t = dcall.mymdmtyp;
    // These modem types do not answer with OK, so reaching their expected text or prompt counts as
    // success.
    if (t == 4 || t == 21) {
        waitfor("VAL");
        okres = 1;
        return;
    }
    if (t == 18) {
        waitfor(dcall.mp ? dcall.mp->wake_prompt : "!");
        okres = 1;
        return;
    }
    char rbuf[257];
    // A sliding window with the newest character at index 255. Filling it with spaces makes the
    // look-back tests work from the first character, since a space counts there as a boundary.
    std::memset(rbuf, ' ', 256);
    rbuf[256] = '\0';
    okres = 0;
    while (!okres) {
        int c = ddinc(okn);
        if (c < 0) {
            // Codes -1 and -4 are treated as no answer and leave through the failure path with 0;
            // other input errors end the read as -1.
            okres = c == -1 || c == -4 ? 0 : -1;
            if (c == -1 || c == -4)
                qzlongjmp(&okjb, 1);
            return;
        }
        // The parity bit is stripped and NULs are skipped before matching, so padding cannot split
        // a reply such as "OK".
        c &= 0x7f;
        if (!c)
            continue;
        dialoc(c);
        std::memmove(rbuf, rbuf + 1, 255);
        rbuf[255] = (char)c;
        const char *e = rbuf + 256;
        auto ends = [&](const char *w) {
            size_t l = std::strlen(w);
            return std::memcmp(e - l, w, l) == 0;
        };
        auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
        if (c == '\n') {
            if (ends("OK\r\n") || ends("OK\n"))
                okres = 1;
            else if (ends("ERROR\r\n") || ends("ERROR\n"))
                okres = -1;
        } else if (c == '\r') {
            // Numeric result codes end in a bare CR: 0 is OK and 4 is an error. In strict mode the
            // digit must stand alone, so "10" plus CR is not taken as OK because a 1 comes before
            // the 0. Type 20 also ignores a 4 that follows two digits, as in "144", which matters
            // only when not strict.
            char p1 = rbuf[254], p2 = rbuf[253];
            bool lone = !okstrict || p2 == '\r' || p2 == ' ';
            if (p1 == '0' && lone) {
                dcall.nonverbal = 1;
                okres = 1;
            } else if (p1 == '4' && lone && !(t == 20 && digit(p2) && digit(rbuf[252]))) {
                dcall.nonverbal = 1;
                okres = -1;
            }
            if (okres && dialdpy)
                qzxprintf("\n");
        } else if ((c == 'T' || c == 't') && (rbuf[254] == 'A' || rbuf[254] == 'a') &&
                   (rbuf[253] == '\r' || rbuf[253] == ' ')) {
            // Seeing our own "AT" come back at the start of a line shows that the modem echoes.
            // ttslow then stops displaying the command itself, which would otherwise appear twice.
            dcall.mdmecho = 1;
        }
    }
}

int getok(int n, int strict)
{
    okn = n;
    okstrict = strict;
    okres = 0;
    // Echo is detected afresh for each command, so the flag always reflects the last reply read.
    dcall.mdmecho = 0;
    alrm_execute(&okjb, n, oktimo, dook, failok);
    // Whatever follows the verdict is discarded, so the next command does not match leftovers of
    // this reply. Do not use getok where later input still matters.
    ttflui();
    return okres;
}

void ttslow(const char *s, int pace)
{
    if (!s)
        return;
    // The command is shown locally only if local echo is on or the modem was not seen echoing it.
    if (dialdpy && (duplex || !dcall.mdmecho)) {
        shods(s);
    }
    bool tn = ttnet && (ttnproto == 1 || ttnproto == 7);
    for (; *s; s++) {
        ttoc(*s);
        if (*s == '\r' && tn) {
            // A Telnet peer may need a byte after each CR. In binary mode only tn_b_nlm values 1
            // and 2 add one; otherwise 2 adds LF, 0 adds nothing and other values add NUL. The
            // padding follows the CR at once, before the pacing delay.
            if (telopt_states[TELOPT_BINARY].me) {
                if (tn_b_nlm == 1)
                    ttoc('\0');
                else if (tn_b_nlm == 2)
                    ttoc('\n');
            } else if (tn_nlm == 2) {
                ttoc('\n');
            } else if (tn_nlm != 0) {
                ttoc('\0');
            }
        }
        if (pace > 0)
            msleep(pace);
    }
}

// ---- The call ---------------------------------------------------------------------------------

static qzjmpbuf djb{"dialer", 0};
// Written by the signal handlers just before they jump and read by faildial afterwards, hence
// volatile.
static volatile int fail_code = 0;
static int dial_what = 0, xredial = 0, inited = 0;
static int pending_partial = 0;   // a partial dial is being continued
static std::string telnbr, xnum;
static int dialrc = 0;

// Both handlers record the reason first and then leave the body: 1 for an expired alarm, 2 for an
// interrupt.
static void dialtime(int) { fail_code = 1; qzlongjmp(&djb, 1); }
static void dialintr(int) { fail_code = 2; qzlongjmp(&djb, 1); }

static bool atmodem() { return (dcall.mdmcapas & CKD_AT) != 0; }

// Sends a command and reads its answer; the reader's result, 1 without a reader.
static int mdmcmd(const char *s, int secs, int pace)
{
    // An empty or null command returns 0, the same value as no reply. Callers that want to know
    // about a refusal must therefore test for a negative result.
    if (!s || !*s)
        return 0;
    ttslow(s, pace);
    return dcall.xx_ok ? dcall.xx_ok(secs, 1) : 1;
}

// Sends a command until the modem says OK, at most tries times; the last answer.
static int mdmtry(const char *s, int tries, int secs)
{
    int r = 0;
    for (int i = 0; i < tries; i++) {
        ttslow(s, dcall.wr);
        r = dcall.xx_ok ? dcall.xx_ok(secs, 1) : 1;
        // Only a positive answer stops the retries; an explicit error is tried again just like
        // silence.
        if (r > 0)
            return r;
        if (dialdpy && i < tries - 1)
            qzxprintf(" No response from modem, retrying%s...\r\n", i > 0 ? " again" : "");
    }
    return r;
}

static void dialfail(int reason)
{
    // The alarm is cancelled before anything else, so it cannot fire while the failure is being
    // reported.
    alarm(0);
    const char *what = dcall.func_code == 1 ? "ANSWER" : "DIAL";
    qzxprintf("%s Failure: ", what);
    if (dialdpy)
        qzxprintf("%s: ", qz_time());
    switch (reason) {
    case 1:
        if (dial_what == 1)
            qzxprintf("Timed out while trying to initialize modem.\n");
        else if (dial_what == 2)
            qzxprintf("%s interval expired.\n", dcall.func_code == 1 ? "ANSWER timeout" : "DIAL TIMEOUT");
        else
            qzxprintf("Timeout.\n");
        // An AT modem that is still dialing or waiting gives up the attempt when it receives a
        // character, so a CR is enough to stop it.
        if (atmodem())
            ttoc('\r');
        dialsta = 8;
        break;
    case 2:
        qzxprintf("Interrupted.\n");
        interrupted = 1;
        if (atmodem())
            ttoc('\r');
        dialsta = 9;
        break;
    case 3:
        if (dcall.lbuf[0]) {
            qzxprintf(" \"");
            // The text came from the modem, so only printable ASCII is shown and control codes
            // cannot disturb the terminal.
            for (const char *p = dcall.lbuf; *p; p++)
                if ((unsigned char)*p >= 32 && (unsigned char)*p < 127)
                    qzxprintf("%c", *p);
            qzxprintf("\"");
        } else {
            qzxprintf("%s", dcall.func_code == 1 ? " Call did not come in." : " Call not completed.");
        }
        qzxprintf("\n");
        // A reason already set while reading the result is kept; 99 is used only when none was
        // found.
        if (dialsta < 0)
            dialsta = 99;
        break;
    case 4:
        qzxprintf("Error initializing modem.\n");
        dialsta = 21;
        break;
    default:
        qzxprintf("unknown\n");
        if (atmodem())
            ttoc('\r');
        dialsta = 9;
    }
    if (dialsta < 0)
        dialsta = 98;
}

struct dialfailure {};   // ends the attempt body after dialfail has reported

static void faildial(void *) { dialfail(fail_code); }

// The connection-log record of a completed call.
static void logdial()
{
    if (!uidget()[0])
        qzstrncpy(uidget(), whoami(), UIDBUFLEN);
    std::string num = telnbr;
    // Fields of the log record are separated by spaces, so blanks and control characters in the
    // number become underscores: "555 1234" is logged as 555_1234.
    for (auto &ch : num)
        if ((unsigned char)ch >= 1 && (unsigned char)ch <= 32)
            ch = '_';
    char origin[16] = "Unknown";
    if (diallcc && diallac)
        snprintf(origin, sizeof origin, "+%s(%s)", diallcc, diallac);
    const char *date = qzdate();
    // The 32 covers the 22 characters of labels and separators plus up to 10 digits of process
    // number. A record that would be too long is replaced as a whole by a marker instead of being
    // cut.
    if (std::strlen(date) + std::strlen(uidget()) + std::strlen(qzmyhost()) + std::strlen(origin) +
            std::strlen(ttname) + num.size() + 32 > 1022) {
        qzstrncpy(cxlogbuf, "LOGDIAL BUFFER OVERFLOW", sizeof cxlogbuf);
        return;
    }
    std::string rec = std::string(date) + " " + uidget() + " " + qzgetpid() + " T=DIAL H=" + qzmyhost() +
                      " D=" + ttname + " N=" + num + " O=" + origin + " ";
    qzstrncpy(cxlogbuf, rec.c_str(), sizeof cxlogbuf);
}

int dialcarrier()
{
    // Returns the modem signals, negative if they cannot be read. Except on a network connection
    // to a Telnet port server, this is a single immediate reading.
    int m = ttgmdm();
    if (!network || !istncomport())
        return m;
    // The server tells of a change in a report of its own: wait for those, not a poll.
    using clock = std::chrono::steady_clock;
    auto until = clock::now() + std::chrono::seconds(dcall.waitct > 0 ? dcall.waitct : 120);
    while (m >= 0 && !(m & 4)) {
        // The time left is worked out again on every pass, so reports of other signal changes
        // cannot push the deadline back. Without a dial timeout the limit is 120 seconds.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        if (left <= 0 || tnc_wait_upto("_dodial waiting for DCD", 1, (int)left) < 0)
            break;
        m = ttgmdm();
    }
    return m;
}

// Carrier after a connection; warns when it seems to have dropped.
static void chkcarrier()
{
    if (carrier != 1)
        return;
    int m = dialcarrier();
    // A negative reading means the signals are unknown, which gives no warning.
    if (m >= 0 && !(m & 4))
        qzxprintf("WARNING: Carrier seems to have dropped...\n");
}

static void ttpktdial(void *) { ttpkt(speed, 7, parity); }
static void nothing(void *) {}

// Its verdict goes into dialrc, 1 for success and -1 for a failure already reported, because a
// callback cannot return one. A jump out of here lands in faildial with dialrc still 0, and qzdial
// sees that from the negative result of cc_alrm_execute.
static void dodial_body(void *)
{
    const MDMINF *mp = dcall.mp;
    int t = dcall.mymdmtyp;
    bool at = atmodem();
    const char *dcmd = mdmstr(dialcmd, mp->dial_str);
    if (std::strlen(dcmd) + telnbr.size() > 198) {
        qzxprintf("DIAL command + phone number too long!\n");
        dialsta = 20;
        alarm(0);
        dialrc = -1;
        return;
    }
    xnum = telnbr;
    int mth = dialmth;
    // The country code can pick tone (2) or pulse (3) dialing. The pulse list is searched last, so
    // it wins for a country found in both.
    if (dialmauto && diallcc) {
        for (int i = 0; i < ndialtocc; i++)
            if (dialtocc[i] && !std::strcmp(dialtocc[i], diallcc))
                mth = 2;
        for (int i = 0; i < ndialpucc; i++)
            if (dialpucc[i] && !std::strcmp(dialpucc[i], diallcc))
                mth = 3;
    }
    // The letter is added only to the built-in dial command, and only if neither it nor the number
    // already has one. With "ATD%s" and tone dialing, 5551234 goes out as ATDT5551234; a lowercase
    // command gets a lowercase letter.
    if (!dialcmd && at && ((mth == 2 && !dialtone) || (mth == 3 && !dialpulse)) && !xnum.empty() &&
        !std::strchr("TPtp", xnum[0]) && !strncasecmp(dcmd, "atd", 3) && !std::strchr("TPtp", dcmd[3])) {
        bool lower = std::islower((unsigned char)dcmd[0]);
        xnum.insert(0, 1, mth == 2 ? (lower ? 't' : 'T') : (lower ? 'p' : 'P'));
    }
    bool pend = pending_partial;
    // Hang-up.
    if (!xredial)
        inited = 0;
    // A redial to a modem that is already set up skips the hangup, and inited stays set for the
    // shortcut further down.
    if (!(xredial && inited)) {
        if (dialhup() < 0 || dialsta == 5) {
            if (dcall.mdmcapas & CKD_TB)
                ttsndb();
            // If the hangup failed, closing and reopening the device is the last resort. It is not
            // done while a partial dial is being continued.
            if (dialhng && !pend) {
                int lcl = local;
                ttclos(0);
                if (ttopen(ttname, &lcl, mdmtyp, 0) < 0) {
                    qzxprintf("Sorry, Can't hang up communication device.\nTry 'set line %s' again.\n", ttname);
                    dialsta = 5;
                    alarm(0);
                    dialrc = -1;
                    return;
                }
            }
        }
        inited = 0;
    }
    if (!pend) {
        if (t == 17)
            msleep(500);
        if (t != 16) {
            fail_code = 4;
            // Tells dialfail that a timeout from here on belongs to initialization; it becomes 2
            // once the call itself is under way.
            dial_what = 1;
            if (dialdpy && !inited)
                qzxprintf(" Initializing: %s...\n", qz_time());
        }
    }
    dcall.wr = dialpace >= 0 ? dialpace : mp->wake_rate;
    const char *ws = mdmstr(dialini, mp->wake_str);
    bool skipcfg = false;
    if (!pend && at) {
        int r = 0;
        // Q0 turns result codes on, without which getok would have nothing to read. The first
        // three tries wait 2 seconds, the last two 3 and 4.
        for (int i = 0; i < 5; i++) {
            if (i > 0) {
                ttoc('\r');
                msleep(dcall.wr);
            }
            ttslow(t == 49 ? "ATQ0V1\r" : "ATQ0\r", dcall.wr);
            r = getok(i > 2 ? i : 2, 1);
            if (r > 0)
                break;
            if (dialdpy && i > 0) {
                qzxprintf("\r\n No response from modem");
                if (i == 4) {
                    qzxprintf(".\r\n");
                    dialsta = 19;
                    alarm(0);
                    dialrc = -1;
                    return;
                }
                qzxprintf(", retrying%s...\r\n", i >= 2 ? " again" : "");
            }
            ttflui();
            // Recovery grows harsher with each failure: a short pause, then a break, then dropping
            // the line, then mdmhup. On a network connection every step after the first is a
            // break.
            if (i == 0)
                msleep(100);
            else if (i == 1 || network)
                ttsndb();
            else if (i == 2) {
                tthang();
                ttflui();
            } else
                mdmhup();
            // After a third failure the modem's earlier settings can no longer be relied on, so
            // even a redial goes through the full configuration.
            if (i >= 2)
                inited = 0;
        }
        if (xredial && inited) {
            ttoc('\r');
            msleep(250);
            alarm(0);
            ttflui();
            skipcfg = true;
        } else {
            // Flow control in the modem.
            int fc = dialfc;
            // The value 10 means follow the program's own flow control: flow 2 selects the
            // hardware string, 1 the software string, and anything else sends nothing.
            if (fc == 10)
                fc = flow == 2 ? 2 : flow == 1 ? 1 : -1;
            const char *fcs = "";
            if (fc == 2)
                fcs = dialhwfc ? dialhwfc : (dcall.mdmcapas & CKD_HW) ? mp->hwfc_str : "";
            else if (fc == 1)
                fcs = dialswfc ? dialswfc : (dcall.mdmcapas & CKD_SW) ? mp->swfc_str : "";
            else if (fc == 0)
                fcs = mdmstr(dialnofc, mp->nofc_str);
            if (fcs && *fcs)
                mdmtry(fcs, 4, 5);
            // The local side switches to hardware flow control only after the modem has been told
            // to use it.
            if (fc == 2)
                ttsetflow(2);
            ttflui();
            msleep(250);
            // Unlike the flow-control command, whose result is ignored, a wake string that gets no
            // OK in four tries ends the attempt.
            if (ws && *ws && mdmtry(ws, 4, 4) <= 0) {
                dialfail(4);
                dialrc = -1;
                return;
            }
        }
    } else if (!pend && t == 1) {
        ttsndb();
    } else if (!pend) {
        if (ws && *ws) {
            ttslow(ws, dcall.wr);
            if (mp->wake_prompt && *mp->wake_prompt) {
                // If this alarm expires, dialtime runs and the whole attempt ends; the code does
                // not go on without the prompt.
                alarm(10);
                waitfor(mp->wake_prompt);
                alarm(0);
            }
        }
    }
    if (!pend && !skipcfg) {
        alarm(0);
        msleep(500);
        bool ecfail = false;
        // A string set by the user always wins. The modem table's string is used only if the
        // capability bits say the modem has the feature.
        const char *ec = dialec ? (dialecon ? dialecon : (dcall.mdmcapas & CKD_EC) ? mp->econ_str : "")
                                : (dialecoff ? dialecoff : (dcall.mdmcapas & CKD_EC) ? mp->ecoff_str : "");
        if (ec && *ec && mdmcmd(ec, 5, dcall.wr) < 0) {
            ecfail = true;
            qzxprintf("WARNING - Trouble enabling error-correction.\n"
                      " Likely cause: Your modem is an RPI model, which does not have built-in\n"
                      " error correction and data compression.\n");
        }
        const char *dc = "";
        if (!dialdc)
            dc = dialdcoff ? dialdcoff : (dcall.mdmcapas & CKD_DC) ? mp->dcoff_str : "";
        else if (dialec && !ecfail)
            dc = dialdcon ? dialdcon : (dcall.mdmcapas & CKD_DC) ? mp->dcon_str : "";
        else if (!dialec)
            qzxprintf("WARNING - You can't have compression without error correction.\n");
        if (dc && *dc && mdmcmd(dc, 5, dcall.wr) < 0)
            qzxprintf("WARNING - Trouble enabling compression\n");
        // Quenzo spoofing.
        if (dcall.mdmcapas & CKD_KS) {
            char b[64];
            if (t == 18) {
                if (dialksp)
                    snprintf(b, sizeof b, "APM1;KMC%d\r", stchr);
                else
                    qzstrncpy(b, "APM0\r", sizeof b);
                ttslow(b, mp->wake_rate);
                alarm(3);
                waitfor(mp->wake_prompt);
                alarm(0);
            } else if (t == 20 || t == 39) {
                // The register value encodes the parity: with even parity and a start character of
                // 1 the command is ATS111=12 S112=1.
                int pc = parity == 'e' ? 12 : parity == 'm' ? 13 : parity == 'o' ? 11 : parity == 's' ? 14 : 10;
                if (dialksp)
                    snprintf(b, sizeof b, "ATS111=%d S112=%d\r", pc, stchr);
                else
                    qzstrncpy(b, "ATS111=0\r", sizeof b);
                mdmcmd(b, 5, dcall.wr);
            }
        }
        // Speaker and volume.
        if (at && t != 49 && !dialspon && !dialspoff && !dialvol1 && !dialvol2 && !dialvol3) {
            char b[32];
            if (mdmspk)
                snprintf(b, sizeof b, "ATM1L%d\r", mdmvol);
            else
                qzstrncpy(b, "ATM0\r", sizeof b);
            ttslow(b, dcall.wr);
            getok(5, 1);
        } else {
            const char *sp = mdmspk ? mdmstr(dialspon, mp->spkon_str) : mdmstr(dialspoff, mp->spkoff_str);
            if (sp && *sp) {
                int r = mdmcmd(sp, 5, dcall.wr);
                if (r != 0 && mdmspk) {
                    const char *v = mdmvol == 1 ? mdmstr(dialvol1, mp->vol1_str)
                                  : mdmvol == 2 ? mdmstr(dialvol2, mp->vol2_str)
                                                : mdmstr(dialvol3, mp->vol3_str);
                    mdmcmd(v, 5, dcall.wr);
                }
            }
        }
    }
    // These commands lie outside the configuration block, so a redial that skipped setup sends
    // them too.
    if (dialidt)
        mdmcmd(mdmstr(dialx3, mp->ignoredt_str), 5, dcall.wr);
    mdmcmd(mdmstr(dialini2, mp->ini2_str), 5, dcall.wr);
    int dr = dialpace >= 0 ? dialpace : mp->dial_rate;
    if (dcall.func_code == 1) {
        const char *aa = mdmstr(dialaaon, mp->aaon_str);
        if (aa && *aa)
            mdmcmd(aa, 5, dr);
        else
            qzxprintf("WARNING - I don't know how to enable autoanswer for this modem.\n");
        fail_code = 3;
        dial_what = 2;
        // A limit of 0 arms no alarm, so answering then waits until a call comes in or the user
        // interrupts.
        alarm(dcall.waitct > 0 ? (unsigned)dcall.waitct : 0);
    } else {
        // The dial-mode string and prompt the user set are honoured like the other overrides.
        const char *dms = mdmstr(dialmstr, mp->dialmode_str), *dmp = mdmstr(dialmprmt, mp->dialmode_prompt);
        if (!pend && *dms) {
            ttslow(dms, dr);
            if (*dmp) {
                alarm(10);
                waitfor(dmp);
                alarm(0);
                msleep(300);
            }
        }
        if (at && t != 49 && !pend) {
            char b[48];
            // S7 is a one-byte register, so a wait of 300 seconds is sent as 255. Only the modem's
            // own limit is capped; the alarm still uses dcall.waitct.
            if (dcall.mdmwait > 255)
                dcall.mdmwait = 255;
            int ec = dialescchar(mp);
            if (ec && dialmhu)
                snprintf(b, sizeof b, "ATS2=%dS7=%d\r", ec > 127 ? 128 : ec, dcall.mdmwait);
            else
                snprintf(b, sizeof b, "ATS7=%d\r", dcall.mdmwait);
            ttslow(b, dcall.wr);
            if (dcall.xx_ok)
                dcall.xx_ok(5, 1);
        }
        // Late replies to the setup commands are dropped here so that mdmresult does not take them
        // for the call result.
        ttflui();
        // Set before dialing, not after success, so that a redial after a busy signal can already
        // skip setup.
        inited = 1;
        // The number is outside input: it goes into the format only as its argument.
        std::string cmd;
        // Only the first %s is replaced. A dial command without one is sent as it stands, and the
        // number is then not used.
        const char *pc = std::strstr(dcmd, "%s");
        if (pc)
            cmd = std::string(dcmd, (size_t)(pc - dcmd)) + xnum + (pc + 2);
        else
            cmd = dcmd;
        qzstrncpy(dcall.lbuf, cmd.c_str(), sizeof dcall.lbuf);
        ttslow(cmd.c_str(), dr);
        fail_code = 3;
        dial_what = 2;
        if (dialdpy)
            qzxprintf(" Dialing: %s...\n", qz_time());
        // Armed after the command has gone out, so slow pacing does not eat into the waiting time.
        alarm(dcall.waitct > 0 ? (unsigned)dcall.waitct : 0);
        if (t == 12) {
            msleep(3000);
            ttflui();
            ttoc('\r');
        } else if (t == 14) {
            waitfor("\n\n");
        }
    }
    // The result.
    dcall.lbuf[0] = '\0';
    // Old text is cleared and dialsta set to -1, meaning no reason known yet, so that dialfail can
    // tell whether the result reader found one.
    modemmsg[0] = '\0';
    dcall.mdmstat = 0;
    dialsta = -1;
    // Ends when mdmresult sets a state: 2 is a failure, 3 a partial dial, and other values a
    // completed call. Otherwise only the alarm or an interrupt leaves this loop.
    while (dcall.mdmstat == 0) {
        mdmresult();
        if (dcall.partial && dialsta == 20 && dcall.mdmstat) {
            dialhup();
            // dialhup can change dialsta, so the command error is put back after it.
            dialsta = 20;
        }
    }
    alarm(0);
    if (dcall.mdmstat == 2) {
        dialfail(3);
        dialrc = -1;
        return;
    }
    if (dcall.mdmstat == 3) {
        msleep(500);
    } else {
        msleep(700);
        if (t != 17) {
            static qzjmpbuf pjb{"dial ttpkt", 0};
            // Limited to 3 seconds with an empty failure handler: if conditioning the line blocks,
            // the call still counts as connected.
            alrm_execute(&pjb, 3, [](int) { qzlongjmp(&pjb, 1); }, ttpktdial, nothing);
        }
        chkcarrier();
    }
    dialrc = 1;
}

// Opens the line for the call; false after "Sorry, can't open" (or "reopen") and status 3.
static bool dialopen(const char *verb)
{
    int lcl = local;
    if (ttopen(ttname, &lcl, mdmtyp, 0) >= 0)
        return true;
    char m[80];
    if (std::strlen(ttname) < 32)
        snprintf(m, sizeof m, "Sorry, can't %s %s", verb, ttname);
    else
        snprintf(m, sizeof m, "Sorry, can't %s device", verb);
    qzxperror(m);
    dialsta = 3;
    return false;
}

int qzdial(const char *number, int retry, int index, int function, int redial)
{
    mdmset = 1;
    // Function 3 is an ordinary dial that stops with the number incomplete, so it becomes 0 plus a
    // flag.
    dcall.partial = function == 3;
    if (function == 3)
        function = 0;
    dcall.func_code = function;
    telnbr = number ? number : "";
    xredial = redial;
    // Must be read before anything below changes dialsta: 11 is how the previous call reports that
    // it ended partially dialed.
    pending_partial = dialsta == 11;
    // Caller details from an earlier call are cleared, so they cannot be taken for those of the
    // call about to be answered.
    if (function == 1)
        for (char **p : {&callid_date, &callid_time, &callid_name, &callid_nmbr, &callid_mesg})
            makestr(p, nullptr);
    int type = mdmtyp > 0 ? mdmtyp : mdmsav;
    if (type <= 0) {
        qzxprintf("Invalid modem type %d - internal error.\n", mdmtyp);
        dialsta = 1;
        return 0;
    }
    dcall.mymdmtyp = type;
    dial_what = 0;
    dcall.nonverbal = 0;
    dcall.mp = mdmrec(type);
    if (!dcall.mp) {
        qzxprintf("Sorry, handler for this modem type not yet filled in.\n");
        dialsta = 1;
        return 0;
    }
    const MDMINF *mp = dcall.mp;
    if (!dialopen("open"))
        return 0;
    if (ttpkt(speed, 6, parity) < 0) {
        ttclos(0);
        if (!dialopen("reopen"))
            return 0;
        // The line is reopened once and conditioned again. /dev/null may fail this step and still
        // go on.
        if (ttpkt(speed, 6, parity) < 0 && std::strcmp(ttname, "/dev/null")) {
            qzxprintf("Sorry, Can't condition communication line\nTry 'set line %s' again\n", ttname);
            dialsta = 3;
            return 0;
        }
    }
    dcall.mdmcapas = dialcapas ? dialcapas : mp->capas;
    dcall.xx_ok = mp->ok_fn;
    if (!dcall.xx_ok && (dcall.mdmcapas & (CKD_AT | CKD_V25)))
        dcall.xx_ok = getok;
    int ec = dialescchar(mp);
    // AT modems expect the escape character three times, others once: character 43 gives "+++".
    // The remaining places are zero, so escbuf is always terminated.
    int ne = (dcall.mdmcapas & CKD_AT) ? 3 : 1;
    for (int i = 0; i < 5; i++)
        dcall.escbuf[i] = ec && i < ne ? (char)ec : '\0';
    dcall.escbuf[5] = '\0';
    if ((dcall.mdmcapas & CKD_AT) || type == 18) {
        // A trailing semicolon makes an AT modem return to command mode after dialing. The flag
        // and the semicolon are kept in step here: either one brings in the other.
        if (!telnbr.empty() && telnbr.back() == ';')
            dcall.partial = 1;
        else if (dcall.partial && telnbr.size() < 255)
            telnbr += ';';
    }
    msleep(500);
    if (function == 1) {
        dcall.waitct = dialatmo < 0 ? 0 : dialatmo;
    } else if (dialtmo > 0) {
        dcall.waitct = dialtmo;
    } else {
        // One second per character plus the pause time for each pause character: "9,5551234" with
        // a 2-second comma adds 9 + 2 = 11 to the modem's base time.
        dcall.waitct = mp->dial_time + (int)telnbr.size();
        for (char c : telnbr)
            if (c && std::strchr(mp->pause_chars ? mp->pause_chars : "", c))
                dcall.waitct += mp->pause_time;
    }
    if (dcall.waitct > 0) {
        // Time-out and differential are the user's numbers: their sums must not wrap
        // (a wrapped alarm would be none at all).
        int64_t least = (int64_t)mdmwaitd + 60;
        if (dialtmo <= 0 && function != 1 && dcall.waitct < least)
            dcall.waitct = (int)std::min<int64_t>(least, INT_MAX);
        // The modem gets the shorter limit and the alarm the longer, so an AT modem can report its
        // own reason first. With mdmwaitd 10 and a computed 20 seconds, the minimum raises it to
        // 70; the modem is given 70 and the alarm 80.
        dcall.mdmwait = dcall.waitct;
        if (dcall.mdmcapas & CKD_AT)
            dcall.waitct = (int)std::clamp<int64_t>((int64_t)dcall.waitct + mdmwaitd, INT_MIN, INT_MAX);
    } else {
        dcall.waitct = 0;
        // No alarm in this case, but the modem's register still needs a value.
        dcall.mdmwait = 254;
    }
    if (!dialquiet()) {
        if (function == 1)
            qzxprintf(" Waiting for phone call...\n");
        else
            qzxprintf(" %srying: %s...\n", retry > 0 ? "Ret" : "T", telnbr.c_str());
        // Line and modem details are printed only for the first try of the first number, not for
        // retries or a continued partial dial.
        if (index == 0 && retry == 0 && !pending_partial) {
            if (network)
                qzxprintf(" Via modem server: %s, modem: %s\n", ttname, gmdmtyp());
            else {
                qzxprintf(" Device: %s, modem: %s", ttname, gmdmtyp());
                if (speed > -1)
                    qzxprintf(", speed: %ld\n", speed);
                else
                    qzxprintf(", speed: (unknown)\n");
            }
            long mx = dialmax > 0 ? dialmax : mp->max_speed;
            if (hints && !network && mx > 0 && speed > mx) {
                qzxprintf("*************************\n");
                qzxprintf("Interface speed %ld might be too high for this modem type.\n", speed);
                qzxprintf("If dialing fails, SET SPEED to %ld or less and try again.\n", mx);
                qzxprintf("(Use SET HINTS OFF to suppress future hints.)\n");
                qzxprintf("*************************\n");
            }
            qzxprintf(" %s timeout: ", function == 1 ? "Answer" : "Dial");
            if (dcall.waitct > 0)
                qzxprintf("%d seconds\n", dcall.mdmwait);
            else
                qzxprintf(" (none)\n");
            qzxprintf(" To cancel: type your interrupt character (normally Ctrl-C).\n");
        }
    }
    dialrc = 0;
    // The interrupt handler jumps through djb, so it may be installed only around the body. The
    // alarm is cancelled and the old handler restored before any return.
    qzhandler savint = qzsignal(SIGINT, dialintr);
    int r = cc_alrm_execute(&djb, 0, dialtime, dodial_body, faildial);
    alarm(0);
    qzsignal(SIGINT, savint);
    if (r < 0 || dialrc < 0)
        return 0;
    if (!dialquiet()) {
        const char *c = dcall.mdmstat == 3 ? "Partial c" : "C";
        if (dialdpy)
            qzxprintf(" %sall complete: %s.\n", c, qz_time());
        else if (modemmsg[0])
            qzxprintf(" %sall complete: \"%s\".\n", c, modemmsg);
        else
            qzxprintf(" %sall complete.\n", c);
    }
    logdial();
    // The 11 left here after a partial dial is what makes the next qzdial continue the number.
    dialsta = dcall.mdmstat == 3 ? 11 : 0;
    reliable = 0;
    return 1;
}
