// Modem result codes: one reading step of what the modem answers while a call is made,
// turned into a decision (keep waiting, connected, partial, failed) and a dial status.
#include "conn/dial.h"
#include "conn/connections.h"
#include "interp/loop.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "net/telnet.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/timers.h"
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

static bool in(int t, std::initializer_list<int> l)
{
    for (int x : l)
        if (x == t)
            return true;
    return false;
}
static bool rockwell(int t) { return in(t, {27, 42, 43, 44, 46, 48, 57, 68, 71, 72}); }
static bool motorola(int t) { return t == 28 || t == 52; }

static void fail(int status)
{
    dialsta = status;
    dcall.mdmstat = 2;
}
static void failmsg(const char *m, int status)
{
    if (dialdpy)
        qzxprintf("\r\n%s\r\n", m);
    fail(status);
}
static void ok(long s)   // success, after a speed change when s is above 0
{
    if (s > 0)
        spdchg(s);
    dcall.mdmstat = 1;
}

// The speed a numeric code names for this modem: above 0 a speed, 0 unchanged, -1 ignored.
static long numspeed(int n, int t)
{
    bool r = rockwell(t), m = motorola(t), i31 = t == 31 || t == 60;
    switch (n) {
    case 14: return 12000;
    case 15: return 14400;
    case 16: return 19200;
    case 17: return t == 26 ? 0 : 38400;
    case 18: return 57600;
    case 19: return t == 26 ? 300 : (t == 31 || t == 37) ? 38400 : 115200;
    case 20: return (t == 19 || t == 61) ? 7200 : t == 26 ? 2400 : (t == 31 || t == 37) ? 57600 : 300;
    case 21: return t == 26 ? 4800 : 0;
    case 22: case 23: return 8880;
    case 25: return (t == 19 || t == 61) ? 14400 : t == 70 ? 12000 : m ? 9600 : (t == 31 || t == 60) ? 2400 : 0;
    case 26: return t == 26 ? 19200 : i31 ? 4800 : 0;
    case 27: return t == 26 ? 38400 : i31 ? 7200 : t == 55 ? 8880 : 0;
    case 28: return t == 26 ? 7200 : i31 ? 9600 : (t == 55 || t == 70) ? 38400 : 0;
    case 29: return m ? 4800 : t == 26 ? 19200 : 0;
    case 30: return i31 ? 14400 : (t == 32 || t == 47) ? 4800 : m ? 57600 : -1;
    case 31: return (t == 32 || t == 47) ? 4800 : m ? 57600 : -1;
    case 34: return i31 ? 1200 : t == 47 ? 7200 : -1;
    case 35: return r ? 300 : m ? 14400 : i31 ? 2400 : t == 47 ? 7200 : (t == 35 || t == 50) ? 0 : -1;
    case 36: return t == 32 ? 19200 : m ? 1200 : i31 ? 4800 : -1;
    case 37: return t == 32 ? 19200 : m ? 2400 : i31 ? 7200 : -1;
    case 38: return m ? 4800 : i31 ? 9600 : t == 32 ? 38400 : t == 47 ? 14400 : -1;
    case 39: return t == 32 ? 38400 : m ? 9600 : t == 47 ? 14400 : -1;
    case 40: return (m || i31) ? 14400 : -1;
    case 41: return m ? 19200 : -1;
    case 42: return t == 60 ? 300 : m ? 38400 : t == 32 ? 57600 : t == 61 ? 0 : -1;
    case 43: return t == 32 ? 57600 : t == 61 ? 0 : -1;
    case 44: return r ? 8800 : m ? 7200 : i31 ? 1200 : -1;
    case 45: return m ? 57600 : i31 ? 2400 : 14400;
    case 46: return r ? 1200 : i31 ? 4800 : 8880;
    case 48: return r ? 4800 : i31 ? 9600 : 7200;
    case 49: return r ? 7200 : 0;
    case 50: return r ? 9600 : i31 ? 14400 : 0;
    case 54: return r ? 19200 : i31 ? 1200 : -1;
    case 55: case 56: case 57: case 58: {
        static const long s[] = {2400, 4800, 7200, 9600};
        return i31 ? s[n - 55] : -1;
    }
    case 59: return t == 31 ? 0 : -1;
    case 60: return i31 ? 14400 : -1;
    case 64: return t == 31 ? 1200 : 28800;
    case 65: case 66: case 67: case 68: {
        static const long s[] = {2400, 4800, 7200, 9600};
        return i31 ? s[n - 65] : -1;
    }
    case 69: return i31 ? 0 : -1;
    case 70: return i31 ? 14400 : -1;
    case 73: return t == 32 ? 115200 : t == 20 ? 0 : -1;
    case 85: return (t == 19 || t == 61) ? 19200 : 0;
    case 91: case 99: case 103: case 151: case 155: return t == 61 ? 0 : -1;
    case 107: return (t == 19 || t == 61) ? 28800 : -1;
    }
    if ((n >= 61 && n <= 63) || n == 71 || n == 72 || (n >= 74 && n <= 84) || (n >= 86 && n <= 90) ||
        (n >= 92 && n <= 98) || (n >= 100 && n <= 102) || (n >= 104 && n <= 106) ||
        (n >= 108 && n <= 150) || (n >= 152 && n <= 154) || n > 155)
        return 0;
    return -1;
}

static void numeric(int n, int t)
{
    switch (n) {
    case 0: dcall.mdmstat = 3; return;
    case 1: ok(0); return;
    case 2: failmsg("Local phone is ringing!", 25); return;
    case 3: failmsg("No Carrier.", 23); return;
    case 4: failmsg("Modem Command Error.", 20); return;
    case 5: ok(1200); return;
    case 6: failmsg(t == 47 && diallcc && !std::strcmp(diallcc, "49") ? "Dial Locked." : "No Dialtone.", 24); return;
    case 7: failmsg("Busy.", 22); return;
    case 8: failmsg(t == 47 && diallcc && !std::strcmp(diallcc, "41") ? "Dial Locked." : "No Answer.", 26); return;
    case 9:
        if (t == 50 || t == 69)
            spdchg(600);
        else
            ok(2400);
        return;
    case 10: ok(2400); return;
    case 11:
        if (t == 19) {
            if (dialdpy)
                qzxprintf("\r\n Ringing...\r\n");
        } else {
            ok(4800);
        }
        return;
    case 12:
        if (t == 19)
            failmsg("Answered by voice.", 28);
        else
            ok(t == 60 ? 7200 : 9600);
        return;
    case 13:
        if (t == 58 || t == 59) {
            if (dialdpy)
                qzxprintf("\r\n Wait...\r\n");
        } else {
            ok((t == 19 || t == 61) ? 9600 : 7200);
        }
        return;
    case 24: fail(31); return;
    case 32: fail(30); return;
    case 33: fail(32); return;
    case 40:
        if (t == 32) {
            fail(23);
            return;
        }
        break;
    case 47:
        if (rockwell(t))
            ok(2400);
        else if (t == 31 || t == 60)
            ok(7200);
        else if (dialdpy)
            qzxprintf("CONNECT 1200/75 - Not supported by C-Quenzo\r\n");
        return;
    case 51:
        if (t == 32)
            fail(24);
        return;
    case 52: case 53:
        if (t == 20 && dialdpy)
            qzxprintf(n == 52 ? "\r\n Ringing...\r\n" : "\r\n Dialing...\r\n");
        return;
    case 54:
        if (t == 20) {
            failmsg("No Prompttone.", 24);
            return;
        }
        break;
    }
    long s = numspeed(n, t);
    if (s >= 0)
        ok(s);
}

// A numeric result: the code and its suffix.
static void readnumeric(int t)
{
    if (dcall.mdmecho)
        waitfor("\r");   // the echoed command
    int c;
    do {
        c = ddinc(0);
        if (c < 0)
            return;
        c &= 0x7f;
    } while (!std::isdigit(c));
    char b[9];
    int n = 0;
    b[n++] = (char)c;
    while (n < 8) {
        c = ddinc(0);
        if (c < 0)
            return;
        c &= 0x7f;
        if (c == '\r')
            break;
        b[n++] = (char)c;
    }
    b[n] = '\0';
    int nd = 0;
    while (nd < n && std::isdigit((unsigned char)b[nd]))
        nd++;
    if (nd > 3)
        return;
    const char *sfx = b + nd;
    char num[4];
    qzstrncpy(num, b, (size_t)nd + 1);
    numeric((int)std::strtol(num, nullptr, 10), t);
    if (dcall.mdmstat == 1 && *sfx) {
        if (dialdpy) {
            if (sfx[0] == 'R')
                qzxprintf("\r\n RELIABLE\r\n");
            else if (sfx[0] == 'L')
                qzxprintf("\r\n LAPM\r\n");
            if (sfx[1] == 'C')
                qzxprintf("\r\n COMPRESSED\r\n");
        }
        qzstrncpy(dcall.lbuf, b, sizeof dcall.lbuf);
    }
}

// One result line into lbuf and modemmsg; 0, or negative after a read failure.
static int readline(int t)
{
    int n = 0;
    char *lb = dcall.lbuf;
    int prev = 0;
    for (;;) {
        int c = ddinc(0);
        if (c < 0)
            return c;
        c &= 0x7f;
        dialoc(c);
        if (t == 4 || t == 21) {
            bool endpair = (c == '\n' && prev == '\r') || (c == '\r' && prev == '\n');
            prev = c;
            if (endpair && (t != 4 || n >= 4)) {
                if (n > 0)
                    n--;
                break;
            }
        } else if (c == '\r' || c == '\n') {
            if (n == 0)
                continue;
            break;
        }
        if (n < 199)
            lb[n++] = (char)c;
    }
    lb[n] = '\0';
    qzstrncpy(modemmsg, lb, sizeof modemmsg);
    if (n > 79)
        lb[79] = '\0';
    size_t m = std::strlen(modemmsg);
    while (m && (unsigned char)modemmsg[m - 1] <= ' ')
        modemmsg[--m] = '\0';
    return 0;
}

struct wordact { const char *w; int status; };   // status: -1 success, -2 ignored

static bool words(const wordact *tab, int n)
{
    for (int i = 0; i < n; i++) {
        if (!didweget(dcall.lbuf, tab[i].w))
            continue;
        if (tab[i].status == -1)
            ok(0);
        else if (tab[i].status == -3)
            dcall.mdmstat = 2;
        else if (tab[i].status >= 0)
            fail(tab[i].status);
        return true;
    }
    return false;
}
#define WORDS(...) do { static const wordact w_[] = {__VA_ARGS__}; words(w_, (int)(sizeof w_ / sizeof w_[0])); } while (0)

static void callerid(const char *w, char **p)
{
    if (didweget(dcall.lbuf, w))
        makestr(p, dcall.lbuf);
}

static void verbal(int t)
{
    const char *l = dcall.lbuf;
    if (t == 20 && didweget(l, "CONNECT FAST/")) {
        if (dialdpy)
            qzxprintf("FAST/%s ", std::strstr(l, "CONNECT FAST/") + 13);
        ok(0);
        return;
    }
    if (didweget(l, "RRING") || didweget(l, "RINGING") || didweget(l, "DIALING"))
        return;
    if (didweget(l, "CONNECT")) {
        ok(0);
        return;
    }
    if (didweget(l, "OK")) {
        if (dcall.partial)
            dcall.mdmstat = 3;
        else
            fail(20);
        return;
    }
    static const wordact v[] = {
        {"NO CARRIER", 23}, {"NO DIALTONE", 24}, {"NO DIAL TONE", 24}, {"BUSY", 22},
        {"NO ANSWER", 26}, {"VOICE", 28}, {"VCON", 28}, {"NO PROMPT TONE", 24},
        {"REMOTE ACCESS FAILED", 23}, {"FAX", 32}, {"WAIT - CONNECTING", -2},
        {"WAIT-CONNECTING", -2}, {"DELAYED", 31}, {"BLACKLISTED", 30}, {"COMPRESSION", -2},
        {"PROTOCOL", -2}, {"DIAL LOCKED", 30}};
    if (words(v, (int)(sizeof v / sizeof v[0])))
        return;
    if (didweget(l, "RING")) {   // RING, RING1, RING2, RING3
        dialsta = 25;
        if (dcall.func_code != 1)
            dcall.mdmstat = 2;
        return;
    }
    if (didweget(l, "ERROR")) {
        fail(20);
        return;
    }
    if (didweget(l, "CARRIER"))
        return;
    if (didweget(l, "DATA")) {
        ok(0);
        return;
    }
    if (didweget(l, "DIGITAL LINE")) {
        fail(33);
        return;
    }
    callerid("DATE", &callid_date);
    callerid("TIME", &callid_time);
    callerid("NAME", &callid_name);
    callerid("NMBR", &callid_nmbr);
    callerid("MESG", &callid_mesg);
}

static void v25bis(int t)
{
    const char *l = dcall.lbuf;
    if (didweget(l, "VAL")) {
        if (t == 21) {
            readline(t);
            ok(0);
            if (dialdpy && carrier == 1) {
                if (!network || !istncomport())
                    msleep(1000);
                int m = dialcarrier();
                if (m >= 0 && !(m & 4))
                    qzxprintf("WARNING - no carrier\n");
            }
        }
        return;
    }
    if (didweget(l, "CNX")) {
        ok(0);
        return;
    }
    if (didweget(l, "INV")) {
        fail(20);
        return;
    }
    if (didweget(l, "CFI")) {
        static const struct { const char *r, *text; int st; } cfi[] = {
            {"AB", "AB: Timed out", 8}, {"CB", "CB: Local DCE Busy", 10}, {"ET", "ET: Busy", 22},
            {"NS", "NS: Number not stored", 20}, {"NT", "NT: No answer", 26},
            {"RT", "RT: Ring tone", 25}, {"PV", "PV: Parameter value error", 20},
            {"PS", "PS: Parameter syntax error", 20}, {"MS", "MS: Message syntax error", 20},
            {"CU", "CU: Command unknown", 20}, {"FC", "FC: Forbidden call", 29}};
        const char *after = std::strstr(l, "CFI") + 3;
        for (auto &c : cfi)
            if (std::strstr(after, c.r)) {
                qzstrncpy(dcall.lbuf, c.text, sizeof dcall.lbuf);
                fail(c.st);
                return;
            }
        dcall.mdmstat = 2;
        return;
    }
    if (didweget(l, "INC")) {
        qzstrncpy(dcall.lbuf, "INC: Incoming call", sizeof dcall.lbuf);
        fail(25);
        return;
    }
    if (didweget(l, "DLC")) {
        qzstrncpy(dcall.lbuf, "DLC: Delayed call", sizeof dcall.lbuf);
        fail(26);
        return;
    }
    if (t == 21)
        ok(0);
}

static void others(int t)
{
    switch (t) {
    case 1: WORDS({"ANSWERED", -1}, {"BUSY", 22}, {"CHECK OPTIONS", 20}, {"DISCONNECTED", 27}, {"DENIED", 29}); return;
    case 2: WORDS({"ANSWERED", -1}, {"BUSY", 22}, {"DISCONNECT", 27}, {"NO ANSWER", 26}, {"WRONG ADDRESS", 29}); return;
    case 3: WORDS({"Busy", 22}, {"Not connected", 23}, {"Not Connected", 23}, {"No dial tone", 24},
                  {"No Dial Tone", 24}, {"No answer", 26}, {"No Answer", 26}, {"Answered", -1}, {"Connected", -1}); return;
    case 5:
        if (didweget(dcall.lbuf, "\016A")) {
            ok(0);
            ttslow("\016U 1\r", 200);
        }
        return;
    case 7:
        if (!std::strcmp(dcall.lbuf, "A")) { ok(0); dialsta = 0; return; }
        if (!std::strcmp(dcall.lbuf, "N")) { fail(26); return; }
        if (!std::strcmp(dcall.lbuf, "E") || !std::strcmp(dcall.lbuf, "R")) { fail(20); return; }
        [[fallthrough]];
    case 8: WORDS({"Attached", -1}, {"Busy", 22}, {"Disconnected", 27}, {"Error", 20}, {"No answer", 26},
                  {"No dial tone", 24}, {"Speed:)", 20}); return;
    case 9: WORDS({"ON LINE", -1}, {"NO CONNECT", -3}); return;
    case 11: WORDS({"OK", -1}, {"BUSY", 22}, {"NO RING", 23}); return;
    case 12: WORDS({"ON LINE", -1}, {"FAILED CALL", -3}); return;
    case 14: WORDS({"ONLINE!", -1}, {"Online!", -1}, {"BUSY", 22}, {"Busy", 22}, {"DEAD PHONE", 27}); return;
    case 15: WORDS({"INITIATING", -1}, {"BUSY", 22}, {"CALL FAILED", 23}); return;
    case 17: WORDS({"CALLING", -2}, {"COMPLETE", -1}, {"FAILED", 23}, {"ABANDONDED", 23}, {"NOT AVAILABLE", 29},
                   {"LACKS PERMISSION", 29}, {"NOT A DATALINE", 29}, {"INVALID DATA LINE NUMBER", 29},
                   {"INVALID GROUP NAME", 29}, {"BUSY", 22}, {"DOES NOT ANSWER", 26}); return;
    case 18: WORDS({"NO CONNECT", 23}, {"BUSY", 22}, {"NO DIALTONE", 24}, {"COMMAND ERROR", 20},
                   {"IN USE", 29}, {"CONNECT", -1}); return;
    }
    qzxprintf("PROGRAM ERROR - No response handler for modem type %d\n", t);
    fail(20);
}

// The unknown modem: connected when the carrier comes within the wait.
static void unknownmodem()
{
    dcall.mdmstat = 2;
    for (int i = 0; i <= dcall.waitct + 1; i++) {
        int n = ttchk();
        if (n < 0 && network && !istncomport()) {
            dialsta = 7;
            return;
        }
        while (n-- > 0) {
            int c = ttinc(1);
            if (c < 0)
                break;
            dialoc(c & 0x7f);
        }
        int m = ttgmdm();
        if (m < 0)
            return;
        if (m & 4) {
            dcall.mdmstat = 1;
            return;
        }
        msleep(1000);
    }
}

int mdmresult()
{
    int t = dcall.mymdmtyp;
    bool at = (dcall.mdmcapas & CKD_AT) != 0;
    if (at && dcall.nonverbal) {
        readnumeric(t);
        return dcall.mdmstat;
    }
    if (t == 13) {
        unknownmodem();
        return dcall.mdmstat;
    }
    if (t == 6) {
        int c = ddinc(0);
        if (c < 0)
            return dcall.mdmstat = 2;
        c &= 0x7f;
        if (c == 'A')
            ok(0);
        else if (c == 'B')
            dcall.mdmstat = 2;
        return dcall.mdmstat;
    }
    if (readline(t) < 0) {
        dcall.mdmstat = 2;
        return 2;
    }
    if (at) {
        const char *cp = std::strchr(dcall.lbuf, 'C');
        if (mdmspd && !network && cp && !std::strncmp(cp, "CONNECT ", 8)) {
            const char *d = cp + 8;
            while (*d == ' ')
                d++;
            long s = !*d ? 300 : std::isdigit((unsigned char)*d) ? std::strtol(d, nullptr, 10) : 0;
            if (s > 9 && s != speed) {
                // A speed past an int of tens is none: cut, it could name one.
                if (s / 10 > INT_MAX || ttsspd((int)(s / 10)) < 0) {
                    qzxprintf(" Can't change speed to %ld\r\n", s);
                } else {
                    speed = s;
                    dcall.mdmstat = 1;
                    if (!dialquiet())
                        qzxprintf(" Speed changed to %ld\r\n", s);
                }
            }
        }
        verbal(t);
    } else if (dcall.mdmcapas & CKD_V25) {
        v25bis(t);
    } else {
        others(t);
    }
    return dcall.mdmstat;
}
