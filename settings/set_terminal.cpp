// SET TERMINAL: the settings of the terminal session, and the small setters and
// the idle-action text that SHOW TERMINAL uses.
#include "settings/set.h"
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/timers.h"
#include <cstring>

int cmask = 127;
static char iactbuf[132];

static const kwentry trmtab[] = {
    {"apc", 14, 0},          {"autodownload", 28, 0},     {"bytesize", 0, 0},
    {"character-set", 2, 0}, {"cr-display", 11, 0},       {"debug", 16, 0},
    {"echo", 6, 0},          {"escape-character", 32, 0}, {"height", 23, 0},
    {"idle-action", 63, 0},  {"idle-limit", 62, KW_HIDDEN}, {"idle-send", 43, KW_HIDDEN},
    {"idle-timeout", 62, 0}, {"lf-display", 65, 0},       {"local-character-set", 36, KW_HIDDEN},
    {"locking-shift", 3, 0}, {"newline-mode", 4, 0},      {"print", 52, 0},
    {"remote-character-set", 37, KW_HIDDEN}, {"transparent-print", 52, KW_HIDDEN},
    {"trigger", 48, 0},      {"type", 1, KW_HIDDEN},      {"width", 24, 0},
    {"", 0, 0}};
static const kwentry crdtab[] = {{"crlf", 1, 0}, {"normal", 0, 0}, {"", 0, 0}};
static const kwentry apctab[] = {{"no-input", 5, 0}, {"off", 0, 0}, {"on", 1, 0},
                                 {"unchecked", 3, 0}, {"unchecked-no-input", 7, 0}, {"", 0, 0}};
static const kwentry adltab[] = {{"ask", 5, 0}, {"error", 4, 0}, {"off", 0, 0}, {"on", 1, 0},
                                 {"", 0, 0}};
static const kwentry adlerrtab[] = {{"continue", 0, 0}, {"go", 0, KW_HIDDEN}, {"stop", 1, 0},
                                    {"", 0, 0}};
static const kwentry nabltab[] = {{"disabled", 0, 0}, {"enabled", 1, 0}, {"off", 0, KW_HIDDEN},
                                  {"on", 1, KW_HIDDEN}, {"", 0, 0}};
static const kwentry idlacts[] = {{"exit", 1, 0},       {"hangup", 2, 0},     {"output", 3, 0},
                                  {"return", 0, 0},     {"telnet-ayt", 5, 0}, {"telnet-nop", 4, 0},
                                  {"", 0, 0}};

int setlclcharset(int x)
{
    tcsl = x;
    return 1;
}

int setremcharset(int x, int)
{
    tcsr = x;
    return 1;
}

int setautodl(int x, int y)
{
    autodl = x;
    adl_ask = y;
    return 1;
}

int settrmtyp()
{
    qzxprintf("\n Sorry, this version of C-Quenzo does not support the SET TERMINAL TYPE\n");
    qzxprintf(" command.  Type \"help set terminal\" for further information.\n");
    success = 0;
    return 0;
}


static int notutf8(int cs)
{
    if (cs == 46) {
        qzxprintf("?UTF8 may not be used as a local character set.\r\n");
        return 1;
    }
    return 0;
}

static int idletext(const char *dflt)
{
    char *s = nullptr;
    int y = cmtxt("string to send, may contain qverbs and variables", dflt, &s, xxstring);
    if (y < 0)
        return y;
    s = brstrip(s);
    makestr(&tt_idlestr, s);
    makestr(&tt_idlesnd_str, s);
    return 1;
}

int settrm()
{
    int x = cmkey(trmtab, (int)(sizeof trmtab / sizeof trmtab[0]) - 1, "", "", xxstring);
    if (x < 0)
        return x;
    if (inserver) {
        char *s = nullptr;
        int y = cmtxt("", "", &s, nullptr);
        if (y < 0)
            return y;
        qzxprintf("?Sorry, command disabled.\r\n");
        return 0;
    }
    int y, v = 0, n = 0;
    char *s = nullptr;
    switch (x) {
    case 0:
        if ((y = setbytesize("bytesize for terminal connection", "8", &n)) <= 0)
            return y;
        setcmask(n);
        return 1;
    case 1:
        return settrmtyp();
    case 2: {
        int r = cmkey(ttcstab, ntermc, "remote terminal character-set", "", xxstring);
        if (r < 0)
            return r;
        const char *d = kwname(ttcstab, ntermc, fcharset);
        int l = cmkey(ttcstab, ntermc, "local character-set", d ? d : "", xxstring);
        if (l < 0)
            return l;
        if ((y = cmcfm()) < 0)
            return y;
        if (notutf8(l))
            return CM_FAILED;
        setlclcharset(l);
        setremcharset(r, 0);
        return 1;
    }
    case 36: {
        const char *d = getdcset();
        if ((y = setkwd(fcstab, nfilc, "local character-set", d ? d : "", &v)) < 0)
            return y;
        if (notutf8(v))
            return CM_FAILED;
        return setlclcharset(v);
    }
    case 37:
        if ((y = setkwd(ttcstab, ntermc, "remote terminal character-set", "", &v)) < 0)
            return y;
        return setremcharset(v, 0);
    case 3:
        return seton(&sosi);
    case 4:
        return seton(&tnlm);
    case 52:
        return seton(&tt_print);
    case 6:
        if ((y = setkwd(rltab, 4, "which side echos during CONNECT", "remote", &v)) < 0)
            return y;
        oldplex = duplex = v;
        return 1;
    case 11:
        return setkwd(crdtab, 2, "", "normal", &tt_crd);
    case 65:
        return setkwd(crdtab, 2, "", "normal", &tt_lfd);
    case 14:
        if ((y = setkwd(apctab, 5, "application program command execution", "", &v)) < 0)
            return y;
        if (apcblocked(0))
            return 0;
        apcstatus = v;
        return 1;
    case 16:
        if ((y = seton(&v)) > 0)
            setdebses(v);
        return y;
    case 23:
        y = cmnum("number of rows on your screen", "24", 10, &n, xxstring);
        return setnum(&tt_rows, n, y, -1);
    case 24:
        y = cmnum("number of columns on your screen", "80", 10, &n, xxstring);
        return setnum(&tt_cols, n, y, -1);
    case 28:
        if ((v = cmkey(adltab, 4, "Auto-download options", "", xxstring)) < 0)
            return v;
        if (v == 4)
            return setkwd(adlerrtab, 3, "", "", &adl_err);
        if ((y = cmcfm()) < 0)
            return y;
        if (v == 5)
            return setautodl(1, 1);
        return setautodl(v, 0);
    case 32:
        return setkwd(nabltab, 4, "", "enabled", &tt_escape);
    case 62:
        y = cmnum("seconds of idle time to wait, or 0 to disable", "0", 10, &n, xxstring);
        return setnum(&tt_idlelimit, n, y, -1);
    case 43:
        if ((y = cmnum("seconds of idle time to wait, or 0 to disable", "0", 10, &n, xxstring)) < 0)
            return y;
        if ((y = idletext("\\v(newline)")) < 0)
            return y;
        tt_idlesnd_tmo = tt_idlelimit = n;
        tt_idleact = 3;
        return 1;
    case 63:
        if ((v = cmkey(idlacts, 6, "", "", xxstring)) < 0)
            return v;
        if (v == 3) {
            if ((y = idletext("")) < 0)
                return y;
        } else if ((y = cmcfm()) < 0) {
            return y;
        }
        tt_idleact = v;
        return 1;
    case 48:
        if ((y = cmtxt("String to trigger automatic return to command mode", "", &s, xxstring)) < 0)
            return y;
        for (int i = 0; i < TTTRIGGERS; i++)
            makestr(&tt_trigger[i], nullptr);
        makelist(s, tt_trigger, TTTRIGGERS);
        return 1;
    default:
        return CM_INVALID;
    }
}

const char *getiact()
{
    switch (tt_idleact) {
    case 0: return "return";
    case 1: return "exit";
    case 2: return "hangup";
    case 4: return "Telnet NOP";
    case 5: return "Telnet AYT";
    case 3: break;
    default: return "unknown";
    }
    const unsigned char *p = (const unsigned char *)(tt_idlestr ? tt_idlestr : "");
    if (!*p)
        return "output NUL";
    int len = qzstrncpy(iactbuf, "output ", sizeof iactbuf);
    for (; *p && len < (int)sizeof iactbuf - 8; p++) {
        int c = *p;
        if (c == '\\') {
            iactbuf[len++] = '\\';
            iactbuf[len++] = '\\';
        } else if ((c > 32 && c < 127) || c > 159) {
            iactbuf[len++] = (char)c;
        } else {
            len += snprintf(iactbuf + len, sizeof iactbuf - (size_t)len, "\\{%d}", c);
        }
    }
    iactbuf[len] = 0;
    int room = tt_cols > 52 ? tt_cols - 52 : 0;   // the width is stored unbounded
    if (room > 2 && len > room) {
        iactbuf[room] = 0;
        iactbuf[room - 1] = iactbuf[room - 2] = '.';
    }
    return iactbuf;
}
