// Program entry and the start-up sequence: the order in which the system is built,
// the version text, the start-up phase runners run under the interrupt trap, and a few
// small start-up helpers.
#include "core/startup.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/service.h"
#include "core/strings.h"
#include "cmd/parser.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "charset/charsets.h"
#include "conn/connections.h"
#include "core/proto_table.h"
#include "interp/functions.h"
#include "settings/set.h"
#include "sys/auth.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "xfercmd/xfer.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

const char *qz_s_name = "C-Quenzo";
const char *qz_s_ver = "1.0.100";
long qz_l_ver = 100100;
const char *qz_s_who = "";
const char *qz_s_test = "Dev";
const char *qz_s_tver = "01";
const char *qz_s_date = "31 Dec 2026";
const char *qz_s_xver = "";
const char *qzxsys = " Linux";
long qz_l_xver = 0;

int xargc = 0, xargs = 0;
char **xargv = nullptr;
char *xarg0 = nullptr;
char *myname = nullptr;
int howcalled = I_AM_QUENZO;
char versio[VERSIOLEN] = "";
long vernum = 0, xvernum = 0;
unsigned char *keymap = nullptr;
char **macrotab = nullptr;
// Fixed at build time, so that a debug log opened by the pre-scan already shows it.
int byteorder = std::endian::native == std::endian::little ? 1 : 0;
int bigendian = std::endian::native == std::endian::little ? 0 : 1;
int havelfs = 0;
int initflg = 0;
char *cdmsgstr = nullptr;
char *cdmsgfile[8] = {};
int sstate = 0, zstate = 0;
char cmdfil[CMDFILL] = "";
int cfilef = 0;
char *clcmds = nullptr;
int iqsdcf = 0;
char *sndexcept[NSNDEXCEPT] = {}, *rcvexcept[NRCVEXCEPT] = {};
int cxflow[CXT_MAX] = {};

void makever()
{
    size_t l = std::strlen(qz_s_name) + std::strlen(qz_s_ver);
    qz_s_xver = qz_s_ver;
    qz_l_xver = qz_l_ver;
    if (l > 126) {
        qzstrncpy(versio, "C-Quenzo", VERSIOLEN);
        return;
    }
    qzmakmsg(versio, VERSIOLEN, qz_s_name, " ", qz_s_ver, nullptr);
    // Each part only when it is set and the whole still fits.
    auto add = [](const char *sep, const char *part) {
        if (!part || !*part)
            return false;
        if (std::strlen(versio) + std::strlen(sep) + std::strlen(part) >= VERSIOLEN)
            return false;
        qzstrncat(versio, sep, VERSIOLEN);
        qzstrncat(versio, part, VERSIOLEN);
        return true;
    };
    add("-", qz_s_who);
    if (add(" ", qz_s_test))
        add(".", qz_s_tver);
    add(", ", qz_s_date);
    vernum = qz_l_ver;
    xvernum = qz_l_xver;
    debug(F110, "Quenzo version", versio, 0);
}

// The channels allocate the same buffers on first use when start-up has not.
int getiobs()
{
    return zbufalloc();
}

void initxlist()
{
    for (int i = 0; i < NSNDEXCEPT; i++) {
        std::free(sndexcept[i]);
        sndexcept[i] = nullptr;
    }
    for (int i = 0; i < NRCVEXCEPT; i++) {
        std::free(rcvexcept[i]);
        rcvexcept[i] = nullptr;
    }
}

void initflow()
{
    // remote, direct-serial, modem, tcp/ip, x.25, decnet, lat, netbios, named-pipe, ssh, pipe
    static constexpr int dflt[CXT_MAX] = {0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < CXT_MAX; i++)
        cxflow[i] = dflt[i];
    flow = cxtype >= 0 && cxtype < CXT_MAX ? cxflow[cxtype] : 0;
}

int is_a_tty(int fd)
{
    if (ttfdflg > 0 || inserver)
        return 1;
    return isatty(fd);
}

int isabsolute(const char *name)
{
    return name && (name[0] == '/' || name[0] == '~');
}

// ---- Phase runners -----------------------------------------------------------------

// Runs the command levels pushed for a phase, acting on every start state returned.
static void runlevels()
{
    while (tlevel > -1) {
        sstate = parser(1);
        if (sstate)
            proto();
    }
}

void dotakeini(void *)
{
    cmdini();
    doinit();
    runlevels();
}

void failtakeini(void *)
{
    fixcmd();
    if (!cfilef) {
        conoll("Interrupted during initialization or command-line processing.");
        conoll("C-Quenzo quitting...");
    }
    doexit(1, -1);
}

void docmdfile(void *)
{
    addmac("\\%0", cmdfil);
    dotake(cmdfil);
    if (tlevel > -1) {
        cfilef = 1;
        runlevels();
    }
}

void failcmdfile(void *p)
{
    failtakeini(p);
}

void docmdline(void *)
{
    proto();
    if (!quiet)
        conoll("");
    if (cnflg) {
        cnflg = 0;
        doconect(0, 0);
        if (ttchk() < 0)
            dologend();
    }
}

void failcmdline(void *)
{
    if (cnflg) {
        doconect(0, 0);
        if (ttchk() < 0)
            dologend();
    }
}

void doicp(void *)
{
    if (clcmds) {
        if (addmac("cl_commands", clcmds) > -1) {
            int x = mxlook(mactab, "cl_commands", nmac);
            if (x > -1 && dodo(x, nullptr, CF_CMDL) > 0) {
                while (maclvl > -1) {
                    sstate = parser(1);
                    if (sstate)
                        proto();
                }
            }
        }
        herald();
    }
    for (;;) {
        sstate = parser(0);
        if (sstate)
            proto();
    }
}

void failicp(void *)
{
    fixcmd();
    clcmds = nullptr;   // the command-line commands never run twice
}

// ---- The start-up sequence ---------------------------------------------------------

static int personality(const char *name)
{
    static constexpr struct {
        const char *name;
        int who;
    } names[] = {{"telnet", I_AM_TELNET}, {"rlogin", I_AM_RLOGIN}, {"iqsd", I_AM_IQSD},
                 {"ftp", I_AM_FTP},       {"http", I_AM_HTTP},     {"quenzo-sshsub", I_AM_SSHSUB}};
    for (const auto &n : names)
        if (!qzstrcmp(name, n.name, -1, 0))
            return n.who;
    return I_AM_QUENZO;
}

// "--unb" to "--unbuffered": more than four characters, matched over its own length.
static int unbufarg(const char *a)
{
    size_t n = std::strlen(a);
    return n > 4 && n <= 12 && !qzstrcmp(a, "--unbuffered", (int)n, 0);
}

static void servicestart()
{
    if (isatty(0)) {
        // In service mode the console is the line, and none is open: the refusal must
        // reach the terminal it is refused at.
        inserver = 0;
        fatal("Internet Quenzo Service cannot be started at a terminal.");
    }
    xreliable = reliable = 1;
    flow = 0;
    bgset = 0;
    nopush = 1;
    parity = 0;
    cmdmsk = cmask = 255;
    if (inserver) {
        doiqsdinit();
        while (tlevel > -1)
            parser(1);   // start states returned here are not acted on
        iqsdcf = 1;
    }
    if (!iqlogopen)
        doiqlog();
    setbuf(stdout, nullptr);
    qzstrncpy(ttname, "0", TTNAMLEN);
    local = 0;
    qzxech = 1;
    if (ttopen(ttname, &local, mdmtyp, 0) < 0)
        fatal("can't initialize i/o");
    network = 0;
    ttmdm = -1;
    sstelnet = 1;
    ttnet = 1;
    ttnproto = 1;
    dbinit();
    int on = 1;
    int rc = setsockopt(0, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on);
    debug(F101, "main SO_OOBINLINE", "", rc);
    no_delay(0, tcp_nodelay);
    keepalive(0, tcp_keepalive);
    qz_linger(0, tcp_linger, tcp_linger_tmo);
    dontroute(0, tcp_dontroute);
    sendbuf(0, tcp_sendbuf);
    recvbuf(0, tcp_recvbuf);
    tn_ini();
}

static void commandline()
{
    sstate = cmdlin();
    if (haveurl)
        dourl();
    zstate = sstate;
    if (cflg) {
        doconect(0, 0);
        if (ttchk() < 0)
            dologend();
        cflg = 0;
    }
    if (sstate) {
        if (displa)
            concb((char)escape);
        setint();
        cc_execute(&cmjbuf, docmdline, failcmdline);
    }
    if ((zstate || cnflg) && !stayflg)
        doexit(0, xitsta);
    if (local) {
        if (cnflg && tn_exit && ttchk() < 0)
            doexit(0, xitsta);
        if (exitonclose) {
            if (network) {
                if (ttchk() < 0)
                    doexit(0, xitsta);
            } else if (carrier) {
                int m = ttgmdm();
                if (m >= 0 && !(m & 4))
                    doexit(0, xitsta);
            }
        }
    }
}

int qzmain(int argc, char **argv)
{
    priv_ini();   // privileges off before any file is touched; sysinit reports failures
    for (int i = 1; i < argc; i++)
        if (unbufarg(argv[i])) {
            setbuf(stdout, nullptr);
            break;
        }
    xargs = xargc = argc;
    xargv = argv;
    xarg0 = argv[0];
    char stripped[CMDFILL];
    qzstrncpy(stripped, argv[0] ? argv[0] : "", sizeof stripped);
    const char *base = std::strrchr(stripped, '/');
    makestr(&myname, base ? base + 1 : stripped);
    howcalled = personality(myname ? myname : "");

    makever();   // early too, so that a debug log opened by the pre-scan names the version
    cmdini();
    prescan();
    makever();

    keymap = static_cast<unsigned char *>(std::malloc(256));
    if (!keymap)
        fatal("main: no memory for keymap");
    macrotab = static_cast<char **>(std::calloc(256, sizeof(char *)));
    if (!macrotab)
        fatal("main: no memory for macrotab");
    for (int i = 0; i < 256; i++)
        keymap[i] = (unsigned char)i;

    havelfs = 1;

    if (sysinit() < 0)
        fatal("Can't initialize!");
    initflg = 1;
    getexedir();
    if (inserver)
        zsyslog();
    tn_set_modes();
    if (ttgwsiz() > 0 && tt_rows > 0 && tt_cols > 0) {
        cmd_rows = tt_rows;
        cmd_cols = tt_cols;
    }

    initflow();
    deferfloat();
    initxlist();
    initproto(1, "rx %s", "rx %s", nullptr, "sx %s", "sx -a %s", "rx %s", "rx %s");
    initproto(2, "rc %s", "rc %s", nullptr, "sx %s", "sx -a %s", "rc %s", "rc %s");
    initproto(3, "rb", "rb", nullptr, "sb %s", "sb -a %s", "rb", "rb");
    initproto(4, "rb", "rb", nullptr, "sb %s", "sb -a %s", "rb", "rb");
    initproto(5, "rz", "rz", nullptr, "sz %s", "sz -a %s", "rz", "rz");
    initproto(0, "quenzo -ir", "quenzo -r", "quenzo -x", nullptr, nullptr, nullptr, nullptr);

    connoi();
    initpat();
    initcsets();
    makestr(&cdmsgstr, "{{./.readme}{README.TXT}{READ.ME}}");
    makelist(cdmsgstr, cdmsgfile, 8);
    sstate = 0;
    if (getiobs() < 0)
        fatal("Can't allocate i/o buffers!");
    srand((unsigned)(time(nullptr) * getpid()) ^ (unsigned)clock());
    if (std::getenv("QZ_NOPUSH")) {
        nopush = 1;
        en_hos = 0;
    }

    if (!inserver) {
        qzstrncpy(ttname, dftty, TTNAMLEN);
        local = nolocal ? 0 : dfloc;
        parity = dfprty;
        myindex = getsysix(qzsysid);
        if (local) {
            if (ttopen(ttname, &local, 0, 0) < 0) {
                char msg[TTNAMLEN + 32];
                qzmakmsg(msg, sizeof msg, "Can't open device: ", ttname, nullptr, nullptr);
                conoll(msg);
                local = 0;
                qzstrncpy(ttname, "/dev/tty", TTNAMLEN);
            }
        }
        setflow();
        speed = ttgspd();
    }
    if (inibufs(QZ_PKTBUFSIZ, QZ_PKTBUFSIZ) < 0)
        fatal("Can't allocate packet buffers!");
    setprefix(prefixing);

    if (sstelnet || inserver)
        servicestart();

    getdialenv();
    ndinit();
    getnetenv();
    dofast();
    iqslogin();

    if (howcalled == I_AM_SSHSUB) {
        reliable = xreliable = setreliable = 1;
        xfinish = 1;
        mdmtyp = 0;
        qzstrncpy(ttname, "0", TTNAMLEN);
        local = 0;
        (void)ttopen(ttname, &local, 0, 0);
        sstate = 'x';
        proto();
        doexit(0, xitsta);
    }

    setint();
    cc_execute(&cmjbuf, dotakeini, failtakeini);
    if (cmdfil[0]) {
        setint();
        cc_execute(&cmjbuf, docmdfile, failcmdfile);
    }
    cmdfil[0] = '\0';
    what = W_NOTHING;

    iniopthlp();
    if (argc > 1)
        commandline();

    if (!clcmds)
        herald();
    for (;;) {
        setint();
        cc_execute(&cmjbuf, doicp, failicp);
    }
    return 1;
}

void qzhost(char *buf, int n)
{
    if (!buf || n <= 0)
        return;
    buf[0] = '\0';
    struct utsname u {};
    if (uname(&u) == 0) {
        qzstrncpy(buf, u.nodename, n);
        if (!std::strchr(buf, '.')) {
            // A failed look-up keeps the node name: the host has a name even when
            // no resolver can qualify it.
            const char *fq = qzgetfqhostname(buf);
            if (fq && *fq)
                qzstrncpy(buf, fq, n);
        }
        if (!buf[0])
            qzstrncpy(buf, "(unknown)", n);
    } else {
        const char *h = std::getenv("HOST");
        qzstrncpy(buf, h ? h : "", n);
    }
}

const char *qzmyhost()
{
    // Found when first asked for: qualifying the name asks the resolver, which a
    // start-up or a script that never names this host should not wait for.
    static char name[MYHOSTL];
    static bool found = false;
    if (!found) {
        found = true;
        qzhost(name, MYHOSTL);
    }
    return name;
}
