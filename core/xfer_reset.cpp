// Restoring the one-shot switches of a transfer command, generic server commands,
// the automatic choice of flow control, and the modem-signal display.
#include "core/startup.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "charset/charsets.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

#include <cstdlib>
#include <cstring>

// The settings a transfer command saved before its switches changed them; -1 nothing saved.
int g_proto = -1, g_urpsiz = -1, g_spsizf = -1, g_spsiz = -1, g_spsizr = -1, g_spmax = -1,
    g_wslotr = -1, g_prefixing = -1, g_fncact = -1, g_fncnv = -1, g_fnspath = -1,
    g_fnrpath = -1, g_binary = -1, g_xfermode = -1, g_usepipes = -1, g_displa = -1,
    g_spath = -1, g_rpath = -1, g_patterns = -1, g_skipbup = -1, g_xfrxla = -1,
    g_pflg = -1, g_pcpt = -1;
int autoflow = 1;
char *g_pswd = nullptr;   // the login password a command replaced for its run

// Puts a saved copy back when one was saved.
static void restore(int &setting, int &copy, const char *label = nullptr)
{
    if (copy < 0)
        return;
    if (label)
        debug(F101, label, "", copy);
    setting = copy;
    copy = -1;
}

void ftreset()
{
    makestr(&snd_move, g_snd_move);
    makestr(&rcv_move, g_rcv_move);
    makestr(&snd_rename, g_snd_rename);
    makestr(&rcv_rename, g_rcv_rename);
    qactive = 0;
    oopts = omode = -1;
    rs_len = 0;
    if (f_tmpdir) {
        zchdir(savdir);
        f_tmpdir = 0;
    }
    if (xreliable > -1) {
        reliable = xreliable;
        debug(F101, "ftreset reliable", "", reliable);
    }
    calibrate = 0;
    urclear = 0;
    if (autopath) {
        fnrpath = 4;
        autopath = 0;
    }
    if (filefile) {
        zclose(ZMFILE);
        filefile = nullptr;   // not freed here: its owner may not have allocated it
    }
    restore(bctr, c_save);
    restore(slostart, ss_save);
    restore(tcharset, tcs_save);
    restore(fcharset, fcs_save);
    restore(xfrxla, g_xfrxla);
    setxlatype(tcharset, fcharset);
    if (g_pswd) {
        qzstrncpy(pwbuf, g_pswd, PWBUFL + 1);
        makestr(&g_pswd, nullptr);
    }
    restore(pwflg, g_pflg);
    restore(pwcrypt, g_pcpt);
    restore(binary, g_binary);
    restore(xfermode, g_xfermode);
    restore(patterns, g_patterns);
    restore(usepipes, g_usepipes);
    restore(matchdot, g_matchdot);
    restore(protocol, g_proto);
    restore(urpsiz, g_urpsiz, "ftreset restoring urpsiz");
    restore(spsizf, g_spsizf, "ftreset restoring spsizf");
    restore(spsiz, g_spsiz, "ftreset restoring spsiz");
    restore(spsizr, g_spsizr, "ftreset restoring spsizr");
    restore(spmax, g_spmax);
    restore(wslotr, g_wslotr);
    restore(prefixing, g_prefixing);
    restore(fncact, g_fncact);
    restore(fncnv, g_fncnv);
    restore(fnspath, g_fnspath);
    restore(fnrpath, g_fnrpath);
    restore(skipbup, g_skipbup);
    nolinks = 2;
    recursive = 0;
    xfiletype = -1;
    restore(fdispla, g_displa);
    restore(fnspath, g_spath);
    restore(fnrpath, g_rpath);
    makestr(&sndfilter, g_sfilter);
    makestr(&rcvfilter, g_rfilter);
    rprintf = rmailf = 0;
    optbuf[0] = '\0';
    moving = 0;
    sndafter[0] = sndbefore[0] = sndnafter[0] = sndnbefore[0] = '\0';
    sndlarger = sndsmaller = -1;
    for (int i = 0; i < NSNDEXCEPT; i++)
        makestr(&sndexcept[i], nullptr);
    for (int i = 0; i < NRCVEXCEPT; i++)
        makestr(&rcvexcept[i], nullptr);
}

char *bldlen(const char *s, char *out)
{
    int n = (int)std::strlen(s);
    *out++ = n > 94 ? ' ' : (char)(n + 32);
    std::memcpy(out, s, (size_t)n + 1);
    return out + n;
}

int setgen(char type, const char *s1, const char *s2, const char *s3)
{
    static char *cmdstr = nullptr;
    constexpr int GENLEN = 9025;
    if (!s1)
        s1 = "";
    if (!s2)
        s2 = "";
    if (!s3)
        s3 = "";
    if (std::strlen(s1) + std::strlen(s2) + std::strlen(s3) > 9019)
        return 'E';
    if (!cmdstr && !(cmdstr = static_cast<char *>(std::malloc(GENLEN))))
        fatal("setgen: can't allocate memory");
    char *p = cmdstr;
    *p++ = type;
    *p = '\0';
    if (*s1) {
        p = bldlen(s1, p);
        if (*s2) {
            p = bldlen(s2, p);
            if (*s3)
                p = bldlen(s3, p);
        }
    }
    cmarg = cmdstr;
    debug(F110, "setgen", cmarg, 0);
    return 'g';
}

int setflow()
{
    debug(F101, "setflow autoflow", "", autoflow);
    if (!autoflow)
        return 0;
    int ct = cxtype >= 0 && cxtype < CXT_MAX ? cxtype : 0;
    if (network) {
        debug(F101, "setflow network", "", network);
        if (istncomport()) {
            flow = cxflow[2];
            debug(F101, "setflow TN_COMPORT flow", "", flow);
        } else {
            flow = cxflow[ct];
        }
    } else if (!local) {
        debug(F101, "setflow local", "", local);
        flow = cxflow[ct];
    } else {
        debug(F101, "setflow cxtype", "", cxtype);
        if (cxtype == 1) {
            flow = cxflow[1];
        } else if (cxtype == 2 && dialfc == 10) {
            // The modem records' capabilities come with the modem table; until then the
            // user's own capability setting decides.
            long caps = dialcapas;
            flow = (caps & 32) ? 2 : 1;
            debug(F101, "setflow modem flow", "", flow);
        }
    }
    debug(F101, "setflow flow", "", flow);
    return 0;
}

int shomdm()
{
    int y = ttgmdm();
    switch (y) {
    case -3: qzxprintf("Modem signals unavailable in this version of Quenzo\r\n"); break;
    case -2: qzxprintf("No modem control for this device\r\n"); break;
    case -1: qzxprintf("Modem signals unavailable\r\n"); break;
    default: {
        auto onoff = [y](int bit) { return (y & bit) ? "On" : "Off"; };
        qzxprintf(" Carrier Detect      (CD):  %s\r\n", onoff(4));
        qzxprintf(" Dataset Ready       (DSR): %s\r\n", onoff(2));
        qzxprintf(" Clear To Send       (CTS): %s\r\n", onoff(1));
        qzxprintf(" Ring Indicator      (RI):  %s\r\n", onoff(8));
        qzxprintf(" Data Terminal Ready (DTR): %s\r\n", onoff(16));
        qzxprintf(" Request To Send     (RTS): %s\r\n", onoff(32));
        break;
    }
    }
    return y;
}
