// SET SEND and SET RECEIVE: the packet parameters of each direction, the bytes to
// double or ignore on the line, and the per-direction transfer options.
#include "settings/set.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "xfercmd/xfer.h"
#include <cstring>

unsigned short dblt[256];
int ignflag = 0, dblflag = 0;
char *g_sfilter = nullptr, *g_rfilter = nullptr;
int s_cset = 0, r_cset = 0;

static const kwentry srtab[] = {
    {"backup", 116, 0},
    {"character-set-selection", 108, 0},
    {"control-prefix", 24, 0},
    {"double-character", 53, 0},
    {"end-of-packet", 5, 0},
    {"filter", 90, 0},
    {"i-packets", 993, 0},
    {"ignore-character", 88, 0},
    {"move-to", 117, 0},
    {"negotiation-string-max-length", 96, KW_HIDDEN},
    {"packet-length", 14, 0},
    {"pad-character", 19, 0},
    {"padding", 18, 0},
    {"pathnames", 71, 0},
    {"pause", 21, 0},
    {"permissions", 994, 0},
    {"quote", 24, KW_HIDDEN},
    {"rename-to", 118, 0},
    {"start-of-packet", 17, 0},
    {"timeout", 29, 0},
    {"", 0, 0}};
static const kwentry rsrtab[] = {{"packet-length", 14, 0}, {"timeout", 29, 0}, {"", 0, 0}};
static const kwentry pathtab[] = {{"absolute", 2, 0}, {"none", 0, KW_HIDDEN}, {"off", 0, 0},
                                  {"on", 2, KW_HIDDEN}, {"relative", 1, 0}, {"", 0, 0}};
static const kwentry rpathtab[] = {{"absolute", 2, 0}, {"auto", 4, 0}, {"none", 0, KW_HIDDEN},
                                   {"off", 0, 0}, {"on", 2, KW_HIDDEN}, {"relative", 1, 0},
                                   {"", 0, 0}};
static const kwentry timotab[] = {{"dynamic", 1, 0}, {"fixed", 0, 0}, {"", 0, 0}};

static int done(int y)
{
    success = y > 0;
    return y;
}

static int num(int *n, const char *help, const char *dflt)
{
    return cmnum(help, dflt, 10, n, xxstring);
}

// DOUBLE-CHARACTER (bit 2) and IGNORE-CHARACTER (bit 1): a list of codes or NONE.
static int dblign(int bit, const char *help)
{
    unsigned short work[256];
    memcpy(work, dblt, sizeof work);
    bool any = false;
    for (;;) {
        int x = 0;
        int save = x_ifnum;
        x_ifnum = 1;
        int y = num(&x, help, "");
        x_ifnum = save;
        if (y == CM_MISSING) {
            if ((y = cmcfm()) < 0)
                return y;
            memcpy(dblt, work, sizeof work);
            if (any)
                (bit == 2 ? dblflag : ignflag) = 1;
            return done(1);
        }
        if (y == CM_INVALID) {
            size_t n = strlen(atmbuf);
            if (n == 0 || n > 4 || qzstrcmp(atmbuf, "none", (int)n, 0) != 0) {
                qzxprintf("?Please specify a number or the word NONE\n");
                return CM_FAILED;
            }
            if ((y = cmcfm()) < 0)
                return y;
            for (auto &e : dblt)
                e &= (unsigned short)~bit;
            (bit == 2 ? dblflag : ignflag) = 0;
            return done(1);
        }
        if (y < 0)
            return y;
        if (x < 0 || x > 255) {
            qzxprintf("?Please enter a character code in range 0-255\n");
            return CM_FAILED;
        }
        work[x] |= (unsigned short)bit;
        any = true;
    }
}

// A text with braces removed into a setting and its copy; none when empty.
static void twostr(char **a, char **b, const char *s)
{
    makestr(a, *s ? s : nullptr);
    makestr(b, *s ? s : nullptr);
}

static int pktlen(bool rcv, int rmsflg)
{
    int x = 0;
    int y = num(&x, "Maximum number of characters in a packet", "90");
    if (rcv) {
        if ((y = setnum(&x, x, y, maxrps)) < 0)
            return y;
        if (protocol != 0) {
            qzxprintf("?Sorry, this command does not apply to %s protocol.\n", ptab[protocol].proto_name);
            qzxprintf("Use SET SEND PACKET-LENGTH for XYZMODEM\n");
            return CM_FAILED;
        }
        if (x < 10) {
            qzxprintf("Sorry, 10 is the minimum\n");
            return CM_FAILED;
        }
        if (rmsflg)
            return remset(401, qzitoa(x));
        if (x > 9024)
            x = 9024;
        int z = adjpkl(x, wslotr, bigrbsiz);
        if (z != x && xcmdsrc == 0 && msgflg)
            qzxprintf(" Adjusting receive packet-length to %d for %d window slots\n", z, wslotr);
        rpsiz = urpsiz = ptab[protocol].rcv_pktlen = z;
        if (rpsiz > 94)
            rpsiz = 94;
    } else {
        if ((y = setnum(&x, x, y, maxsps)) < 0)
            return y;
        if (x < 10) {
            qzxprintf("Sorry, 10 is the minimum\n");
            return CM_FAILED;
        }
        if (protocol == 0) {
            if (x > 9024)
                x = 9024;
            x = adjpkl(x, wslotr, bigsbsiz);
            if (x != 90 && xcmdsrc == 0 && msgflg)
                qzxprintf("Adjusting packet size to %d for %d window slots\n", x, wslotr);
        } else if ((protocol == 1 || protocol == 2) && x != 128 && x != 1024) {
            qzxprintf("Sorry, bad packet length for XMODEM.\n");
            qzxprintf("Please use 128 or 1024.\n");
            return CM_FAILED;
        }
        spsiz = spmax = spsizr = x;
        spsizf = ptab[protocol].snd_forced = 1;
        ptab[protocol].snd_pktlen = x;
    }
    if (protocol == 0 && pflag && xcmdsrc == 0) {
        if (x > 200 && !reliable && msgflg && bctr < 2)
            qzxprintf("Remember to SET BLOCK 2 or 3 for long packets.\n");
        if (speed < 1)
            speed = ttgspd();
    }
    return done(1);
}

static int sendtimeout()
{
    int x = 0;
    // No number at all puts back the built-in 8 seconds and dynamic timing.
    int y = num(&x, "Packet timeout interval", "");
    if (y == CM_MISSING) {
        if ((y = cmcfm()) < 0)
            return y;
        rtimo = timint = 8;
        timef = 0;
        return done(1);
    }
    if (y < 0)
        return y;
    if (x < 0) {
        qzxprintf("?Out of range - %d\n", x);
        return CM_FAILED;
    }
    int how = cmkey(timotab, 2, "", "dynamic", xxstring);
    if (how < 0)
        return how;
    int lo = 1, hi = 0;
    if (how == 1) {
        if ((y = num(&lo, "Minimum timeout to allow", "1")) < 0)
            return y;
        if (lo < 1) {
            qzxprintf("?Out of range - %d\n", lo);
            return CM_FAILED;
        }
        if ((y = num(&hi, "Maximum timeout to allow", "0")) < 0)
            return y;
    }
    if ((y = cmcfm()) < 0)
        return y;
    rttflg = how;
    timef = 1;
    rtimo = timint = x;
    if (how == 1) {
        mintime = lo;
        maxtime = hi;
    }
    return done(1);
}

int setsr(int xx, int rmsflg)
{
    bool rcv = xx == XYRECV;
    int x;
    if (rmsflg) {
        x = cmkey(rsrtab, 2, "Parameter for inbound packets", "", xxstring);
        if (x == CM_MISSING) {
            qzxprintf("?Remote receive parameter required\n");
            return CM_FAILED;
        }
    } else {
        x = cmkey(srtab, (int)(sizeof srtab / sizeof srtab[0]) - 1,
                  rcv ? "Parameter for inbound packets" : "Parameter for outbound packets", "",
                  xxstring);
    }
    if (x < 0)
        return x;
    int y, n = 0;
    char *s = nullptr;
    switch (x) {
    case 71: {
        int v = cmkey(rcv ? rpathtab : pathtab, rcv ? 6 : 5, "", rcv ? "auto" : "off", xxstring);
        if (v < 0)
            return v;
        if ((y = cmcfm()) < 0)
            return y;
        if (rcv)
            fnrpath = ptab[protocol].rcv_path = v;
        else
            fnspath = ptab[protocol].snd_path = v;
        return done(1);
    }
    case 19:
        return done(setcc("0", rcv ? &mypadc : &padch));
    case 18:
        // A negative count is none: kept to 8 bits it would be 255 pads.
        if ((y = numfloor(&n, "How many padding characters for inbound packets", "0", 0, 94)) < 0)
            return y;
        (rcv ? mypadn : npad) = n & 0xff;
        return done(1);
    case 5:
        n = 0;
        if ((y = setcc("13", &n)) < 0)
            return y;
        if (n > 31) {
            qzxprintf("Sorry, the legal values are 0-31\n");
            return CM_FAILED;
        }
        (rcv ? eol : seol) = n;
        return done(1);
    case 17: {
        int save = x_ifnum;
        x_ifnum = 1;
        y = num(&n, "Code for packet-start character", "1");
        x_ifnum = save;
        if ((y = setnum(&n, n, y, 126)) < 0)
            return y;
        if (rcv) {
            stchr = n;
        } else {
            mystch = n;
            if (telopt_states[TELOPT_QUENZO].sb.xfer.me_start)
                tn_siqs(4);
        }
        return done(1);
    }
    case 24:
        if ((y = num(&n, "ASCII value of control prefix", "")) < 0)
            return y;
        if ((y = cmcfm()) < 0)
            return y;
        if (!((n > 32 && n < 63) || (n > 95 && n < 127))) {
            qzxprintf("?Illegal value for prefix character\n");
            return CM_FAILED;
        }
        (rcv ? ctlq : myctlq) = n;
        return done(1);
    case 21:
        y = num(&n, "Milliseconds to pause between packets", "0");
        return done(setnum(&pktpaus, n, y, 15000));
    case 14:
        return pktlen(rcv, rmsflg);
    case 29:
        if (!rcv)
            return sendtimeout();
        y = num(&n, "Packet timeout interval", "15");
        if ((y = setnum(&n, n, y, 94)) < 0)
            return y;
        if (rmsflg)
            return remset(402, qzitoa(n));
        pkttim = n;
        return done(1);
    case 53:
        return dblign(2, "Character to double");
    case 88:
        return dblign(1, "Character to ignore");
    case 116: {
        int v = 0;
        if ((y = setonoff(&v, "on")) < 0)
            return y;
        if (rcv) {
            qzxprintf("?Please use SET FILE COLLISION to choose the desired action\n");
            return CM_FAILED;
        }
        skipbup = !v;
        return done(1);
    }
    case 90:
        y = cmtxt(rcv ? "Filter program for receiving files -\n use \\v(filename) to substitute filename"
                      : "Filter program for sending files -\n use \\v(filename) to substitute filename",
                  "", &s, nullptr);
        if (y < 0)
            return y;
        if (!*s) {
            twostr(rcv ? &rcvfilter : &sndfilter, rcv ? &g_rfilter : &g_sfilter, "");
            return done(1);
        }
        s = brstrip(s);
        if (!rcv && !strstr(s, "\\v")) {
            qzxprintf("?Filter must contain a replacement variable for filename.\n");
            return CM_FAILED;
        }
        twostr(rcv ? &rcvfilter : &sndfilter, rcv ? &g_rfilter : &g_sfilter, s);
        return done(1);
    case 96:
        y = num(&n, "Max length for protocol init string", "-1");
        return done(setnum(rcv ? &rprmlen : &sprmlen, n, y, -1));
    case 108: {
        int v = cmkey(xfrmtab, 2, "", "automatic", xxstring);
        if (v < 0)
            return v;
        if ((y = cmcfm()) < 0)
            return y;
        (rcv ? r_cset : s_cset) = v;
        return done(1);
    }
    case 118:
        y = cmtxt("Template to rename file(s) to after successful transfer", "", &s, nullptr);
        if (y < 0 && y != CM_MISSING)
            return y;
        s = brstrip(s ? s : (char *)"");
        twostr(rcv ? &rcv_rename : &snd_rename, rcv ? &g_rcv_rename : &g_snd_rename, s);
        return done(1);
    case 117:
        y = cmtxt("Directory to move file(s) to after successful transfer", "", &s, xxstring);
        if (y < 0 && y != CM_MISSING)
            return y;
        s = brstrip(s ? s : (char *)"");
        if (*s && isabsolute(s) && !isdir(s)) {
            qzxprintf("?Directory does not exist - %s\n", s);
            return CM_FAILED;
        }
        twostr(rcv ? &rcv_move : &snd_move, rcv ? &g_rcv_move : &g_snd_move, s);
        return done(1);
    case 993:
        if (rcv) {
            if ((y = cmcfm()) < 0)
                return y;
            return done(1);
        }
        return done(seton(&sendipkts));
    case 994:
        if (rcv) {
            if ((y = seton(&atlpri)) > 0)
                atgpri = atlpri;
        } else if ((y = seton(&atlpro)) > 0) {
            atgpro = atlpro;
        }
        return done(y);
    default:
        return CM_INVALID;
    }
}

void shodbl()
{
    qzxprintf("\nSET SEND DOUBLE characters:\n");
    int any = 0;
    for (int i = 0; i < 256; i++)
        if (dblt[i] & 2) {
            qzxprintf(" %d", i);
            any = 1;
        }
    if (!any)
        qzxprintf(" (none)");
    qzxprintf("\nSET RECEIVE IGNORE characters:\n");
    any = 0;
    for (int i = 0; i < 256; i++)
        if (dblt[i] & 1) {
            qzxprintf(" %d", i);
            any = 1;
        }
    if (!any)
        qzxprintf(" (none)");
    qzxprintf("\n\n");
}
