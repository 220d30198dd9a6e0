// Opening and closing connections: SET LINE/PORT, SET HOST and the direct host
// commands, the question before an active connection is dropped, and the close.
#include "conn/connections.h"
#include "cmd/parser.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/proto_table.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "xfercmd/display.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int local = 0;
int network = 0;
int nettype = 1;
int netsave = -1;
int mdmsav = -1;
char *slmsg = nullptr;
int sl_uid_saved = 0, sl_tn_saved = 0;
int sl_tn_wait = 0;
char sl_uidbuf[UIDBUFLEN] = "";
static char *tmpusrid = nullptr;

const char *const cxname[NCXNAME] = {"remote", "direct-serial", "modem", "tcp/ip", "x.25", "decnet",
                                     "lat", "netbios", "named-pipe", "ssh", "pipe"};

static const kwentry shtab[] = {
    {"/command", 10, KW_HIDDEN}, {"/connect", 0, 0},       {"/network-type", 13, KW_ARG},
    {"/nowait", 23, 0},          {"/pipe", 10, 0},         {"/pty", 24, 0},
    {"/server", 1, 0},           {"/timeout", 9, KW_ARG},  {"/userid", 20, KW_ARG},
    {"/wait", 22, 0},            {"", 0, 0}};
static constexpr int nshtab = 10;
static const kwentry shteltab[] = {
    {"/nowait", 23, 0}, {"/timeout", 9, KW_ARG}, {"/userid", 20, KW_ARG}, {"/wait", 22, 0}, {"", 0, 0}};
static constexpr int nshteltab = 4;
static const kwentry tcprawtab[] = {{"/default", 255, KW_HIDDEN}, {"/no-telnet-init", 0, 0},
                                    {"/none", 0, KW_HIDDEN},      {"/raw-socket", 8, 0},
                                    {"/rlogin", 6, 0},            {"/telnet", 1, 0},
                                    {"", 0, 0}};
static constexpr int ntcprawtab = 6;
static const kwentry psltab[] = {{"/connect", 0, 0}, {"/server", 1, 0}, {"", 0, 0}};
static constexpr int npsltab = 2;

static constexpr int SRVBUFL = 63;    // service names and user IDs of one command
static constexpr int HOSTCPYL = 974;  // a host as typed
static constexpr int SSHCMDBUFL = 32772;   // the ssh command line

void setslmsg(const char *s)
{
    makestr(&slmsg, s && *s ? s : nullptr);
}

void slrestor()
{
    if (sl_uid_saved) {
        qzstrncpy(uidget(), sl_uidbuf, UIDBUFLEN);
        sl_uid_saved = 0;
    }
    if (sl_tn_saved) {
        tn_wait_flg = sl_tn_wait;
        sl_tn_saved = 0;
    }
}

static int cx_fail(int msg, const char *text)
{
    setslmsg(text);
    if (msg) {
        qzxprintf("?%s\n", text);
        slrestor();
        return -9;
    }
    slrestor();
    success = 0;
    return 0;
}

// Runs "on_open" or "on_close" to completion when it is defined.
static void runhook(const char *name, const char *arg)
{
    if (nmac <= 0)
        return;
    int x = mlook(mactab, name, nmac);
    if (x >= 0 && dodo(x, const_cast<char *>(arg), cmdstk[cmdlvl].ccflgs) > 0)
        parser(1);
}

// A yes-or-no answer from the keyboard, with no default; an error counts as no.
static int askok(const char *question)
{
    concb((char)escape);
    for (;;) {
        qzxprintf("%s", question);
        std::fflush(stdout);
        char ans[8];
        int n = 0, c;
        while ((c = coninc(0)) >= 0 && c != '\r' && c != '\n') {
            if ((c == 8 || c == 127) && n > 0) {
                n--;
                qzxprintf("\b \b");
            } else if (c >= ' ' && n < (int)sizeof ans - 1) {
                ans[n++] = (char)c;
                qzxprintf("%c", c);
            }
            std::fflush(stdout);
        }
        qzxprintf("\n");
        if (c < 0)
            return 0;
        ans[n] = '\0';
        for (char *p = ans; *p; p++)
            *p = (char)std::tolower((unsigned char)*p);
        if (n && !std::strncmp("yes", ans, (size_t)n) && n <= 3)
            return 1;
        if (n && !std::strncmp("no", ans, (size_t)n) && n <= 2)
            return 0;
        qzxprintf("Please answer yes or no\n");
    }
}

int hupok(int x)
{
    if (backgrd || !local || (!x && !exithangup) || xitwarn == 0)
        return 1;
    char msg[256];
    msg[0] = '\0';
    if (network) {
        if (!haveline || ttchk() < 0) {
            if (!x && xitwarn == 2)
                qzstrncpy(msg, "No active connections", sizeof msg);
        } else if (!std::strcmp(ttname, "*")) {
            qzstrncpy(msg, " An incoming network connection might still be active.\n", sizeof msg);
        } else {
            qzmakmsg(msg, sizeof msg, " A network connection to ", ttname,
                     " might still be active.\n", nullptr);
        }
    } else {
        int cd = 0;
        if (carrier != 0) {
            int m = ttgmdm();
            cd = m >= 0 ? (m & 4) != 0 : ttchk() >= 0;
        }
        if (haveline && exithangup && cd)
            qzmakmsg(msg, sizeof msg, " A serial connection might still be active on ", ttname,
                     ".\n", nullptr);
        else if (!x && xitwarn == 2)
            qzstrncpy(msg, "No active connections", sizeof msg);
    }
    if (!msg[0])
        return 1;
    size_t n = std::strlen(msg);
    qzxprintf("%s%s", msg, n && msg[n - 1] == '\n' ? "" : "\n");
    return askok(x ? "OK to close? " : "OK to exit? ");
}

int clsconnx(int ask)
{
    int x = 0;
    if (local) {
        if (ask && !hupok(1))
            return -1;
        ttflui();
        mdmhup();
        if (network && msgflg)
            qzxprintf(" Closing connection\n");
        ttclos(0);
        x = 1;
        if (wasclosed) {
            whyclosed = 1;
            runhook("on_close", "1");
            whyclosed = wasclosed = 0;
        }
    }
    dologend();
    haveline = 0;
    if (mdmtyp < 0) {
        mdmtyp = mdmsav > -1 ? mdmsav : 0;
        mdmsav = -1;
    }
    network = 0;
    if (oldplex > -1) {
        duplex = oldplex;
        oldplex = -1;
    }
    qzstrncpy(ttname, dftty, TTNAMLEN + 1);
    local = dfloc;
    if (local) {
        cxtype = 1;
        speed = ttgspd();
    } else {
        cxtype = 0;
        speed = -1;
    }
    if (!setreliable)
        reliable = xreliable > -1 ? xreliable : 2;
    setflow();
    return x;
}

// The close that the open functions use: never handed to the file-transfer client.
static int clskconnx(int ask) { return clsconnx(ask); }

// After an open: "on_open", then CONNECT or server mode when asked for.
static int afteropen(int conn, int srv, int msg)
{
    if (local) {
        runhook("on_open", ttname);
        if (!local) {
            success = 1;
            return 1;
        }
    }
    if (conn) {
        if (msg && cmdlvl > 0)
            prepop();
        dialsta = -1;
        success = doconect(0, cmdlvl == 0 ? 1 : 0);
        if (ttchk() < 0)
            dologend();
        return success;
    }
    if (srv) {
        sstate = 'x';
        if (local && fdispla == 0)
            fdispla = 1;
    }
    dialsta = -1;
    success = 1;
    return 1;
}

static int cx_serial(const char *device, int conn, int srv, int, int quiet1)
{
    int msg = !quiet && msgflg && !quiet1;
    success = 0;
    dialsta = -1;
    if (clskconnx(1) < 0) {
        success = 0;
        return 0;
    }
    int lcl = -1;
    if (!device || !*device) {
        device = dftty;
        lcl = dfloc;
    }
    qzstrncpy(ttname, device, TTNAMLEN + 1);
    errno = 0;
    int r = ttopen(ttname, &lcl, mdmtyp, 0);
    int e = errno;
    network = 0;
    if (r < 0) {
        switch (r) {
        case -2:
            setslmsg("Timed out - no carrier");
            if (msg) {
                qzxprintf("?%s\n", slmsg);
                if (hints)
                    qzxprintf("\n*************************\n"
                              "HINT (Use SET HINTS OFF to suppress future hints):\n"
                              "Try SET CARRIER OFF and SET LINE again, or else\n"
                              "SET MODEM, SET LINE, and then DIAL.\n"
                              "*************************\n\n");
            }
            break;
        case -3:
            setslmsg("Access to lock denied");
            if (msg)
                qzxprintf("Sorry, write access to UUCP lockfile directory denied.\n");
            break;
        case -4:
            setslmsg("Access to device denied");
            if (msg)
                qzxprintf("Sorry, access to device denied: %s\n", ttname);
            break;
        case -5:
            setslmsg("Device is in use or unavailable");
            if (msg)
                qzxprintf("Sorry, device is in use: %s\n", ttname);
            break;
        default:
            setslmsg("Device open failed");
            if (e) {
                setslmsg(std::strerror(e));
                if (msg)
                    qzxprintf("Connection to %s failed: %s\n", ttname, slmsg);
            } else if (msg) {
                qzxprintf("Sorry, can't open connection: %s\n", ttname);
            }
        }
        local = dfloc;
        qzstrncpy(ttname, dftty, TTNAMLEN + 1);
        haveline = 0;
        mdmtyp = mdmsav > -1 ? mdmsav : 0;
        mdmsav = -1;
        speed = ttgspd();
        return msg ? -9 : 0;
    }
    cxtype = mdmtyp > 0 ? 2 : 1;
    speed = ttgspd();
    if (lcl > -1)
        local = lcl;
    setslmsg(nullptr);
    reliable = 0;
    setflow();
    haveline = 1;
    dologline();
    return afteropen(conn, srv, msg);
}

// A proxy that asked for authentication (401 or 407): the user name and passphrase are
// asked for and tried, once per answer, in place of the proxy settings, which are put
// back afterwards; the typed values are wiped. The result of the last open, or -1.
static int proxyauth(const char *addr, int *lcl, int nett, int *err)
{
    int r = -1;
    while (tcp_http_proxy && *tcp_http_proxy &&
           (tcp_http_proxy_errno == 401 || tcp_http_proxy_errno == 407)) {
        char uid[256] = "", pwd[256] = "";
        qzxprintf("Proxy Server Authentication Required\n");
        readtext("Proxy Userid: ", uid, sizeof uid);
        if (!uid[0])
            break;
        readpass("Proxy Passphrase: ", pwd, sizeof pwd);
        char *su = tcp_http_proxy_user, *sp = tcp_http_proxy_pwd;
        tcp_http_proxy_user = uid;
        tcp_http_proxy_pwd = pwd;
        qzstrncpy(ttname, addr, TTNAMLEN + 1);
        *lcl = -1;
        errno = 0;
        r = ttopen(ttname, lcl, nett, 0);
        *err = errno;
        tcp_http_proxy_user = su;
        tcp_http_proxy_pwd = sp;
        volatile char *v = pwd;
        for (size_t i = 0; i < sizeof pwd; i++)
            v[i] = 0;
        std::memset(uid, 0, sizeof uid);
        if (r >= 0)
            break;
    }
    return r;
}

int cx_net(int net, int protocol, const char *xhost, const char *svc, const char *username,
           int wait, int conn, int srv, int, int quiet1)
{
    int msg = !quiet && msgflg && !quiet1;
    char host[HOSTCPYL + 1], service[SRVBUFL + 1];
    if (std::strlen(xhost ? xhost : "") > HOSTCPYL)
        return cx_fail(msg, "Host name too long");
    if (std::strlen(svc ? svc : "") > SRVBUFL)
        return cx_fail(msg, "Service name too long");
    qzstrncpy(host, xhost ? xhost : "", sizeof host);
    qzstrncpy(service, svc ? svc : "", sizeof service);
    const char *hp = host;
    int nmatch = 0;
    if (*hp == '=') {
        hp++;
        while (*hp == ' ')
            hp++;
    } else if (nnetdir > 0 && *hp) {
        nmatch = lunet(hp);
        if (nmatch < 0)
            return cx_fail(msg, "Network directory lookup error");
    }
    if (clskconnx(1) < 0)
        return cx_fail(msg, "Error closing previous connection");
    if (!*hp) {
        setflow();
        haveline = 1;
        dologend();
        success = 1;
        return 1;
    }
    if (mdmsav < 0)
        mdmsav = mdmtyp;
    mdmtyp = -net;

    if (msg && nmatch > 1) {
        qzxprintf("%d entr%s found for \"%s\"%s\n", nmatch, nmatch == 1 ? "y" : "ies", hp, ":");
        for (int i = 0; i < nmatch; i++) {
            qzxprintf("%3d. %-12s => %-9s %s", i + 1, n_name ? n_name : "", nh_p2[i], nh_p[i]);
            for (auto &x : nh_px)
                if (x[i])
                    qzxprintf(" %s", x[i]);
            qzxprintf("\n");
        }
    }
    int attempts = nmatch > 0 ? nmatch : 1;
    int r = -1, lcl = -1;
    for (int i = 0; i < attempts; i++) {
        char addr[TTNAMLEN + 1];
        int tnet = net;
        const char *user = username && *username ? username : nullptr;
        if (nmatch == 0) {
            if ((net == 1 || net == 16) && service[0]) {
                if (std::strlen(hp) + 1 + std::strlen(service) > TTNAMLEN)
                    return cx_fail(msg, "Host name too long");
                qzmakmsg(addr, sizeof addr, hp, ":", service, nullptr);
            } else {
                qzstrncpy(addr, hp, sizeof addr);
            }
        } else {
            int idx = 0;
            int y = lookup(netcmd, nh_p2[i], nnets, &idx);
            if (y < 0) {
                setslmsg("Network type not supported");
                if (msg)
                    qzxprintf("Error - network type \"%s\" not supported\n", nh_p2[i]);
                continue;
            }
            tnet = y == 1 && net == 16 ? 16 : y;
            if (std::strlen(nh_p[i]) > TTNAMLEN) {
                setslmsg("Host name too long");
                if (msg)
                    qzxprintf("?%s\n", slmsg);
                continue;
            }
            qzstrncpy(addr, nh_p[i], sizeof addr);
            if (tnet == 1) {
                char svcaddr[SRVBUFL + 1] = "";
                if (char *c = std::strchr(addr, ':')) {
                    qzstrncpy(svcaddr, c + 1, sizeof svcaddr);
                    *c = '\0';
                }
                const char *sv = service;
                if (!service[0])
                    sv = svcaddr[0] ? svcaddr : (nh_px[0][i] ? nh_px[0][i] : "");
                if (!*sv)
                    sv = protocol == 6 ? "login" : "telnet";
                if (std::strlen(addr) + 1 + std::strlen(sv) > TTNAMLEN) {
                    setslmsg("Host name too long");
                    continue;
                }
                qzstrncat(addr, ":", sizeof addr);
                qzstrncat(addr, sv, sizeof addr);
                if (!user && nh_px[1][i])
                    user = nh_px[1][i];
                if (protocol == 6 && !user && !uidget()[0])
                    return cx_fail(msg, "Username required");
            }
        }
        mdmtyp = -tnet;
        if (tnet == 1) {
            ttnproto = protocol;
            if (user) {
                if (!sl_uid_saved) {
                    qzstrncpy(sl_uidbuf, uidget(), UIDBUFLEN);
                    sl_uid_saved = 1;
                }
                qzstrncpy(uidget(), user, UIDBUFLEN);
            }
            if (!sl_tn_saved) {
                sl_tn_wait = tn_wait_flg;
                sl_tn_saved = 1;
            }
            tn_wait_flg = wait;
        }
        qzstrncpy(ttname, addr, TTNAMLEN + 1);
        lcl = -1;
        errno = 0;
        r = ttopen(ttname, &lcl, -tnet, 0);
        int e = errno;
        if (r < 0 && tnet == 1)
            r = proxyauth(addr, &lcl, -tnet, &e);
        if (r >= 0) {
            net = tnet;
            break;
        }
        slrestor();
        setslmsg("Network connection failure");
        // ttname holds the name as the transport cleaned it: never a password
        if (e) {
            setslmsg(std::strerror(e));
            if (msg)
                qzxprintf("Can't connect to %s\n", ttname);
        } else if (msg) {
            qzxprintf("Can't open connection to %s\n", ttname);
        }
    }
    if (r < 0) {
        local = dfloc;
        qzstrncpy(ttname, dftty, TTNAMLEN + 1);
        speed = ttgspd();
        network = 0;
        haveline = 0;
        mdmtyp = mdmsav > -1 ? mdmsav : 0;
        mdmsav = -1;
        success = 0;
        return 0;
    }
    success = 1;
    dialsta = -1;
    switch (net) {
    case 1: case 2: cxtype = 3; break;
    case 3: case 7: case 13: case 14: cxtype = 4; break;
    case 8: cxtype = 7; break;
    case 9: cxtype = 6; break;
    case 16: cxtype = 10; duplex = 0; break;
    default: cxtype = 9;
    }
    if (lcl > -1)
        local = lcl;
    setslmsg(nullptr);
    network = mdmtyp < 0;
    reliable = 0;
    if (net == 1) {
        ctlp[255] = 1;
        if (!setreliable)
            reliable = istncomport() ? 0 : 1;
    }
    setflow();
    haveline = 1;
    dolognet();
    return afteropen(conn, srv, msg && !quiet);
}

// The value of a switch after ":" or "=", checked against the switch's kind.
static int swcheck(const fieldresult &r, bool *bad)
{
    int c = cmgbrk();
    bool has = c == ':' || c == '=';
    *bad = false;
    if ((r.kwflags & KW_ARG) && !has) {
        qzxprintf("?This switch requires an argument\n");
        *bad = true;
    } else if (!(r.kwflags & KW_ARG) && has) {
        qzxprintf("?This switch does not take arguments\n");
        *bad = true;
    }
    return *bad ? -9 : 0;
}

static int setline_serial()
{
    int conn = 0, srv = 0;
    fielddesc sw{}, tx{};
    cmfdbi(&sw, FC_KEY, "Device name, or switch", "", "", npsltab, KWO_SWITCH, xxstring, psltab,
           &tx);
    cmfdbi(&tx, FC_TXT, "", dftty, "", 0, 0, xxstring, nullptr, nullptr);
    for (;;) {
        int x = cmfdb(&sw);
        if (x < 0)
            return x;
        if (cmresult.fdbaddr == &sw) {
            bool bad;
            if (swcheck(cmresult, &bad) < 0)
                return -9;
            if (cmresult.nresult == 0) {
                conn = 1;
                srv = 0;
            } else {
                srv = 1;
                conn = 0;
            }
            continue;
        }
        break;
    }
    char dev[TTNAMLEN + 1];
    if (std::strlen(cmresult.sresult ? cmresult.sresult : "") > TTNAMLEN) {
        qzxprintf("?Sorry, too long - max = %d\n", TTNAMLEN);
        setslmsg("Internal error");
        return -9;
    }
    qzstrncpy(dev, cmresult.sresult ? cmresult.sresult : "", sizeof dev);
    return cx_serial(dev, conn, srv, 1, 0);
}

// A ":" in the host splits off the service: 1 split, 0 no colon, -9 too long.
static int splitsvc(char *hostbuf, char *service)
{
    char *colon = std::strchr(hostbuf, ':');
    if (!colon)
        return 0;
    if (std::strlen(colon + 1) > SRVBUFL) {
        qzxprintf("?Sorry, too long - max = %d\n", SRVBUFL);
        setslmsg("Internal error");
        return -9;
    }
    qzstrncpy(service, colon + 1, SRVBUFL + 1);
    *colon = '\0';
    return 1;
}

// SSH: the configured ssh command with the rest of the line runs on a pseudo-terminal,
// and the terminal session follows.
static int setlin_ssh(int zz)
{
    if (nopush) {
        setslmsg("Access to external commands is disabled");
        qzxprintf("?Sorry, access to external commands is disabled\n");
        return -9;
    }
    const char *sc = sshcmd && *sshcmd ? sshcmd : defsshcmd;
    char *rest = nullptr;
    int x = cmtxt("Optional switches and hostname", "", &rest, xxstring);
    if (x < 0)
        return x;
    if (!rest || !*rest) {
        qzxprintf("?SSH to where?\n");
        return -9;
    }
    static char sshline[SSHCMDBUFL];
    if (std::strlen(sc) + 1 >= sizeof sshline) {
        qzxprintf("?Too long\n");
        return -9;
    }
    qzmakmsg(sshline, sizeof sshline, sc, " ", rest, nullptr);
    return cx_net(15, 0, sshline, "", nullptr, 0, 1, 0, zz, 0);
}

int setlin(int xx, int zz, int fc)
{
    if (nolocal) {
        setslmsg("Making connections is disabled");
        qzxprintf("?Sorry, making connections is disabled\n");
        return -9;
    }
    if (netsave > -1) {
        nettype = netsave;
        netsave = -1;
    }
    makestr(&tmpusrid, nullptr);
    autoflow = 1;
    if (xx == XYLINE)
        return setline_serial();

    int conn = fc || !zz, srv = 0, wait = -1;
    char *s = nullptr;
    if (xx == XXSSH)
        return setlin_ssh(zz);
    int net = nettype;
    const char *help = (net == 1 || net == 2 || net == 16) ? "Hostname, ip-address, or switch"
                       : (net == 11 || net == 15)          ? "Command, or switch"
                                                           : "Host or switch";
    const kwentry *swtab = zz ? shtab : ((ttnproto == 1 || ttnproto == 7) ? shteltab : nullptr);
    int nsw = zz ? nshtab : nshteltab;
    char hostbuf[HOSTCPYL + 2] = "";
    bool oneword = false;
    for (;;) {
        bool word = net == 1 || net == 4 || net == 9 || net == 16;
        fielddesc sw{}, fl{};
        const char *fhelp = (net == 11 || net == 15) ? "Command" : "Host";
        cmfdbi(&fl, word ? FC_FLD : FC_TXT, swtab ? fhelp : help, "", "", 0, 0, xxstring, nullptr,
               nullptr);
        cmfdbi(&sw, FC_KEY, help, "", "", nsw, KWO_SWITCH, xxstring, swtab, &fl);
        int x = cmfdb(swtab ? &sw : &fl);
        if (x < 0)
            return x;
        if (cmresult.fdbaddr != &sw) {
            oneword = word;
            s = cmresult.sresult;
            break;
        }
        bool bad;
        if (swcheck(cmresult, &bad) < 0)
            return -9;
        switch (cmresult.nresult) {
        case 0: conn = 1; srv = 0; break;
        case 1: srv = 1; conn = 0; break;
        case 10: case 24:
            if (netsave < 0)
                netsave = nettype;
            net = nettype = cmresult.nresult == 10 ? 11 : 15;
            break;
        case 13: {
            int y = cmkey(netcmd, nnets, "", "tcp/ip", xxstring);
            if (y < 0)
                return y;
            net = nettype = y;
            break;
        }
        case 9: {
            char *t = nullptr;
            if ((x = cmfld("Seconds", "", &t, xxstring)) < 0)
                return x;
            break;
        }
        case 20: {
            char *t = nullptr;
            if ((x = cmfld("Userid", "", &t, xxstring)) < 0 && x != -3)
                return x;
            if (t && std::strlen(t) > SRVBUFL) {
                qzxprintf("?Sorry, too long - max = %d\n", SRVBUFL);
                setslmsg("Internal error");
                return -9;
            }
            makestr(&tmpusrid, t);
            break;
        }
        case 22: wait = 1; break;
        case 23: wait = 0; break;
        }
    }
    if ((net == 11 || net == 15) && nopush) {
        setslmsg("Access to external commands is disabled");
        qzxprintf("?Sorry, access to external commands is disabled\n");
        return -9;
    }
    if (std::strlen(s ? s : "") > HOSTCPYL) {
        qzxprintf("?Sorry, too long - max = %d\n", HOSTCPYL);
        setslmsg("Internal error");
        return -9;
    }
    qzstrncpy(hostbuf, s ? s : "", sizeof hostbuf);
    int r;
    if (net == 11 || net == 15) {
        if (oneword) {
            char *rest = nullptr;
            int x = cmtxt("Rest of command", "", &rest, xxstring);
            if (x < 0)
                return x;
            if (rest && *rest) {
                if (std::strlen(hostbuf) + 1 + std::strlen(rest) > HOSTCPYL) {
                    qzxprintf("?Too long\n");
                    return -9;
                }
                qzstrncat(hostbuf, " ", sizeof hostbuf);
                qzstrncat(hostbuf, rest, sizeof hostbuf);
            }
        }
        r = cx_net(net, 0, brstrip(hostbuf), "", nullptr, 0, conn, srv, zz, 0);
    } else {
        char service[SRVBUFL + 1] = "";
        int proto = 0;
        bool rlog = ttnproto == 6 || (ttnproto >= 14 && ttnproto <= 17);
        char typed[HOSTCPYL + 2];
        qzstrncpy(typed, hostbuf, sizeof typed);
        if (hostbuf[0]) {
            int sp = splitsvc(hostbuf, service);
            if (sp < 0)
                return sp;
            if (rlog) {
                // rlogin: the protocol's own service unless one came, then the remote user
                if (!sp)
                    qzstrncpy(service, ttnproto == 6 ? "login"
                                       : ttnproto == 14 || ttnproto == 16 ? "klogin"
                                                                          : "eklogin",
                              sizeof service);
                if (cmflgs != 1) {
                    char *t = nullptr;
                    int x = cmfld("Userid on remote system", uidget(), &t, xxstring);
                    if (x < 0 && x != -3)
                        return x;
                    if (t && std::strlen(t) > SRVBUFL) {
                        qzxprintf("Sorry, too long\n");
                        setslmsg("Internal error");
                        return -9;
                    }
                    if (t && *t)
                        makestr(&tmpusrid, t);
                }
            } else if (!sp) {
                const char *dflt = ttnproto == 7 ? "quenzo" : ttnproto == 6 ? "login" : "";
                const char *shelp = ttnproto == 6 ? "TCP service name or number,\n or carriage "
                                                    "return for rlogin (513)"
                                                  : "TCP service name or number";
                char *t = nullptr;
                int x = cmfld(shelp, dflt, &t, xxstring);
                if (x < 0 && x != -3)
                    return x;
                if (t && std::strlen(t) > SRVBUFL) {
                    qzxprintf("?Sorry, too long - max = %d\n", SRVBUFL);
                    setslmsg("Internal error");
                    return -9;
                }
                qzstrncpy(service, t ? t : "", sizeof service);
            }
            const char *pd = ttnproto == 1 || ttnproto == 7 ? "/telnet"
                             : ttnproto == 6                ? "/rlogin"
                                                            : "/default";
            int y = cmkey(tcprawtab, ntcprawtab, "Switch", pd, xxstring);
            if (y < 0 && y != -3)
                return y;
            proto = y < 0 ? 255 : y;
            int x = cmcfm();
            if (x < 0)
                return x;
        } else {
            int x = cmcfm();
            if (x < 0)
                return x;
        }
        if (typed[0] && !hostbuf[0]) {
            // A name that is only a service (":23", "::1") names no host; the empty host
            // that means the default line is the one not typed at all.
            qzxfprintf(stderr, "Can't get address for %s\n", typed);
            setslmsg("Network connection failure");
            makestr(&tmpusrid, nullptr);
            success = 0;
            return 0;
        }
        r = cx_net(net, proto, hostbuf, service, tmpusrid, wait < 0 ? tn_wait_flg : wait, conn,
                   srv, zz, 0);
    }
    makestr(&tmpusrid, nullptr);
    return r;
}
