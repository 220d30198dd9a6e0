// SET of the communication line (speed, parity, format, flow, duplex, handshake,
// escape) and of the protocol's basic packet parameters.
#include "settings/set.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/line.h"
#include <climits>
#include <cstdlib>
#include <cstring>

// Parses the arguments of line and packet settings, then stores them in globals that the
// connection and protocol code share. setline picks the branch by code; longer branches have a
// helper. A helper generally reads keywords or numbers first, waits for cmcfm to confirm the end
// of the command, and changes settings after that, so a mistyped command leaves them as they were.
// Negative parser statuses go straight back to the caller, a refused speed gives 0 with success
// cleared, and a completed setting gives 1 with success set. Over a TELNET com port, parity and
// stop bits are also passed to tnsettings.
int parity = 0;
int flow = 0;
int turn = 0;
// 17 is XON, the same value the "xon" keyword of hshtab gives.
int turnch = 17;
int hwparity = 0;
// -1 means no stop-bit count has been chosen; the commands here store 1 or 2.
int stopbits = -1;
int clsondisc = 0;
int qnxportlock = 0;

// Parity is kept as a lowercase letter, with 0 for none, so it can be tested as a flag. The
// capital 'H' is just a marker that sends doparity to hwpartbl, and is not stored.
static const kwentry partbl[] = {{"even", 'e', 0}, {"hardware", 'H', 0}, {"mark", 'm', 0},
                                 {"none", 0, 0},   {"odd", 'o', 0},      {"space", 's', 0},
                                 {"", 0, 0}};
static const kwentry hwpartbl[] = {{"even", 'e', 0}, {"odd", 'o', 0}, {"", 0, 0}};
static const kwentry flotab[] = {{"automatic", 10, KW_HIDDEN}, {"keep", 9, 0}, {"none", 0, 0},
                                 {"rts/cts", 2, 0}, {"xon/xoff", 1, 0}, {"", 0, 0}};
static const kwentry tnflotab[] = {{"dtr/cd", 3, 0}, {"dtr/cts", 8, 0}, {"keep", 9, 0},
                                   {"none", 0, 0},   {"rts/cts", 2, 0}, {"xon/xoff", 1, 0},
                                   {"", 0, 0}};
static const kwentry cxtypesw[] = {{"/direct-serial", 1, 0}, {"/modem", 2, 0}, {"/remote", 0, 0},
                                   {"/tcpip", 3, 0}, {"", 0, 0}};
// The values are the ASCII codes themselves. 998 and 999 lie outside the character range, so they
// can stand for "ask for a number" and "no handshake" without clashing with a real code.
static const kwentry hshtab[] = {{"bell", 7, 0},   {"code", 998, 0}, {"cr", 13, 0},
                                 {"esc", 27, 0},   {"lf", 10, 0},    {"none", 999, 0},
                                 {"xoff", 19, 0},  {"xon", 17, 0},   {"", 0, 0}};
static const kwentry dpxtab[] = {{"full", 0, 0}, {"half", 1, 0}, {"", 0, 0}};
static const kwentry stoptbl[] = {{"1", 1, 0}, {"2", 2, 0}, {"", 0, 0}};
// Keywords stand in alphabetical order, but the values index sernam, which has 8N1 ahead of 8E1.
// Hence 8E1 carries 9 and 8N1 carries 8. Reordering sernam means changing these numbers too.
static const kwentry sertbl[] = {
    {"7E1", 0, 0}, {"7E2", 1, 0}, {"7M1", 2, 0},  {"7M2", 3, 0},  {"7O1", 4, 0},
    {"7O2", 5, 0}, {"7S1", 6, 0}, {"7S2", 7, 0},  {"8E1", 9, 0},  {"8E2", 10, 0},
    {"8N1", 8, 0}, {"8N2", 11, 0}, {"8O1", 12, 0}, {"8O2", 13, 0}, {"", 0, 0}};
const char *const sernam[] = {"7E1", "7E2", "7M1", "7M2", "7O1", "7O2", "7S1",
                              "7S2", "8N1", "8E1", "8E2", "8N2", "8O1", "8O2"};
static const kwentry chktab[] = {{"1", 1, 0}, {"2", 2, 0}, {"3", 3, 0}, {"4", 4, KW_HIDDEN},
                                 {"", 0, 0}};
const kwentry ooatab[] = {{"automatic", 2, 0}, {"off", 0, 0}, {"on", 1, 0}, {"", 0, 0}};
static const kwentry ctltab[] = {{"prefixed", 1, 0}, {"unprefixed", 0, 0}, {"", 0, 0}};
static const kwentry rpttab[] = {{"counts", 0, 0}, {"prefix", 2, 0}, {"", 0, 0}};
// These values go to setprefix unchanged; docontrol uses the two ends, 0 and 3, for its ALL
// keyword.
static const kwentry pfxtab[] = {{"all", 0, 0}, {"cautious", 1, 0}, {"minimal", 2, 0},
                                 {"none", 3, 0}, {"", 0, 0}};
// Values are the speed divided by ten: 9600 is 960. dospeed multiplies by ten again before
// comparing with the speed read back.
const kwentry tnspdtab[] = {
    {"115200", 11520, 0}, {"1200", 120, 0},   {"14400", 1440, 0}, {"19200", 1920, 0},
    {"230400", 23040, 0}, {"2400", 240, 0},   {"28800", 2880, 0}, {"300", 30, 0},
    {"38400", 3840, 0},   {"460800", 46080, 0}, {"4800", 480, 0}, {"57600", 5760, 0},
    {"600", 60, 0},       {"9600", 960, 0},   {"", 0, 0}};
// Must equal the number of entries in tnspdtab without the empty terminator, as it is the count
// given to cmkey.
const int ntnspd = 14;

// The stored outcome of a branch whose value parser did the work.


static int dospeed()
{
    char help[TTNAMLEN + 64];
    if (!local || network)
        qzstrncpy(help, "Serial-port speed (bits per second)", sizeof help);
    else
        snprintf(help, sizeof help, "Transmission rate for %s (bits per second)", ttname);
    // A network connection normally has no speed to set; the exception is a TELNET com port, which
    // takes its speeds from tnspdtab instead of the local port's spdtab.
    int com = network && istncomport();
    int x = com ? cmkey(tnspdtab, ntnspd, help, "", xxstring) : cmkey(spdtab, nspd, help, "", xxstring);
    if (x == CM_MISSING) {
        qzxprintf("?value required\n");
        return CM_MISSING;
    }
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    if (inserver)
        return setdisabled();
    if (!local) {
        qzxprintf("?SET SPEED has no effect without prior SET LINE\n");
        success = 0;
        return 0;
    }
    if (network && !com) {
        qzxprintf("\n?Speed cannot be set for network connections\n");
        success = 0;
        return 0;
    }
    // Turns the table value back into bits per second, for example 960 into 9600. Two speeds do
    // not survive division by ten: 130 would give 1300 and 70 would give 700, so they are mapped
    // to 134 (meaning 134.5) and 75.
    long zz = (long)x * 10;
    if (x == 130)
        zz = 134;
    else if (x == 70)
        zz = 75;
    if (ttsspd(x) < 0) {
        qzxprintf("?Unsupported line speed - %ld\n", zz);
        success = 0;
        return 0;
    }
    // Acceptance by ttsspd is not enough. The speed is read back and compared with the request,
    // and the global speed keeps what the line reports even when the two differ.
    speed = ttgspd();
    if (speed != zz) {
        qzxprintf("?SET SPEED fails, speed is %ld\n", speed);
        success = 0;
        return 0;
    }
    if (pflag && xcmdsrc == 0) {
        // 8880 is the code for the split speed 75/1200, and 134 has lost its half, so both need
        // their own text.
        if (speed == 8880)
            qzxprintf("%s, 75/1200 bps\n", ttname);
        else if (speed == 134)
            qzxprintf("%s, 134.5 bps\n", ttname);
        else
            qzxprintf("%s, %ld bps\n", ttname, speed);
    }
    success = 1;
    return 1;
}

// Keeps software and hardware parity exclusive: choosing one clears the other. Both keywords are
// read before anything is stored, so an aborted SET PARITY HARDWARE leaves the old parity in
// force.
static int doparity()
{
    int x = cmkey(partbl, 6, "", "none", xxstring);
    if (x < 0)
        return x;
    int hw = 0;
    if (x == 'H') {
        hw = cmkey(hwpartbl, 2, "", "even", xxstring);
        if (hw < 0)
            return hw;
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    if (x == 'H') {
        // Hardware parity leaves the data bytes at eight bits, so software parity and ebqflg go
        // off. In the other branch ebqflg follows the choice: on for any parity but none.
        parity = 0;
        ebqflg = 0;
        hwparity = hw;
    } else {
        hwparity = 0;
        parity = x;
        ebqflg = x != 0;
    }
    if (network && istncomport())
        tnsettings(parity, 0);
    success = 1;
    return 1;
}

// Derives character size, parity and stop bits from the three characters of the chosen name, so
// sernam must keep the form size, letter, digit.
static int doserial()
{
    int x = cmkey(sertbl, 14, "Serial device character size, parity, and stop bits", "8N1",
                  xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    const char *s = sernam[x];
    // Setting bit 0x20 lowercases the letter ('E' becomes 'e') to match the codes of partbl. 'n'
    // then becomes 0, the code for no parity.
    int letter = s[1] | 0x20;
    if (letter == 'n')
        letter = 0;
    stopbits = s[2] - '0';
    // With eight data bits the parity must be made by the hardware; with seven, it takes the
    // eighth bit of the byte. So 8E1 gives parity 0, hwparity 'e' and mask 8, while 7E1 gives
    // parity 'e', hwparity 0 and mask 7.
    if (s[0] == '8') {
        parity = 0;
        hwparity = letter;
        setcmask(8);
    } else {
        parity = letter;
        hwparity = 0;
        setcmask(7);
    }
    if (network && istncomport())
        tnsettings(parity, stopbits);
    success = 1;
    return 1;
}

// Accepts two forms: a flow type alone, which changes the current setting, or a connection-type
// switch followed by a flow type, which changes just that type's entry in cxflow.
static int doflow()
{
    int com = network && istncomport();
    fielddesc kw{}, sw{};
    // Links sw to kw, so one cmfdb call tries both the switch and the keyword table. The field
    // that matched is told apart afterwards by cmresult.fdbaddr.
    cmfdbi(&sw, FC_KEY, "", "", "", 4, KWO_SWITCH, xxstring, cxtypesw, &kw);
    if (com)
        cmfdbi(&kw, FC_KEY,
               "Flow control type, one of the following:\n   dtr/cd    dtr/cts   keep    none    "
               "rts/cts   xon/xoff\n or connection type",
               "", "", 6, 0, xxstring, tnflotab, nullptr);
    else
        cmfdbi(&kw, FC_KEY,
               "Flow control type, one of the following:\n   keep   none    rts/cts   xon/xoff\n "
               "or connection type",
               "", "", 5, 0, xxstring, flotab, nullptr);
    int x = cmfdb(&sw);
    if (x < 0)
        return x;
    if (cmresult.fdbaddr == &kw) {
        int y = cmcfm();
        if (y < 0)
            return y;
        flow = cmresult.nresult;
        debug(F101, "set flow", "", flow);
        // Xon/Xoff gives 17 and 19 a meaning on the line, so they are marked for prefixing, along
        // with the same codes with the high bit set (17 + 128 = 145, 19 + 128 = 147). Other flow
        // types leave these marks alone.
        if (flow == 1) {
            ctlp[17] = ctlp[19] = 1;
            ctlp[145] = ctlp[147] = 1;
        }
        // Any explicit type other than automatic (10) switches autoflow off.
        autoflow = flow == 10;
        debug(F101, "set flow autoflow", "", autoflow);
        success = 1;
        return 1;
    }
    int type = cmresult.nresult;
    debug(F101, "set flow /blah 1", "", type);
    // The switch form reads flotab even on a com port, so dtr/cd and dtr/cts are not offered here.
    int f = cmkey(flotab, 5, "Flow control type", "none", xxstring);
    if (f < 0)
        return f;
    debug(F101, "set flow /blah 2", "", f);
    int y = cmcfm();
    if (y < 0)
        return y;
    // Automatic picks a flow type by connection, so it would be circular as the entry for one
    // connection type.
    if (f == 10) {
        qzxprintf("?Sorry, \"automatic\" can not be assigned to a connection type.\n");
        return CM_FAILED;
    }
    if (type >= 0 && type < CXT_MAX)
        cxflow[type] = f;
    success = 1;
    return 1;
}

static int dohandshake()
{
    int x = cmkey(hshtab, 8, "", "none", xxstring);
    if (x < 0)
        return x;
    if (x == 998) {
        int y = cmnum("ASCII value", "", 10, &x, xxstring);
        if (y < 0)
            return y;
        // CODE takes 1 to 31 and 127. Zero is refused, and so are printable characters, which
        // would turn up in ordinary data.
        if ((x < 1 || x > 31) && x != 127) {
            qzxprintf("?Character must be in ASCII control range\n");
            return CM_FAILED;
        }
    }
    int y = cmcfm();
    if (y < 0)
        return y;
    // After NONE this holds 999, which is no character, so code using turnch must test turn first.
    turnch = x;
    // Every character the table or CODE allows (DEL too) turns the line around;
    // only NONE (999) leaves turnaround off.
    turn = x <= 127;
    success = 1;
    return 1;
}

// Sets the window size for the current protocol, with limits chosen by protocol number. For
// protocol 0 it also updates the sliding-window capability and fits the receive packet length to
// the buffer.
static int dowindow(int rmsflg)
{
    int x = 0, y, max;
    const char *help, *dflt;
    if (protocol == 0) {
        help = "Window size for Quenzo protocol, 1 to 32";
        dflt = "1";
        max = 32;
    } else if (protocol == 5) {
        help = "Window size for ZMODEM protocol, 0 to 65535";
        dflt = "0";
        max = 65535;
    } else {
        help = "Window size for current protocol";
        dflt = "";
        max = 65472;
    }
    y = cmnum(help, dflt, 10, &x, xxstring);
    // Raises a too-small number to the protocol's minimum instead of refusing it: 0 becomes 1 for
    // protocol 0. This happens only when a number was parsed, as x means nothing after an error.
    if (y >= 0) {
        if (protocol == 0 && x < 1)
            x = 1;
        else if (protocol == 5 && x < 0)
            x = 0;
    }
    if ((y = setnum(&x, x, y, max)) < 0)
        return y;
    if (protocol != 0 && protocol != 5)
        qzxprintf("?SET WINDOW does not apply to %s protocol\n", ptab[protocol].proto_name);
    // The local values are stored before rmsflg is tested, so the remote form for protocol 0
    // changes this side as well, then returns without the capability and packet-length steps
    // below.
    wslotr = x;
    ptab[protocol].win_slots = x;
    if (rmsflg && protocol == 0)
        return remset(406, qzitoa(x));
    if (protocol == 0) {
        // One slot means plain stop-and-wait, so sliding windows are announced only from two slots
        // up.
        swcapr = wslotr > 1;
        if (wslotr > 1) {
            // All slots share the receive buffer of bigrbsiz bytes, so more slots may leave less
            // room for each packet.
            int z = adjpkl(urpsiz, wslotr, bigrbsiz);
            if (z != urpsiz) {
                urpsiz = z;
                if (msgflg)
                    qzxprintf(" Adjusting receive packet-length to %d for %d window slots\n", z,
                              wslotr);
            }
        }
    }
    success = 1;
    return 1;
}

// Reads one buffer size into *n and returns 1, or a negative status after reporting the problem.
// first marks the argument that has no default, where a missing value gets its own message.
static int bufsize(int *n, const char *help, const char *dflt, int first)
{
    int y = cmnum(help, dflt, 10, n, xxstring);
    if (y == CM_MISSING && first) {
        qzxprintf("?Buffer size required\n");
        return CM_MISSING;
    }
    if (y < 0)
        return y;
    // A negative result has two causes: a typed minus sign, or a number too large for an int that
    // wrapped round. The first character of atmbuf tells which message fits.
    if (*n < 0) {
        if (*atmbuf == '-')
            qzxprintf("?Negative numbers can't be used here\n");
        else
            qzxprintf("?Integer overflow, use a smaller number please\n");
        return CM_FAILED;
    }
    if (*n < 80) {
        qzxprintf("?Too small\n");
        return CM_FAILED;
    }
    return 1;
}

static int dobuffers()
{
    int s = 0, r = 0;
    int y = bufsize(&s, "Send buffer size", "", 1);
    if (y < 0)
        return y;
    // The receive size defaults to the send size, so a single number sets both.
    y = bufsize(&r, "Receive buffer size", qzitoa(s), 0);
    if (y < 0)
        return y;
    if ((y = cmcfm()) < 0)
        return y;
    // The sum is made in 64 bits because the int sum could itself overflow: two sizes of
    // 2000000000 give 4000000040, above the limit of 2147483647.
    if (static_cast<int64_t>(s) + r + 40 > INT_MAX) {   // the pools' sizes together
        qzxprintf("?Integer overflow, use a smaller number please\n");
        return CM_FAILED;
    }
    if ((y = inibufs(s, r)) < 0)
        return y;
    // Packet lengths were fitted to the old buffers, so they are worked out again once inibufs
    // succeeds. The send lengths change together, and only if a packet of 90 does not come back
    // from adjpkl unchanged.
    urpsiz = adjpkl(urpsiz, wslotr, bigrbsiz);
    int z = adjpkl(90, wslotr, bigsbsiz);
    if (z != 90)
        spsiz = spmax = spsizr = z;
    success = 1;
    return 1;
}

// Reads a list of control codes and sets or clears their prefix flags. The list ends in one of two
// ways: an empty field commits the collected codes, or ALL hands over to setprefix.
static int docontrol()
{
    int pfx = cmkey(ctltab, 2, "control-character prefixing option", "", xxstring);
    if (pfx < 0)
        return pfx;
    short work[256];
    // Edits go to a copy, and ctlp is replaced only after the list is confirmed. A bad number late
    // in the list thus undoes the earlier ones too.
    memcpy(work, ctlp, sizeof work);
    const char *help =
        pfx ? "\n Numeric ASCII value of control character that MUST BE prefixed,\n or the word "
              "\"all\", or carriage return to complete the list"
            : "\n Numeric ASCII value of control character that needs NO prefix,\n or the word "
              "\"all\", or carriage return to complete the list";
    for (;;) {
        int x = 0;
        // x_ifnum is raised for this one cmnum call and put back at once, before any of the
        // returns below can leave it set.
        int save = x_ifnum;
        x_ifnum = 1;
        int y = cmnum(help, "", 10, &x, xxstring);
        x_ifnum = save;
        if (y == CM_MISSING) {
            if ((y = cmcfm()) < 0)
                return y;
            memcpy(ctlp, work, sizeof work);
            if (pfx)
                clearrq = 0;
            success = 1;
            return 1;
        }
        if (y == CM_INVALID) {
            size_t n = strlen(atmbuf);
            // Any abbreviation of "all" will do: "a", "al" or "all". The empty string is excluded
            // first, since comparing zero characters would match. Codes collected in work are
            // dropped on this path.
            if (n == 0 || n > 3 || qzstrcmp(atmbuf, "all", (int)n, 0) != 0) {
                qzxprintf("?Please specify a number or the word ALL\n");
                return CM_FAILED;
            }
            if ((y = cmcfm()) < 0)
                return y;
            setprefix(pfx ? 0 : 3);
            success = 1;
            return 1;
        }
        if (y < 0)
            return y;
        // Admits the 7-bit controls, DEL, their 8-bit counterparts and 255. This also keeps x
        // inside the 256 entries of work.
        if (!((x >= 0 && x <= 31) || (x >= 127 && x <= 159) || x == 255)) {
            qzxprintf("?Values allowed are: %d-31, 127-159, 255\n", 0);
            return CM_FAILED;
        }
        if (!pfx) {
            // Dropping the high bit lets one test cover both forms: 145 & 0x7f is 17. Sending
            // these codes bare under Xon/Xoff would stop or restart the line.
            int low = x & 0x7f;
            if ((low == 17 || low == 19) && flow == 1) {
                if (msgflg)
                    qzxprintf("Sorry, not while Xon/Xoff is in effect.\n");
                return CM_FAILED;
            }
            // TELNET treats carriage return (13) and IAC (255) specially in the data stream, so
            // they must stay prefixed there.
            if ((x == 13 || x == 255) && network && ttnet == 1 &&
                (ttnproto == 1 || ttnproto == 7)) {
                if (msgflg)
                    qzxprintf("Sorry, not on a TELNET connection.\n");
                return CM_FAILED;
            }
        }
        work[x] = (short)pfx;
    }
}

static int dorepeat()
{
    int x = cmkey(rpttab, 2, "repeat-count compression parameter", "", xxstring);
    if (x < 0)
        return x;
    if (x == 0)
        return setdone(seton(&rptena));
    int n = 0;
    int y = cmnum("ASCII value", "", 10, &n, xxstring);
    if (y < 0)
        return y;
    if ((y = cmcfm()) < 0)
        return y;
    // Accepts printable characters in 33 to 62 and 96 to 126. For example 126 (tilde) passes,
    // while 63 (question mark) and the letter 'A' (65) are refused and leave myrptq unchanged.
    if ((n > 32 && n < 63) || (n > 95 && n < 127)) {
        myrptq = n;
        success = 1;
        return 1;
    }
    qzxprintf("?Illegal value for prefix character\n");
    return CM_FAILED;
}

// Stores 0 for off, 1 for on or 2 for automatic in *prm, and leaves it alone if parsing fails.
// Callers rely on these numbers.
static int doooa(int *prm)
{
    int x = cmkey(ooatab, 3, "", "automatic", xxstring);
    if (x < 0)
        return x;
    int y = cmcfm();
    if (y < 0)
        return y;
    *prm = x;
    success = 1;
    return 1;
}

// With rmsflg set, the branches for block check, retries and window send the value through remset
// as a code and a string; the other branches ignore the flag.
int setline(int xx, int rmsflg)
{
    int x, y;
    switch (xx) {
    case XYSPEE:
        return dospeed();
    case XYPARI:
        return doparity();
    case XYSTOP:
        if ((x = cmkey(stoptbl, 2, "Stop bits for serial device", "", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        stopbits = x;
        // No parity was given, so -1 is passed in its place.
        if (network && istncomport())
            tnsettings(-1, stopbits);
        success = 1;
        return 1;
    case XYSERIAL:
        return doserial();
    case XYFLOW:
        return doflow();
    case XYDUPL:
        if ((x = cmkey(dpxtab, 2, "", "full", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        duplex = x;
        success = 1;
        return 1;
    case XYLCLE:
        // Shares duplex with XYDUPL, where half is 1: turning local echo on is the same as
        // choosing half duplex, and the later command wins.
        return setdone(seton(&duplex));
    case XYHAND:
        return dohandshake();
    case XYESC:
        return setdone(setcc("28", &escape));
    case XYCARR:
        return setdcd();
    case XYDISC:
        return setdone(seton(&clsondisc));
    case XYQ8FLG:
        return setdone(seton(&q8flag));
    case XYFACKB:
        return setdone(seton(&fackbug));
    case XYFACKP:
        return setdone(seton(&fackpath));
    case XYQNXPL:
        return setdone(seton(&qnxportlock));
    case XYBCC:
        if ((x = cmkey(chktab, 4, "", "3", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        // Type 4 travels as the letter B, not as a digit. The remote form returns before bctr is
        // touched.
        if (rmsflg)
            return remset(400, x == 4 ? "B" : qzitoa(x));
        bctr = x;
        success = 1;
        return 1;
    case XYRETR:
        // The number is parsed straight into maxtry, so the remote form changes the local limit as
        // well.
        if ((y = numfloor(&maxtry, "Maximum retries per packet", "10", 0, 999)) < 0)
            return y;
        if (rmsflg)
            return remset(403, qzitoa(maxtry));
        success = 1;
        return 1;
    case XYDELA:
        return setdone(numfloor(&qzdelay, "Number of seconds before starting to send", "5", 0, 999));
    case XYWIND:
        return dowindow(rmsflg);
    case XYBUF:
        return dobuffers();
    case XYQCTL:
        return docontrol();
    case XYPREFIX:
        if ((x = cmkey(pfxtab, 4, "control-character prefixing option", "", xxstring)) < 0)
            return x;
        if ((y = cmcfm()) < 0)
            return y;
        // An explicit prefixing choice cancels any earlier clear-channel request, as the PREFIXED
        // list in docontrol does.
        clearrq = 0;
        setprefix(x);
        success = 1;
        return 1;
    case XYREPT:
        return dorepeat();
    case XYCLEAR:
        return doooa(&clearrq);
    case XYRELY:
        if ((y = doooa(&reliable)) < 0)
            return y;
        // Records whether the user made a definite choice: 1 after on or off, 0 after automatic.
        // It is derived from the new value, so it must follow doooa.
        setreliable = reliable != 2;
        debug(F101, "SET RELIABLE reliable", "", reliable);
        return y;
    case XYSTREAM:
        return doooa(&streamrq);
    default:
        return CM_INVALID;
    }
}
