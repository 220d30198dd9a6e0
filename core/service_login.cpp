// The service login dialogue.
#include "core/service.h"
#include "core/startup.h"
#include "core/options.h"
#include "interp/loop.h"
#include "sys/console.h"
#include "sys/files.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/strings.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/auth.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"
#include <cstdio>
#include <cstring>
#include <string>

int x_logged = 0;
int isguest = 0;

char clienthost[CLIENTHOSTL] = "";
int iqs_retry = 3;
int iqs_timo = 300;

static constexpr int LOGINFIELDL = 1023;

// The login's time limit runs from the banner. The seconds timer cannot hold it: each
// field and each Telnet wait of the login starts that one again.
static long loginbegan = 0;

static int loginused()
{
    long used = (long)time(nullptr) - loginbegan;
    return used < 0 ? 0 : (int)used;
}

int loginleft()
{
    if (!inserver || x_logged || !loginbegan)
        return -1;
    int left = logintimo - loginused();
    return left > 0 ? left : 0;
}

// Drops what waits on the line before a prompt, acting on the Telnet commands in it.
// false when the login is to end (the peer logged out, the Quenzo option started).
static bool flushlogin()
{
    while (ttchk() > 0) {
        int c = ttinc(1);
        if (c < 0)
            doexit(0, -1);
        if (c != 255 || !sstelnet)
            continue;
        int r = tn_doop(c, duplex, ttinc);
        if (r == 1)
            duplex = 1;
        else if (r == 2)
            duplex = 0;
        else if (r == 4 && telopt_states[TELOPT_QUENZO].sb.xfer.u_start)
            return false;
        else if (r == 6 || r < 0)
            return false;
    }
    return true;
}

// One field of the login into out. false when the login ends with nothing logged in
// (a protocol start state came instead, or the field was too long); end of input and
// the time limit end the program.
static bool loginfield(const char *help, std::string &out)
{
    for (;;) {
        prompt(nullptr);
        char *s = nullptr;
        int x = cmtxt(help, "", &s, nullptr);
        if (sstate)
            return false;   // a packet came in place of the field: it is no user name
        if (x >= 0 || x == CM_MISSING) {
            out = x >= 0 && s ? s : "";
            if (s)
                explicit_bzero(s, std::strlen(s));
            return true;
        }
        if (x == CM_EOF || x == CM_TIMEOUT) {
            qzxprintf("\r\n%sLogin cancelled\n", x == CM_TIMEOUT ? "Timed out: " : "");
            doexit(0, 0);
        }
        if (x == CM_FAILED) {
            // Too long for the field: the attempt ends and what was typed goes with it,
            // so the next prompt waits for new keys instead of refusing the same text.
            flushlogin();
            return false;
        }
        cmres();
    }
}

int qzxlogin(const char *user, const char *password, int, int interactive)
{
    isguest = 0;
    std::string u = user ? user : "", p = password ? password : "";
    on_recall = 0;
    debug(F111, "qzxlogin userid", u.c_str(), 0);
    char saved[1024] = "";
    bool keep = interactive && (u.empty() || p.empty());
    if (keep)
        cmsavp(saved, sizeof saved);
    int level = qzxsyslog, logok = debok;
    int result = 0;
    int accepted = 0;
    auto done = [&](int r) {
        qzxsyslog = level;
        if (keep)
            cmsetp(saved);
        cmini(1);
        debok = logok;
        explicit_bzero(p.data(), p.size());
        return r;
    };
    if (u.empty()) {
        if (!interactive)
            return done(0);
        cmsetp("Username: ");
        concb((char)escape);
        cmini(1);
        if (!flushlogin() || !loginfield("Your username, or \"ftp\", or \"anonymous\"", u))
            return done(0);
    }
    accepted = zvuser(u.c_str());
    if (interactive && p.empty()) {
        qzxsyslog = 0;
        if (!flushlogin())
            return done(0);
        bool anon = u == "anonymous" || u == "ftp";
        if (anon && !accepted)
            return done(0);
        std::string pmt = anon ? "Enter e-mail address as Password: "
                          : u.size() <= 59 ? "Enter " + visible(u) + "'s Password: "
                                           : "Enter Password: ";
        cmsetp(pmt.c_str());
        cmini(anon ? 1 : 0);
        if (!anon)
            debok = 0;
        bool got = loginfield("", p);
        qzxprintf("\r\n");
        if (!got)
            return done(0);
    }
    if (accepted) {
        result = zvpass(p.c_str());
        if (result > 0 && isguest) {
            nopush = 1;
            srvcdmsg = 1;
        }
    }
    qzstrncpy(uidget(), u.c_str(), UIDBUFLEN);
    return done(result);
}

void qzxlogout() { doexit(0, 0); }

int iqslogin()
{
    if (!inserver && !sstelnet)
        return 0;
    if (inserver) {
        x_login = 1;
        x_logged = 0;
        cmsetp(iqprompt ? iqprompt : "(\\v(dir)) IQSD>");
        en_pri = en_mai = en_who = en_hos = 0;
    } else {
        x_login = 0;
        x_logged = 1;
    }
    nolocal = 1;
    fdispla = 0;
    const char *peer = qzgetpeer();
    qzstrncpy(clienthost, peer ? peer : "", sizeof clienthost);
    char *now = nullptr;
    ztime(&now);
    qzxprintf(inserver ? "\r\nInternet Quenzo Service ready at %s%s\r\n"
                       : "\r\nC-Quenzo ready at %s%s\r\n",
              now ? now : "", versio);
    if (qzmyhost()[0])
        qzxprintf("%s\r\n", qzmyhost());
    qzxprintf("\r\n");
    if (!inserver)
        return 0;
    timelimit = srvidl = logintimo;
    loginbegan = rtimer();
    for (int i = 0; i < iqs_retry && !x_logged && loginused() <= logintimo; i++) {
        // A client that leaves negotiations unanswered waits no longer than the login may last.
        int left = logintimo - loginused();
        if (tn_wait_upto("login loop", left > 0 ? left * 1000 : 1) == -3)
            break;
        tn_push();
        what = W_NOTHING;
        if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start) {
            arg_x = 1;
            sstate = 'x';
            proto();
            if (x_logged)
                break;
            continue;
        }
        x_logged = qzxlogin(uidget(), nullptr, 0, 1) > 0;
        if (sstate)
            proto();
        if (!x_logged) {
            qzxprintf("Access denied.\n");
            uidget()[0] = '\0';
        }
    }
    timelimit = srvidl = iqs_timo;
    if (!x_logged) {
        if (telopt_states[TELOPT_QUENZO].sb.xfer.u_start)
            errpkt("Login Timeout");
        msleep(500);
        doexit(1, 0);
    }
    what = W_NOTHING;
    if (isguest)
        en_pri = en_mai = en_mkd = en_rmd = en_ena = 0;
    int x = mxlook(mactab, "on_login", nmac);
    if (x >= 0) {
        int saved = iqsdcf;
        iqsdcf = 0;
        if (dodo(x, nullptr, cmdstk[cmdlvl].ccflgs) > 0)
            parser(1);
        iqsdcf = saved;
        delmac("on_login", 1);
    }
    return 1;
}

// Settings kept here for their later consumers.
char pwbuf[PWBUFL + 1] = "", prmbuf[PWBUFL + 1] = "";
int pwflg = 0, pwcrypt = 0;
char *iqprompt = nullptr;

static const char *iqsname(const char *s) { return s && *s ? s : "<none>"; }

int sho_iqs()
{
    if (isguest) {
        qzxprintf("?Command disabled\r\n");
        success = 0;
        return 0;
    }
    qzxprintf("IQS Settings\r\n");
    qzxprintf("  Anonymous Initfile:  %s\r\n", iqsname(anonfile));
    qzxprintf("  Anonymous Login:     %d\r\n", qzxanon);
    qzxprintf("  Anonymous Root:      %s\r\n", iqsname(anonroot));
    qzxprintf("  Bannerfile:          %s\r\n", "<none>");
    qzxprintf("  CDfile:              %s\r\n", iqsname(cdmsgfile[0]));
    for (int i = 1; i < 8 && cdmsgfile[i]; i++)
        qzxprintf("  CDfile:              %s\r\n", iqsname(cdmsgfile[i]));
    qzxprintf("  CDMessage:           %d\r\n", srvcdmsg);
    qzxprintf("  DBfile:              %s\r\n", iqsname(dbfile));
    qzxprintf("  DBenabled:           %d\r\n", dbenabled);
    qzxprintf("  Helpfile:            %s\r\n", "<none>");
    qzxprintf("  Initfile:            %s\r\n", iqsname(quezrc));
    qzxprintf("  No-Initfile:         %d\r\n", noinit);
    qzxprintf("  Privileged Login:    %d\r\n", qzxpriv);
    qzxprintf("  Server-only:         %d\r\n", arg_x);
    qzxprintf("  Syslog:              %d\r\n", qzxsyslog);
    qzxprintf("  Timeout (seconds):   %d\r\n", logintimo);
    qzxprintf("  Userfile:            %s\r\n", iqsname(userfile));
    qzxprintf("  Wtmplog:             %d\r\n", qzxwtmp);
    qzxprintf("  Wtmpfile:            %s\r\n", iqsname(wtmpfile));
    qzxprintf("  Xferfile:            %s\r\n", iqsname(xferfile));
    qzxprintf("  Xferlog:             %d\r\n", xferlog);
    success = 1;
    return 1;
}
