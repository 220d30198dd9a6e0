// The FTP session: open (connect and log in with USER, PASS and ACCT), the server-type
// and feature probes after login, transfer types, rename, reset and close.
#include "ftp/ftp.h"
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

unsigned short ftp_port = 0;
char ftp_user_host[FTPUSERHOSTL] = "";
char ftp_srvtyp[64] = "";
int servertype = SYS_UNK;
int alike = 0;
int curtype = FTT_ASC, typesent = 0;
static int form = 1, mode = 1, stru = 1, bytesize = 8;
static char bytename[8] = "8";
int okrestart = 0;
int ftpnoinit = 0;
char *ftp_tmp = nullptr, *ftp_acc = nullptr, *ftp_rdir = nullptr;
int mdtmok = 1, sizeok = 1, featok = 1, stouarg = 1;
int sav_psv = -1, sav_log = -1;

static constexpr int FTPPWDL = 256, FTPACCTL = 80, FTPUSERL = 256;

// The password of one OPEN, wiped once used.
static void droptmp()
{
    if (ftp_tmp) {
        ftp_wipe(ftp_tmp, std::strlen(ftp_tmp));
        makestr(&ftp_tmp, nullptr);
    }
}

int ftp_ncl = -2, ftp_ncr = -2;

void ftp_namecsets(int *lcs, int *rcs)
{
    if (ftp_ncl != -2) {
        *lcs = ftp_ncl;
        *rcs = ftp_ncr;
    } else if (ftp_xla) {
        *lcs = ftp_csl >= 0 ? ftp_csl : fcharset;
        *rcs = ftp_csx >= 0 ? ftp_csx : ftp_csr;
    } else {
        *lcs = *rcs = -1;
    }
}

int ispathsep(int c)
{
    switch (servertype) {
    case SYS_WIN32:
    case SYS_DOS: return c == '\\' || c == '/' || c == ':';
    case SYS_VMS:
    case SYS_TOPS10:
    case SYS_TOPS20: return c == ']' || c == '>' || c == ':';
    default: return c == '/';
    }
}

// ---- Transfer type ------------------------------------------------------------------

int changetype(int type, int vbm)
{
    if (type == curtype && typesent > 0) {
        typesent++;
        return 2;
    }
    const char *arg = type == FTT_ASC ? "A" : type == FTT_TEN ? "L 8" : "I";
    int n = ftpcmd("TYPE", arg, -1, -1, vbm);
    if (n == 2) {
        curtype = type;
        typesent++;
    }
    return n;
}

int doftptyp(int type)
{
    if (!connected) {
        qzxprintf("?No FTP control connection\n");
        return -9;
    }
    ftp_typ = type;
    changetype(type, ftp_vbm);
    return 1;
}

// ---- After login --------------------------------------------------------------------

static const struct {
    const char *name;
    int type;
} systab[] = {{"UNIX", SYS_UNIX}, {"WIN32", SYS_WIN32}, {"OS/2", SYS_WIN32},
              {"VMS", SYS_VMS},   {"DOS", SYS_DOS},     {"TOPS20", SYS_TOPS20},
              {"TOPS10", SYS_TOPS10}};

int ftp_init()
{
    if (!ftpnoinit) {
        // Servers accept a restart marker with 350 ("more needed": the transfer command).
        int r = ftpcmd("REST", "0", -1, -1, 0);
        okrestart = r == 2 || r == 3;
    }
    if (ftpcmd("SYST", nullptr, -1, -1, 0) == 2) {
        const char *p = std::strlen(ftp_reply_str) > 4 ? ftp_reply_str + 4 : "";
        int n = 0;
        while (p[n] && p[n] != ' ' && p[n] != '\r')
            n++;
        if (n > 0 && p[n - 1] == '.')
            n--;
        if (n > 31)
            n = 31;
        qzstrncpy(ftp_srvtyp, p, n + 1);
        if (!quiet)
            qzxprintf("Remote system type is %s.\n", visible(ftp_srvtyp).c_str());
    }
    alike = !strcasecmp(ftp_srvtyp, "UNIX");
    for (auto &s : systab)
        if (!strcasecmp(ftp_srvtyp, s.name))
            servertype = s.type;
    int t;
    if (ftp_cmdlin && xfermode == 1)
        t = binary ? FTT_BIN : FTT_ASC;
    else
        t = alike ? FTT_BIN : FTT_ASC;
    changetype(t, 0);
    ftp_typ = g_ftp_typ = t;
    if (!quiet)
        qzxprintf("Default transfer mode is %s\n", t == FTT_ASC ? "TEXT (\"ASCII\")" : "BINARY");
    std::memset(sfttab, 0, sizeof sfttab);
    if (!ftpnoinit) {
        ftpcmd("MODE", "S", -1, -1, 0);
        ftpcmd("STRU", "F", -1, -1, 0);
        if (featok && ftpcmd("FEAT", nullptr, -1, -1, 0) == 2 && (deblog || ftp_deb)) {
            for (int i = 1; i < NFEATS; i++) {
                const char *v = sfttab[i] ? "supports" : "does not support";
                debug(F110, v, featnames[i], 0);
                if (ftp_deb)
                    qzxprintf("  Server %s %s\n", v, featnames[i]);
            }
        }
    }
    return 0;
}

// ---- Login --------------------------------------------------------------------------

// The local user name, or null when it is not known.
static const char *localuser()
{
    const char *u = whoami();
    return u && *u ? u : nullptr;
}

// One login dialogue; 1 logged in, 0 not. pass and acct may be null (asked for then).
static int ftp_login(const char *user, const char *pass, const char *acct)
{
    char userb[FTPUSERL + 1], passb[FTPPWDL + 1] = "", acctb[FTPACCTL + 1] = "";
    qzstrncpy(userb, user, sizeof userb);
    if (pass)
        qzstrncpy(passb, pass, sizeof passb);
    bool havepass = pass != nullptr;
    if (acct)
        qzstrncpy(acctb, acct, sizeof acctb);
    bool haveacct = acct && *acct, acctsent = false;
    int n = ftpcmd("USER", userb, -1, -1, ftp_vbm);
    if (n == 2) {
        if (ftpcmd("PWD", nullptr, -1, -1, 0) != 2)
            n = ftpcmd("PASS", "dummy", -1, -1, 0);
        n = 2;
    } else if (n == 3) {
        if (!havepass) {
            setint();
            readpass(" Password: ", passb, FTPPWDL);
        }
        n = ftpcmd("PASS", passb, -1, -1, 1);
        if (!anonymous) {
            ftp_wipe(passb, sizeof passb);
            droptmp();
        }
        if (n == 3) {
            if (!haveacct) {
                readpass(" Account: ", acctb, FTPACCTL);
            }
            n = ftpcmd("ACCT", acctb, -1, -1, ftp_vbm);
            acctsent = true;
        }
    }
    if (n != 2) {
        ftp_wipe(passb, sizeof passb);
        qzxfprintf(stderr, "FTP login failed.\n");
        if (haveurl)
            doexit(1, -1);
        return 0;
    }
    if (haveacct && !acctsent)
        ftpcmd("ACCT", acctb, -1, -1, ftp_vbm);
    makestr(&ftp_logname, userb);
    loggedin = 1;
    if (autolocus && !ftp_cmdlin)
        setlocus(0, 1);
    ftp_init();
    if (anonymous && !quiet)
        qzxprintf(" Logged in as anonymous (%s)\n", passb);
    ftp_wipe(passb, sizeof passb);
    if (ftp_rdir && *ftp_rdir && !doftpcwd(ftp_rdir, -1))
        doexit(1, -1);
    return 1;
}

// Chooses the user, password and account of an automatic login and logs in.
static int ftp_autologin(const char *host)
{
    char anonpass[FTPPWDL + 1];
    const char *me = localuser();
    if ((ftp_logname && (!strcasecmp(ftp_logname, "anonymous") || !strcasecmp(ftp_logname, "ftp"))) ||
        anonymous) {
        anonymous = 1;
        if (ftp_tmp)
            qzstrncpy(anonpass, ftp_tmp, sizeof anonpass);
        else if (ftp_apw)
            qzstrncpy(anonpass, ftp_apw, sizeof anonpass);
        else
            qzmakmsg(anonpass, sizeof anonpass, me ? me : "", "@", qzmyhost(), nullptr);
        int r = ftp_login("anonymous", anonpass, nullptr);
        ftp_wipe(anonpass, sizeof anonpass);
        return r;
    }
    if (ftp_logname && *ftp_logname) {
        char u[FTPUSERL + 1];
        qzstrncpy(u, ftp_logname, sizeof u);
        return ftp_login(u, ftp_tmp, ftp_acc);
    }
    if (uidget()[0]) {
        const char *p = ftp_tmp ? ftp_tmp : (pwflg ? pwbuf : nullptr);
        return ftp_login(uidget(), p, ftp_acc);
    }
    char pmt[FTPUSERHOSTL + FTPUSERL + 16], name[FTPUSERL + 1] = "";
    if (me)
        snprintf(pmt, sizeof pmt, " Name (%s:%s): ", host, me);
    else
        snprintf(pmt, sizeof pmt, " Name (%s): ", host);
    // Asked again while nothing results; at the end of input nobody can answer.
    for (int tries = 0; tries < 3 && !name[0]; tries++) {
        readtext(pmt, name, sizeof name);
        if (!name[0] && me)
            qzstrncpy(name, me, sizeof name);
    }
    if (!name[0]) {
        qzxfprintf(stderr, "FTP login failed.\n");
        return 0;
    }
    return ftp_login(name, nullptr, ftp_acc);
}

// ---- Open ---------------------------------------------------------------------------

int ftpopen(const char *host, const char *service, int secure)
{
    if (connected) {
        qzxprintf("?Already connected to %s, use FTP CLOSE first.\n", strval(ftp_host, ""));
        ftpcode = -1;
        return 0;
    }
    char hostb[FTPUSERHOSTL], svc[64];
    qzstrncpy(hostb, host ? host : "", sizeof hostb);
    qzstrncpy(svc, service && *service ? service : (secure ? "ftps" : "ftp"), sizeof svc);
    alike = 0;
    ftp_srvtyp[0] = '\0';
    long port = 0;
    if (isdigit((unsigned char)svc[0])) {
        char *e = nullptr;
        port = std::strtol(svc, &e, 10);
        if (!e || *e)
            port = 0;
    } else if (struct servent *se = getservbyname(svc, "tcp")) {
        port = ntohs((uint16_t)se->s_port);
    } else if (!strcasecmp(svc, "ftp")) {
        port = 21;
    } else if (!strcasecmp(svc, "ftps")) {
        port = 990;
    }
    if (port <= 0 || port > 65535) {
        qzxprintf("?Bad port name - \"%s\"\n", svc);
        ftpcode = -1;
        return 0;
    }
    // No TLS is built in: a session asked to be secure is refused before connecting, so
    // that no login goes out in the clear.
    if (secure || !strcasecmp(svc, "ftps") || port == 990) {
        qzxprintf("?Sorry, secure FTP (ftps) connections not supported\n");
        ftpcode = -1;
        return 0;
    }
    if (!ftp_hookup(hostb, (int)port)) {
        qzxprintf("?Can't FTP connect to %s:%s\n", hostb, svc);
        ftpcode = -1;
        return 0;
    }
    ftp_port = (unsigned short)port;
    qzstrncpy(ftp_user_host, hostb, sizeof ftp_user_host);
    connected = 1;
    ftp_cpl = ftp_dpl = 1;
    curtype = FTT_ASC;
    form = mode = stru = 1;
    bytesize = 8;
    qzstrncpy(bytename, "8", sizeof bytename);
    debug(F101, "ftpopen form mode stru", "", form * 100 + mode * 10 + stru);
    if (ftp_log)
        ftp_autologin(hostb);
    if (connected) {
        dologftp();
        passivemode = ftp_psv;
        sendport = ftp_spc;
        mdtmok = sizeok = stouarg = 1;
        typesent = 0;
        ftpbufalloc();
    }
    return 1;
}

// FTP OPEN: the switches of one OPEN.
static const kwentry ftpswitab[] = {
    {"/account", 4, KW_ARG},  {"/active", 5, 0},   {"/anonymous", 1, 0},
    {"/noinit", 8, 0},        {"/nologin", 9, 0},  {"/passive", 6, 0},
    {"/password", 2, KW_ARG}, {"/user", 3, KW_ARG}, {"", 0, 0}};
static constexpr int nftpswi = 8;

// The value of a switch after ":" or "=": the parser's status, 0 with *val set.
static int swvalue(const char *help, char **val)
{
    *val = nullptr;
    int x = cmfld(help, "", val, xxstring);
    if (x == CM_MISSING) {
        *val = nullptr;
        return 0;
    }
    return x < 0 ? x : 0;
}

int openftp(const char *host, int secure)
{
    debug(F110, "ftp open", host, 0);
    makestr(&ftp_logname, nullptr);
    anonymous = 0;
    ftpnoinit = 0;
    if (sav_psv > -1) {
        ftp_psv = sav_psv;
        sav_psv = -1;
    }
    if (sav_log > -1) {
        ftp_log = sav_log;
        sav_log = -1;
    }
    char svc[256] = "";
    int psv = -1, login = -1, havesvc = 0;
    bool first = true;
    int rc = 0;
    for (;;) {
        fielddesc sw {}, sv {}, cf {};
        cmfdbi(&cf, FC_CFM, "", "", "", 0, 0, nullptr, nullptr, nullptr);
        cmfdbi(&sw, FC_KEY,
               first ? "Service name or port;\n or switch"
                     : "\nCarriage return to confirm to command, or switch",
               "", "", nftpswi, KWO_SWITCH, xxstring, ftpswitab, havesvc ? &cf : &sv);
        cmfdbi(&sv, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, &cf);
        int x = cmfdb(&sw);
        first = false;
        if (x < 0) {
            rc = x;
            break;
        }
        if (cmresult.fcode == FC_CFM)
            break;
        if (cmresult.fcode == FC_FLD) {
            qzstrncpy(svc, cmresult.sresult, sizeof svc);
            havesvc = 1;
            continue;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int v = cmresult.nresult;
        bool takes = (cmresult.kwflags & KW_ARG) != 0;
        if (!takes && hasval) {
            qzxprintf("?This switch does not take arguments\n");
            rc = -9;
            break;
        }
        if (takes && !hasval) {
            qzxprintf("?This switch requires an argument\n");
            rc = -9;
            break;
        }
        char *val = nullptr;
        switch (v) {
        case 4:
            if ((rc = swvalue("Account for FTP server", &val)) < 0)
                break;
            makestr(&ftp_acc, val && *val ? val : nullptr);
            break;
        case 5: psv = 0; break;
        case 6: psv = 1; break;
        case 1:
            anonymous = 1;
            if (login == 0)
                login = -1;
            break;
        case 8: ftpnoinit = 1; break;
        case 9:
            anonymous = 0;
            makestr(&ftp_logname, nullptr);
            login = 0;
            break;
        case 2:
            if ((rc = swvalue("Password for FTP server", &val)) < 0)
                break;
            makestr(&ftp_tmp, val && *val ? val : nullptr);
            if (!anonymous)
                debok = 0;
            if (login == 0)
                login = -1;
            break;
        case 3:
            if ((rc = swvalue("Username for FTP server", &val)) < 0)
                break;
            makestr(&ftp_logname, val && *val ? val : nullptr);
            anonymous = 0;
            login = 1;
            break;
        default: break;
        }
        if (rc < 0)
            break;
    }
    if (rc < 0) {
        droptmp();
        makestr(&ftp_logname, nullptr);
        return rc;
    }
    if (psv >= 0) {
        sav_psv = ftp_psv;
        ftp_psv = psv;
    }
    if (login >= 0) {
        sav_log = ftp_log;
        ftp_log = login;
    }
    int ok = 0;
    const char *h = host ? host : "";
    auto attempt = [&](const char *name) {
        if (ftp_testing)
            qzxprintf(" ftp open trying \"%s %s\"...\n", name, svc);
        return ftpopen(name, svc, secure);
    };
    if (*h == '=') {
        ok = attempt(h + 1);
    } else if (isdigit((unsigned char)*h) || lunet(h) <= 0) {
        ok = attempt(h);
    } else {
        bool tried = false;
        for (int i = 0; i < nhcount && i < MAXNETHITS && !ok; i++) {
            if (nh_p2[i] && *nh_p2[i] && strcasecmp(nh_p2[i], "tcp/ip"))
                continue;
            if (!nh_p[i])
                continue;
            tried = true;
            ok = attempt(nh_p[i]);
        }
        if (!tried)
            ok = attempt(h);
    }
    success = ok;
    droptmp();
    if (!success)
        makestr(&ftp_logname, nullptr);
    return success;
}

// ---- FTP USER -----------------------------------------------------------------------

int doftpusr()
{
    ftpkeep dk(debok, 0);
    char *s = nullptr;
    char user[FTPUSERL + 1], pass[FTPPWDL + 1] = "", acct[FTPACCTL + 1] = "";
    int x = cmfld("Remote username or ID", uidget(), &s, xxstring);
    if (x < 0)
        return x;
    qzstrncpy(user, s, sizeof user);
    x = cmfld("Remote password", "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    bool havepass = false;
    if (x >= 0 && s && *s) {
        qzstrncpy(pass, s, sizeof pass);
        havepass = true;
    } else if (pwflg && pwbuf[0]) {
        qzstrncpy(pass, pwbuf, sizeof pass);
        havepass = true;
    }
    if (x >= 0) {
        x = cmtxt("Remote account\n or Enter or CR to confirm the command", "", &s, xxstring);
        if (x < 0) {
            ftp_wipe(pass, sizeof pass);
            return x;
        }
        qzstrncpy(acct, s, sizeof acct);
    }
    if (!connected) {
        ftp_wipe(pass, sizeof pass);
        qzxprintf("?No FTP control connection\n");
        return -9;
    }
    if (ftp_testing)
        qzxprintf(" ftp user \"%s\" password \"%s\"...\n", user, havepass ? "XXXX" : "");
    bool acctsent = false;
    success = 0;
    int n = ftpcmd("USER", user, -1, -1, ftp_vbm);
    if (n == 2) {
        n = ftpcmd("PASS", "dummy", -1, -1, ftp_vbm);
    } else if (n == 3) {
        if (!havepass)
            readpass(" Password: ", pass, FTPPWDL);
        n = ftpcmd("PASS", pass, -1, -1, ftp_vbm);
        ftp_wipe(pass, sizeof pass);
        if (n == 3) {
            if (!acct[0])
                readpass(" Account: ", acct, FTPACCTL);
            n = ftpcmd("ACCT", acct, -1, -1, ftp_vbm);
            acctsent = true;
        }
    }
    ftp_wipe(pass, sizeof pass);
    if (n != 2) {
        qzxprintf("Login failed.\n");
        dologftp();
        return success = 0;
    }
    success = 1;
    if (acct[0] && !acctsent && ftpcmd("ACCT", acct, -1, -1, ftp_vbm) != 2)
        success = 0;
    if (success) {
        makestr(&ftp_logname, user);
        loggedin = 1;
        ftp_init();
    }
    dologftp();
    return success;
}

// ---- Rename -------------------------------------------------------------------------

int ftp_rename(const char *from, const char *to)
{
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    if (ftpcmd("RNFR", from, lcs, rcs, ftp_vbm) != 3)
        return 0;
    return ftpcmd("RNTO", to, lcs, rcs, ftp_vbm) == 2;
}

int doftpren()
{
    char *s = nullptr;
    char from[QZ_PATHBUF];
    int x = cmfld("Remote filename", "", &s, xxstring);
    if (x < 0)
        return x;
    qzstrncpy(from, brstrip(s), sizeof from);
    x = cmfld("New name for remote file", "", &s, xxstring);
    if (x < 0)
        return x;
    char to[QZ_PATHBUF];
    qzstrncpy(to, brstrip(s), sizeof to);
    if ((x = cmcfm()) < 0)
        return x;
    if (!*from || !*to) {
        qzxprintf("?Filename required but not given\n");
        return -9;
    }
    if (!connected) {
        qzxprintf("?No FTP control connection\n");
        return -9;
    }
    if (ftp_testing)
        qzxprintf(" ftp rename \"%s\" (to) \"%s\"...\n", from, to);
    return success = ftp_rename(from, to);
}

// ---- Reset --------------------------------------------------------------------------

int doftpres()
{
    int x = cmcfm();
    if (x < 0)
        return x;
    if (!connected) {
        qzxprintf("?No FTP control connection\n");
        return -9;
    }
    if (ftp_testing)
        qzxprintf(" ftp reset...\n");
    // Replies already waiting belong to earlier commands.
    for (;;) {
        struct pollfd p {};
        p.fd = csocket;
        p.events = POLLIN;
        int r = poll(&p, 1, 0);
        if (r < 0) {
            qzxperror("reset");
            lostpeer();
            return success = 0;
        }
        if (r == 0)
            break;
        if (getreply(0, -1, -1, ftp_vbm, 0) == 4 && !connected)
            return success = 0;
    }
    success = ftpcmd("REIN", nullptr, -1, -1, ftp_vbm) == 2;
    if (success)
        loggedin = 0;
    return success;
}

// ---- Close --------------------------------------------------------------------------

int ftpclose()
{
    if (!connected)
        return 0;
    if (ftp_testing)
        qzxprintf(" ftp closing %s...\n", strval(ftp_host, ""));
    if (!ftp_vbm && !quiet)
        printlines = 1;
    {
        // A server that does not answer QUIT must not hold up CLOSE or the exit.
        ftpkeep w(ftpctlwait, 10000);
        ftpcmd("QUIT", nullptr, -1, -1, ftp_vbm);
    }
    printlines = 0;
    ftpctlclose();
    connected = anonymous = loggedin = 0;
    mdtmok = sizeok = featok = stouarg = 1;
    typesent = 0;
    dropdata();
    ftp_cpl = ftp_dpl = 1;
    ftplogend();
    if (autolocus && !ftp_cmdlin && !quitting)
        setlocus(1, 1);
    return 1;
}

int ftpbye()
{
    ftpclose();
    return 1;
}
