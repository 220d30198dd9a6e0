// The command package set up once at start (cmdini), the initialization file and the
// service configuration file pushed as command files, the herald, and the search for a
// script file named on the command line.
#include "core/startup.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/strings.h"
#include "cmd/parser.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "charset/charsets.h"
#include "xfercmd/xfer.h"
#include "conn/connections.h"
#include "core/options.h"
#include "core/service.h"
#include "settings/set.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

int cmdinited = 0;
char *quezrc = nullptr;
char inidir[INIDIRL] = "";
static char *q_info_dir = nullptr;
const char *iqsdconf = "/etc/iqsd.conf";
int noherald = 0;
char *bannerfile = nullptr;
char *inpbuf = nullptr, *inpbp = nullptr;
int inbufsize = 0;
char *apcbuf = nullptr;
char *line = nullptr, *tmpbuf = nullptr;
// The SET SPEED keywords: the speeds of ttspdlist in byte order of their texts, each
// standing for its rate in characters per second. Held as constants, so that no start
// has to build them.
static constexpr kwentry speedkw[] = {
    {"110", 11, 0},     {"115200", 11520, 0}, {"1200", 120, 0},     {"134.5", 13, 0},
    {"150", 15, 0},     {"1800", 180, 0},     {"19200", 1920, 0},   {"200", 20, 0},
    {"230400", 23040, 0}, {"2400", 240, 0},   {"300", 30, 0},       {"38400", 3840, 0},
    {"460800", 46080, 0}, {"4800", 480, 0},   {"50", 5, 0},         {"57600", 5760, 0},
    {"600", 60, 0},     {"75", 7, 0},         {"921600", 92160, 0}, {"9600", 960, 0}};
const kwentry *const spdtab = speedkw;
const int nspd = (int)(sizeof speedkw / sizeof speedkw[0]);

static constexpr const char *marker = "qzubwr.txt";

// A name joined to a directory, with a "/" between them unless it ends in one: false,
// and buf empty, when the whole does not fit.
[[nodiscard]] static bool dirjoin(char *buf, int n, const char *dir, const char *name)
{
    size_t len = std::strlen(dir);
    return qzjoinfit(buf, n, dir, len > 0 && dir[len - 1] != '/' ? "/" : "", name, nullptr);
}

static void findinfodir();

// Looked for when first asked for (SHOW FILE): the search tries dozens of places,
// which every start-up would otherwise pay for.
const char *qzinfodir()
{
    static bool looked = false;
    if (!looked) {
        looked = true;
        findinfodir();
    }
    return q_info_dir;
}

static void findinfodir()
{
    const char *v = nullptr;
    for (const char *name : {"Q_INFO_DIRECTORY", "Q_INFO_DIR"}) {
        const char *e = std::getenv(name);
        if (e && *e && std::strlen(e) <= QZ_MAXPATH) {
            v = e;
            break;
        }
    }
    char buf[QZ_PATHBUF];
    if (v && zchki(v) == -2) {
        if (!dirjoin(buf, sizeof buf, v, marker) || zchki(buf) < 0)
            v = nullptr;
    }
    if (v) {
        makestr(&q_info_dir, v);
    } else {
        static constexpr const char *dirs[] = {
            "/usr/local/doc/", "/usr/share/lib/", "/usr/share/doc/", "/usr/local/lib/",
            "/usr/local/share/", "/usr/local/share/doc/", "/usr/local/share/lib/",
            "/opt/quenzo/", "/opt/quenzo/doc/", "/opt/", "/usr/doc/", "/doc/"};
        static constexpr const char *subs[] = {"", "quenzo/", "cquenzo/"};
        for (const char *d : dirs) {
            for (const char *s : subs) {
                char dir[QZ_PATHBUF];
                if (qzjoinfit(dir, sizeof dir, d, s, nullptr, nullptr) &&
                    qzjoinfit(buf, sizeof buf, dir, marker, nullptr, nullptr) && zchki(buf) > 0) {
                    makestr(&q_info_dir, dir);
                    break;
                }
            }
            if (q_info_dir)
                break;
        }
    }
    if (q_info_dir && q_info_dir[0] && q_info_dir[std::strlen(q_info_dir) - 1] != '/') {
        char d[QZ_PATHBUF];
        // A directory that cannot take its slash is no directory to look in.
        bool fits = qzjoinfit(d, sizeof d, q_info_dir, "/", nullptr, nullptr);
        makestr(&q_info_dir, fits ? d : nullptr);
    }
}

static constexpr struct {
    const char *name, *def;
} builtins[] = {
    {"ibm-linemode", "set parity mark, set dupl half, set handsh xon, set flow none"},
    {"fatal", "if def \\%1 echo \\%1, if not = \\v(local) 0 hangup, stop 1"},
    {"fast", "set win 30, set rec pack 4000, set prefix cautious"},
    {"cautious", "set win 4, set rec pack 1000, set prefixing cautious"},
    {"robust", "set win 1, set rec pack 90, set prefixing all, set reliable off, "
               "set clearchannel off"},
};

// The top-level argument arrays \&@[] and \&_[] and the variables \%0..\%9.
static void topargs()
{
    if (inserver) {
        xargs = 0;
        return;
    }
    int at = dclarray('@', xargs);
    if (at > -1)
        for (int k = 0; k < xargs; k++)
            makestr(&a_ptr[at][k], xargv[k]);
    // The script's own arguments begin after "=" or "--", or after the file that
    // follows a "+".
    int first = -1;
    for (int k = cfilef ? 1 : 0; k < xargs; k++) {
        const char *a = xargv[k];
        if (!std::strcmp(a, "=") || !std::strcmp(a, "--")) {
            first = k + 1;
            break;
        }
        if (a[0] == '+' && (a[1] == '\0' || a[1] == ' ' || a[1] == '\t')) {
            first = k + 2;
            break;
        }
    }
    int nscript = first < 0 || first >= xargs ? 0 : xargs - first;
    const char *zero = cfilef ? cmdfil : xargv && xargs > 0 ? xargv[0] : "";
    addmac("\\%0", zero);
    toparg = static_cast<char **>(std::calloc((size_t)nscript + 2, sizeof(char *)));
    if (toparg)
        makestr(&toparg[0], zero);
    for (int j = 1; j <= nscript; j++) {
        const char *a = xargv[first + j - 1];
        if (toparg)
            makestr(&toparg[j], a);
        if (j <= 9) {
            char name[4] = {'\\', '%', (char)('0' + j), '\0'};
            addmac(name, a);
        }
    }
    int us = toparg ? dclarray('_', nscript) : -1;
    if (us < 0) {
        topargc = 0;
        return;
    }
    topargc = nscript + 1;
    std::free(a_ptr[us]);   // the empty vector just declared gives way to the arguments
    a_ptr[us] = toparg;   // the top level's \&_[] is the argument vector itself
    a_dim[us] = topargc - 1;
}

int cmdini()
{
    if (cmdinited)
        return 0;
    for (int i = 0; i < CMDSTKL; i++)
        prstring[i] = nullptr;
    if (const char *cs = std::getenv("Q_CHARSET")) {
        int idx = 0;
        char word[QZ_WORDBUF];
        qzstrncpy(word, cs, sizeof word);
        int x = lookup(fcstab, word, nfilc, &idx);
        if (x > -1)
            fcharset = x;
    }
    if (!inpbuf)
        inpbuf = static_cast<char *>(std::malloc(INPBUFSIZ + 8));
    if (!inpbuf)
        fatal("cmdini: no memory for INPUT buffer");
    // All of it: a full buffer's text ends at the NUL after the 4096 bytes in use.
    std::memset(inpbuf, 0, INPBUFSIZ + 8);
    inpbp = inpbuf;
    inbufsize = INPBUFSIZ;
    if (cmsetup() < 0)
        fatal("Can't allocate command buffers!");
    // Zero-filled static storage: a page costs nothing until it is written.
    static char qzrcstore[QZRCL], apcstore[APCBUFL], linestore[LINBUFSIZ], tmpstore[LINBUFSIZ];
    if (!quezrc)
        quezrc = qzrcstore;
    if (!apcbuf)
        apcbuf = apcstore;
    if (!line)
        line = linestore;
    if (!tmpbuf)
        tmpbuf = tmpstore;
    if (macini() < 0)
        fatal("Can't allocate macro buffers!");
    ifcmd[0] = iftest[0] = count[0] = intime[0] = inpcas[0] = takerr[0] = merror[0] = 0;
    xquiet[0] = quiet;
    cmdlvl = 0;
    xcmdsrc = CMD_KB;
    cmdstk[0] = cmdframe{CMD_KB, 0, 0};
    tlevel = -1;
    for (int i = 0; i < MAXTAKE; i++)
        if (tfnam[i])
            *tfnam[i] = '\0';
    cmsetp("(\\v(dir)) C-Quenzo>");
    initmac();
    for (const auto &b : builtins)
        addmac(b.name, b.def);
    struct {
        const char *name;
        const char **lines;
    } drivers[] = {{"_forx", forx_def}, {"_forz", forz_def}, {"_xif", xif_def},
                   {"_while", while_def}, {"_switx", switx_def}};
    for (const auto &d : drivers) {
        addmmac(d.name, d.lines);
        int x = mxlook(mactab, d.name, nmac);
        if (x > -1)
            mactab[x].flags |= 1;
    }
    topargs();
    luinit(cmdtab, ncmd, iftab, nif, vartab, nvars, fnctab, nfuncs);
    cmdinited = 1;
    return 0;
}

// Pushes an opened command file as a new command level (a file at tlevel 0).
static void pushinifile(FILE *f, const char *name)
{
    tlevel = 0;
    tfile[0] = f;
    tfline[0] = 0;
    makestr(&tfnam[0], name);
    int lvl = cmdlvl;
    cmdlvl++;
    ifcmd[cmdlvl] = 0;
    iftest[cmdlvl] = 0;
    count[cmdlvl] = count[lvl];
    intime[cmdlvl] = intime[lvl];
    inpcas[cmdlvl] = inpcas[lvl];
    takerr[cmdlvl] = takerr[lvl];
    merror[cmdlvl] = merror[lvl];
    xquiet[cmdlvl] = quiet;
    xcmdsrc = CMD_TF;
    cmdstk[cmdlvl] = cmdframe{CMD_TF, tlevel, 0};
}

// Home directory, "/" unless it ends in one, then name; buf empty when that does not fit.
static void homefile(char *buf, int n, const char *name)
{
    const char *h = zhome();
    if (!dirjoin(buf, n, h ? h : "", name))
        debug(F110, "homefile too long", name, 0);
}

void doinit()
{
    cmdini();
    if (noinit) {
        quezrc[0] = '\0';
        inidir[0] = '\0';
        return;
    }
    char *name = line;
    int n = LINBUFSIZ;
    name[0] = '\0';
    if (isguest) {
        qzstrncpy(name, anonfile && *anonfile ? anonfile : quezrc, n);
    } else if (rcflag) {
        qzstrncpy(name, quezrc, n);
    } else {
        const char *e = std::getenv("CQUENZO.INI");
        if (!e)
            e = std::getenv("CQUENZO_INI");
        if (e && *e && std::strlen(e) <= QZ_MAXPATH)
            qzstrncpy(name, e, n);
        else
            homefile(name, n, quezrc);
    }
    if (!rcflag && (!name[0] || zchki(name) < 0))
        homefile(name, n, ".myquezrc");
    inidir[0] = '\0';
    if (!zinroot(name))
        return;
    FILE *f = std::fopen(name, "r");
    if (!f) {
        if (rcflag)
            qzxprintf("?%s - %s\n", qz_errstr(), name);
        return;
    }
    pushinifile(f, name);
    if (!qzcopyfit(quezrc, name, QZRCL))
        quezrc[0] = '\0';
    const char *slash = std::strrchr(name, '/');
    // The directory part with its slash; one too long to keep is unknown, not cut.
    if (slash && slash != name && (int)(slash - name) + 1 < INIDIRL)
        qzstrncpy(inidir, name, (int)(slash - name) + 2);
}

void doiqsdinit()
{
    cmdini();
    FILE *f = std::fopen(iqsdconf, "r");
    if (f)
        pushinifile(f, iqsdconf);
}

// Shows the first read-me file of the list that exists.
static void showreadme()
{
    for (int i = 0; i < 8 && cdmsgfile[i]; i++) {
        if (zchki(cdmsgfile[i]) > 0) {
            qzxprintf("\n");
            dotype(cdmsgfile[i], xaskmore, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0);
            return;
        }
    }
}

void herald()
{
    if (bannerfile && *bannerfile) {
        concb((char)escape);
        if (dotype(bannerfile, 1, 0, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0) > 0) {
            if (srvcdmsg)
                showreadme();
            return;
        }
    }
    if (noherald || quiet || bgset > 0 || (bgset < 0 && backgrd > 0))
        return;
    qzxprintf("%s, for%s\n\r", versio, qzxsys);
    qzxprintf(" Copyright (C) 2026, the C-Quenzo developers.\n");
    qzxprintf(" This program comes with ABSOLUTELY NO WARRANTY.\n");
    if (backgrd)
        return;
    if (srvcdmsg)
        showreadme();
    qzxprintf("Type ? or HELP for help.\n");
}

char *findinpath(const char *name)
{
    static char result[CMDFILL];
    char home[QZ_PATHBUF];
    char *hp = home;
    int room = (int)sizeof home;
    home[0] = '\0';
    if (zzstring("\\v(home)", &hp, &room) < 0)
        home[0] = '\0';
    cmini(0);
    char cmd[CMDFILL + 8];
    if (!qzjoinfit(cmd, sizeof cmd, "{", name, "}\r\r", nullptr))
        return nullptr;
    qzstrncpy(cmdbuf, cmd, CMDBL);
    char *s = nullptr;
    int wild = 0;
    int x = cmifip("", "", &s, &wild, 0, home, xxstring);
    if (x < 0 || !s || !*s)
        return nullptr;
    bool fits = qzcopyfit(result, s, sizeof result);
    cmres();
    return fits ? result : nullptr;
}
