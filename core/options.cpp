// Command-line options: the full program's option letters with their actions, and the
// argument forms of the Telnet, rlogin, FTP and HTTP personalities; the usage texts.
#include "core/options.h"
#include "core/proto_table.h"
#include "cmd/parser.h"
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "ftp/ftp.h"
#include "ftp/http.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "net/telnet.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "xfercmd/xfer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

int cflg = 0, cnflg = 0;
char **cmlist = nullptr;
int haveftpuid = 0;
int exitonclose = 0, tn_exit = 0, displa = 0;
int action = 0;
int haveline = 0;

static char noarg[] = "";

int pmsg(const char *s)
{
    qzxprintf("%s\n", s);
    return 0;
}

[[noreturn]] void fmsg(const char *s)
{
    fatal(s);
}

// An option error: fatal at start-up, printed when a command reads options.
static int clerr(const char *s)
{
    if (what == W_COMMAND) {
        pmsg(s);
        return -1;
    }
    fmsg(s);
}

static int clerr2(const char *arg, const char *s)
{
    fatal2(arg, s);   // returns only when a command reads options
    return -1;
}

// The value of the option letter at *p: it must be the argument's last letter and the
// next argument must be there and not begin with "-". Null after the message.
static char *optval(const char *p, const char *bundling, const char *missing)
{
    if (p[1]) {
        clerr(bundling);
        return nullptr;
    }
    if (xargc < 2 || !xargv[1] || xargv[1][0] == '-') {
        clerr(missing);
        return nullptr;
    }
    xargv++;
    xargc--;
    return *xargv;
}

static bool alldigits(const char *s)
{
    if (!s || !*s)
        return false;
    for (; *s; s++)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Sets the action unless one is set already.
static int setaction(int a)
{
    if (action)
        return clerr("conflicting actions");
    action = a;
    return 0;
}

// Runs the "on_open" macro with the line's name, in local mode.
static void onopen(const char *name)
{
    if (!local)
        return;
    int x = mlook(mactab, "on_open", nmac);
    if (x < 0)
        return;
    char arg[TTNAMLEN + 1];
    qzstrncpy(arg, name, (int)sizeof arg);
    if (dodo(x, arg, 0) > -1)
        parser(1);
}

// -l, -j, -J: the line or host from the command line, opened at once.
static int doline(char c, const char *p)
{
    char *v = optval(p, "invalid argument bundling after -l or -j",
                     "communication line device name missing");
    if (!v)
        return -1;
    if (c != 'l')
        reliable = xreliable = setreliable = 1;
    network = 0;
    qzstrncpy(ttname, v, TTNAMLEN);
    if (c == 'J')
        cflg = stayflg = tn_exit = exitonclose = 1;
    local = (!std::strcmp(ttname, "/dev/tty") || !std::strcmp(ttname, "0")) ? 0 : 1;
    if (c == 'l') {
        if (ttopen(ttname, &local, mdmtyp, 0) < 0)
            return clerr("can't open device");
        dologline();
        cxtype = mdmtyp < 1 ? 1 : 2;
        speed = ttgspd();
    } else {
        char host[TTNAMLEN + 1];
        qzstrncpy(host, ttname, (int)sizeof host);
        if (xargc > 2 && xargv[1] && xargv[1][0] != '-') {
            xargv++;
            xargc--;
            qzstrncat(host, ":", (int)sizeof host);
            qzstrncat(host, *xargv, (int)sizeof host);
        }
        nettype = 1;
        mdmtyp = -1;
        telnetfd = 1;
        char *svc = std::strchr(host, ':');
        if (svc)
            *svc++ = '\0';
        const char *h = host;
        bool literal = false;
        if (*h == '=') {
            literal = true;
            h++;
            while (*h == ' ')
                h++;
        }
        if (!literal && !(*h >= '0' && *h <= '9') && nnetdir > 0 && lunet(h) < 0) {
            char msg[TTNAMLEN + 64];
            qzmakmsg(msg, (int)sizeof msg, "?Fatal network directory lookup error - ", h, "\n",
                     nullptr);
            return clerr(msg);
        }
        char name[TTNAMLEN + 1];
        // A host and port cut to fit would name another host.
        if (!qzjoinfit(name, (int)sizeof name, h, ":", svc && *svc ? svc : "telnet", nullptr))
            return clerr("host name too long");
        ttnproto = svc && *svc ? 255 : 1;
        qzstrncpy(ttname, name, TTNAMLEN);
        cxtype = 3;
        setflow();
        if (ttopen(ttname, &local, mdmtyp, 0) < 0)
            return clerr("can't open host connection");
        network = 1;
        dolognet();
    }
    setflow();
    onopen(ttname);
    haveline = 1;
    return 0;
}

// Whether one -s argument names something to send: 2 a file that exists, 1 something
// that counts without existing as a regular file, 0 skipped.
static int sendable(const char *name)
{
    struct stat st;
    if (stat(name, &st) == 0) {
        if (S_ISREG(st.st_mode) && access(name, R_OK) == 0)
            return 2;
        return 1;
    }
    if (iswild(name) && nzxpand(name, 1) > 0)
        return 2;
    return 0;
}

// The file arguments of -s: those counted are kept in their own list, so that a name
// that does not exist is not sent in place of one that does.
static std::vector<char *> sendlist;
static std::vector<std::string> sendnames;   // what sendlist points at

static int dosendargs(const char *p)
{
    if (p[1])
        return clerr("invalid argument bundling after -s");
    if (action)
        return clerr("conflicting actions");
    if (!recursive)
        nolinks = 0;
    sendlist.clear();
    sendnames.clear();
    int dashes = 0;
    bool exists = false;
    while (xargc > 1 && xargv[1] && !(xargv[1][0] == '-' && xargv[1][1])) {
        xargv++;
        xargc--;
        char *a = *xargv;
        if (usepipes && protocol == 0 && a[0] == '!') {
            cmarg = a + 1;
            nfils = -1;
            pipesend = 1;
            dashes++;
            continue;
        }
        if (!std::strcmp(a, "-")) {
            dashes++;
            continue;
        }
        if (!std::strcmp(a, ".")) {
            sendnames.push_back(a);
            exists = true;
            recursive = 1;
            nolinks = 2;
            continue;
        }
        int k = sendable(a);
        // The list is expanded name by name: a name that is a file is that file alone.
        if (k > 0)
            sendnames.push_back(wildliteral(a));
        if (k == 2)
            exists = true;
    }
    for (std::string &n : sendnames)
        sendlist.push_back(n.data());
    if (!exists && dashes == 0)
        return clerr("No files for -s");
    if (dashes > 1)
        return clerr("-s: too many -'s");
    if (dashes == 1 && exists)
        return clerr("invalid mixture of filenames and '-' in -s");
    sendlist.push_back(nullptr);
    cmlist = sendlist.data();
    if (!pipesend)
        nfils = (int)sendlist.size() - 1;
    if (nfils == 0) {
        if (is_a_tty(0))
            return clerr("sending from terminal not allowed");
        stdinf = 1;
    }
    action = 's';
    return 0;
}

// A number from an option value, -1 when it is not one.
static long optnum(const char *v)
{
    if (!alldigits(v))
        return -1;
    errno = 0;
    long n = std::strtol(v, nullptr, 10);
    return errno ? -1 : n;
}

int doarg(char x)
{
    (void)x;   // the letters are read from the argument itself
    char *arg = *xargv;
    if (inserver)
        dofast();
    for (const char *p = arg + 1; *p; p++) {
        char c = *p;
        char *v;
        long n;
        switch (c) {
        case '-':
            if (doxarg(arg, 0) < 0)
                return clerr("Extended option error");
            return 0;
        case '+':
            return 0;
        case '0':
            tt_escape = 0;
            flow = 0;
            lscapr = 0;
            apcstatus = 0;
            setautodl(0, 0);
            tcsr = tcsl = 0;
            telopt_states[TELOPT_QUENZO].server_me_mode = 0;
            telopt_states[TELOPT_QUENZO].server_u_mode = 0;
            telopt_states[TELOPT_QUENZO].client_me_mode = 0;
            telopt_states[TELOPT_QUENZO].client_u_mode = 0;
            [[fallthrough]];
        case '8':
            parity = 0;
            cmdmsk = cmask = 255;
            break;
        case '7':
        case 'R':
        case 'd':
            break;
        case '9':
            if (!(v = optval(p, "invalid argument bundling after -9", "FTP server address missing")))
                return -1;
            makestr(&ftp_host, v);
            return 0;
        case 'A':
        case 'Q':
            dofast();
            break;
        case 'B':
            bgset = backgrd = 1;
            break;
        case 'C':
            if (!(v = optval(p, "invalid argument bundling", "No commands given for -C")))
                return -1;
            makestr(&clcmds, v);
            for (char *t = clcmds; t && *t; t++)
                if (*t == '\t')
                    *t = ' ';
            return 0;
        case 'D':
            if (!(v = optval(p, "invalid argument bundling", "missing delay value")))
                return -1;
            if ((n = optnum(v)) < 0 || n > QZ_MAXDELAY)
                return clerr("bad delay value");
            qzdelay = (int)n;
            return 0;
        case 'E':
            tn_exit = exitonclose = 1;
            break;
        case 'F':
            if (!(v = optval(p, "invalid argument bundling after -F", "network file descriptor missing")))
                return -1;
            network = 1;
            qzstrncpy(ttname, v, TTNAMLEN);
            nettype = 1;
            mdmtyp = -1;
            telnetfd = 1;
            local = 1;
            return 0;
        case 'G':
        case 'g':
            if (action)
                return clerr("conflicting actions");
            if (!(v = optval(p, "invalid argument bundling after -g", "missing filename for -g")))
                return -1;
            action = 'r';
            cmarg = v;
            if (c == 'G')
                stdouf = 1;
            return 0;
        case 'H':
            noherald = 1;
            break;
        case 'I':
            reliable = xreliable = setreliable = 1;
            clearrq = 1;
            flow = 0;
            break;
        case 'J':
        case 'j':
        case 'l':
            return doline(c, p) < 0 ? -1 : 0;
        case 'L':
            recursive = 2;
            nolinks = 2;
            fnspath = 1;
            break;
        case 'M':
            if (!(v = optval(p, "invalid argument bundling", "missing username")))
                return -1;
            if (std::strlen(v) > QZ_MAXUSERNAME)
                return clerr("username too long");
            if (!inserver) {
                qzstrncpy(uidget(), v, UIDBUFLEN);
                haveftpuid = 1;
            }
            return 0;
        case 'O':
            if (setaction('x') < 0)
                return -1;
            justone = 1;
            xfinish = 1;
            break;
        case 'P':
            fncnv = f_save = 0;
            break;
        case 'S':
            stayflg = 1;
            xfinish = 0;
            break;
        case 'T':
            binary = 0;
            xfermode = 1;
            filepeek = 0;
            patterns = 0;
            break;
        case 'V':
            patterns = 0;
            xfermode = 1;
            filepeek = 0;
            break;
        case 'Y':
            noinit = 1;
            break;
        case 'a':
            if (!(v = optval(p, "invalid argument bundling after -a", "missing name in -a")))
                return -1;
            cmarg2 = v;
            return 0;
        case 'b': {
            if (!(v = optval(p, "invalid argument bundling", "missing bps")))
                return -1;
            n = optnum(v);
            bool listed = false;
            int *list = ttspdlist();
            for (int i = 1; i <= list[0]; i++)
                if (list[i] == n)
                    listed = true;
            if (n == 8880)
                listed = true;   // 75/1200
            if (!listed || ttsspd((int)(n / 10)) < 0)
                return clerr("unsupported transmission rate");
            speed = ttgspd();
            return 0;
        }
        case 'c':
            cflg = 1;
            break;
        case 'e':
            if (!(v = optval(p, "invalid argument bundling after -e", "missing length")))
                return -1;
            n = optnum(v);
            if (n < 11 || n > QZ_MAXRPS)
                return clerr("Unsupported packet length");
            urpsiz = (int)n;
            rpsiz = n > 94 ? 94 : (int)n;
            return 0;
        case 'f':
            if (action)
                return clerr("conflicting actions");
            action = setgen('F', "", "", "");
            break;
        case 'h':
            usage();
            if (!stayflg && what != W_COMMAND)
                doexit(0, -1);
            break;
        case 'i':
            binary = 1;
            xfermode = 1;
            filepeek = 0;
            patterns = 0;
            break;
        case 'k':
            if (setaction('v') < 0)
                return -1;
            stdouf = 1;
            break;
        case 'm': {
            if (!(v = optval(p, "invalid argument bundling after -m", "modem type missing")))
                return -1;
            int idx = 0;
            int t = lookup(mdmtab, v, nmdm, &idx);
            if (t < 0)
                return clerr("unknown modem type");
            usermdm = 0;
            initmdm(t);
            return 0;
        }
        case 'n':
            cnflg = 1;
            break;
        case 'p':
            if (!(v = optval(p, "invalid argument bundling", "missing parity")))
                return -1;
            switch (v[0]) {
            case 'e': case 'o': case 'm': case 's': parity = v[0]; break;
            case 'n': parity = 0; break;
            default: return clerr("invalid parity");
            }
            return 0;
        case 'q':
            quiet = 1;
            break;
        case 'r':
            if (setaction('v') < 0)
                return -1;
            break;
        case 's':
            return dosendargs(p);
        case 't':
            turn = 1;
            turnch = 17;
            duplex = 1;
            flow = 0;
            break;
        case 'v':
            if (!(v = optval(p, "invalid argument bundling", "missing or bad window size")))
                return -1;
            n = optnum(v);
            if (n < 1 || n > 31)
                return clerr("missing or bad window size");
            wslotr = (int)n;
            if (n > 1)
                swcapr = 1;
            return 0;
        case 'w':
            qzwarn = 0;
            fncact = 1;
            break;
        case 'x':
            if (setaction('x') < 0)
                return -1;
            xfinish = 1;
            break;
        case 'y':
            if (!optval(p, "invalid argument bundling after -y", "missing filename in -y"))
                return -1;
            noinit = 0;
            return 0;
        case 'z':
            bgset = backgrd = 0;
            break;
        default:
            return clerr2(arg, "invalid command-line option, type \"quenzo -h\" for help");
        }
    }
    return 0;
}

// A received file goes into a missing directory only when the receiver makes it,
// which it does while received path names are kept; else the directory must exist.
static bool asdirmade(const char *name)
{
    if (fnrpath)
        return true;
    char dir[QZ_MAXPATH + 1];
    qzstrncpy(dir, name, sizeof dir);
    char *slash = std::strrchr(dir, '/');
    if (!slash)
        return true;
    slash[slash == dir ? 1 : 0] = '\0';
    return isdir(dir) != 0;
}

// The checks after all options are read.
static int optcheck()
{
    char msg[QZ_MSGBUF];
    if (inserver && what != W_COMMAND) {
        if (local || (action && action != 'x')) {
            if (local)
                qzxprintf("local\r\n");
            if (action) {
                std::snprintf(msg, sizeof msg, "action=%c\r\n", action);
                qzxprintf("%s", msg);
            }
            return clerr("No actions or connections allowed with -A");
        }
    }
    if (!local && cflg)
        return clerr("-l or -j or -X required");
    if (cmarg2 && *cmarg2) {
        if (action != 's' && action != 'v' && action != 'r')
            return clerr("-a without -s, -r, or -g");
        if ((action == 'v' || action == 'r') && isdir(cmarg2)) {
            if (zchdir(cmarg2) < 0)
                return clerr("can't change to '-a' directory");
            cmarg2 = noarg;
        } else if (zchko(cmarg2) < 0 || ((action == 'v' || action == 'r') && !asdirmade(cmarg2))) {
            return clerr("write access to -a file denied");
        }
    }
    if (action == 'v' && stdouf && !local && is_a_tty(1))
        return clerr("unredirected -k can only be used in local mode");
    return 0;
}

// The full program's command line.
static int fullcmdlin()
{
    if (xargc > 1 && xargv[1] && xargv[1][0] != '-') {
        if (!std::strcmp(xargv[1], "+"))
            return 0;
        if (cfilef) {
            xargv++;
            xargc--;
            cfilef = 0;
        }
    }
    while (--xargc > 0) {
        xargv++;
        char *a = *xargv;
        if (!a)
            break;
        if (!std::strcmp(a, "=") || !std::strcmp(a, "--"))
            return 0;
        if (a[0] == '-') {
            if (doarg(a[1]) < 0)
                return 0;
            continue;
        }
        if (haveurl)
            continue;
        char shown[QZ_OPTSHOWN + 4];
        qzstrncpy(shown, a, QZ_OPTSHOWN + 1);
        if (std::strlen(a) > QZ_OPTSHOWN)
            qzstrncat(shown, "...", (int)sizeof shown);
        char msg[QZ_MSGBUF];
        qzmakmsg(msg, (int)sizeof msg, "invalid command-line option, type \"",
                 myname ? myname : "quenzo", " -h\" for help", nullptr);
        clerr2(shown, msg);
        return 0;
    }
    if (optcheck() < 0)
        return 0;
    if (local && (action == 's' || action == 'v' || action == 'r' || action == 'x'))
        displa = 1;
    if (stdouf) {
        displa = 0;
        quiet = 1;
    }
    if (quiet)
        displa = 0;
    return action;
}

// Telnet and rlogin: options, then the host and (Telnet) a port.
static int clientcmdlin(bool rlogin)
{
    const char *me = rlogin ? "rlogin" : "telnet";
    while (--xargc > 0) {
        xargv++;
        char *a = *xargv;
        if (!std::strcmp(a, "=") || !std::strcmp(a, "--"))
            return 0;
        if (a[0] != '-')
            break;
        for (const char *p = a + 1; *p; p++) {
            char c = *p;
            const char *allowed = rlogin ? "+-Ydhlq" : "+-8DEKLTYadfhklqx";
            if (!std::strchr(allowed, c)) {
                char msg[QZ_MSGBUF];
                qzmakmsg(msg, (int)sizeof msg, "invalid command-line option, type \"", me,
                         " -h\" for help", nullptr);
                clerr2(a, msg);
                return 0;
            }
            char *v;
            bool done = false;
            switch (c) {
            case '+': done = true; break;
            case '-':
                if (doxarg(a, 0) < 0)
                    return clerr("Extended option error"), 0;
                done = true;
                break;
            case '8':
                telopt_states[TELOPT_BINARY].client_me_mode = 3;
                telopt_states[TELOPT_BINARY].client_u_mode = 3;
                parity = 0;
                cmdmsk = cmask = 255;
                break;
            case 'D': telopt_states[49].client_u_mode = 0; break;
            case 'E': tt_escape = 0; break;
            case 'K':
                telopt_states[37].client_me_mode = 0;
                uidget()[0] = '\0';
                break;
            case 'L': telopt_states[TELOPT_BINARY].client_me_mode = 3; break;
            case 'T':
                if (!(v = optval(p, "invalid argument bundling",
                                 "missing cert=, key=, crlfile=, crldir=, or cipher=")))
                    return 0;
                done = true;
                break;
            case 'Y':
                if (xargc > 1) {
                    xargv++;
                    xargc--;
                }
                done = true;
                break;
            case 'a': telopt_states[37].client_me_mode = 3; break;
            case 'd':
                if (!deblog)
                    deblog = debopn("debug.log", 0);
                else
                    debtim = 1;
                break;
            case 'f': break;
            case 'h':
                usage();
                doexit(0, -1);
            case 'k':
                if (!optval(p, "invalid argument bundling", "missing realm"))
                    return 0;
                done = true;
                break;
            case 'l':
                if (!(v = optval(p, "invalid argument bundling", "missing username")))
                    return 0;
                if (std::strlen(v) > QZ_MAXUSERNAME)
                    return clerr("username too long"), 0;
                qzstrncpy(uidget(), v, UIDBUFLEN);
                if (!rlogin)
                    telopt_states[37].client_me_mode = 3;
                done = true;
                break;
            case 'q': quiet = 1; break;
            case 'x':
                telopt_states[38].client_me_mode = 3;
                telopt_states[38].client_u_mode = 3;
                break;
            default: break;
            }
            if (done)
                break;
        }
    }
    if (xargc <= 0 || !*xargv)
        return 0;
    // The host, and a port.
    char host[TTNAMLEN + 1];
    qzstrncpy(host, haveurl && g_url.url_host ? g_url.url_host : *xargv, (int)sizeof host);
    if (nnetdir > 0)
        lunet(host);
    if (!rlogin && !haveurl && xargc > 1 && xargv[1]) {
        qzstrncat(host, ":", (int)sizeof host);
        qzstrncat(host, xargv[1], (int)sizeof host);
    } else if (haveurl && g_url.url_port && *g_url.url_port) {
        qzstrncat(host, ":", (int)sizeof host);
        qzstrncat(host, g_url.url_port, (int)sizeof host);
    } else if (rlogin && !haveurl) {
        qzstrncat(host, ":login", (int)sizeof host);
    }
    qzstrncpy(ttname, host, TTNAMLEN);
    local = 1;
    nettype = 1;
    mdmtyp = -1;
    if (ttopen(ttname, &local, mdmtyp, 0) < 0)
        return clerr("can't open host connection"), 0;
    network = 1;
    dolognet();
    reliable = xreliable = setreliable = 1;
    cflg = stayflg = tn_exit = quiet = exitonclose = 1;
    onopen(ttname);
    return 0;
}

// FTP: host and port, the FTP client's options; after the login, the file action.
static int ftpcmdlin()
{
    char *port = nullptr;
    if (haveurl) {
        doftparg('U');
        port = ftp_service;
    } else {
        while (--xargc > 0) {
            xargv++;
            char *a = *xargv;
            if (a[0] == '-') {
                if (doftparg(a[1]) < 0)
                    break;
                continue;
            }
            makestr(&ftp_host, a);
            if (xargc > 1 && xargv[1] && xargv[1][0] != '-') {
                xargv++;
                xargc--;
                port = *xargv;
            }
        }
    }
    if (!ftp_host || !*ftp_host)
        return 0;
    // xx_ftp logs in and runs the command-line GET or PUT
    const char *h = ftp_host[0] == '=' ? ftp_host + 1 : ftp_host;
    if (xx_ftp(h, port) < 0 || !ftpisopen())
        doexit(1, -1);
    return 0;
}

static const char *httpusage[] = {
    " -h             This message.\n",
    " -d             Debug to debug.log.\n",
    " -S             Stay (issue command prompt when done).\n",
    " -Y             Do not execute Quenzo initialization file.\n",
    " -q             Quiet (suppress most messages).\n",
    " -u name        Username.\n",
    " -P password    Password.\n",
    " -g pathname    Get remote pathname.\n",
    " -p pathname    Put remote pathname.\n",
    " -H pathname    Head remote pathname.\n",
    " -l pathname    Local path for -g, -p, and -H.\n",
};

// The local name for an HTTP action: the remote path's last part, "index.html" for none.
static const char *httplocal(const char *path)
{
    const char *s = std::strrchr(path, '/');
    s = s ? s + 1 : path;
    return *s ? s : "index.html";
}

// Opens the HTTP server; the program ends when that fails.
static void httpconnect(const char *host, const char *svc)
{
    char rdns[QZ_HOSTNAMEBUF] = "";
    // An https URL never comes here; the open itself refuses a secure service.
    if (http_open(host, svc, 0, rdns, (int)sizeof rdns, "C-Quenzo") < 0) {
        if (!quiet)
            qzxprintf("?HTTP Connection failed.\r\n");
        doexit(1, -1);
    }
    if (!quiet) {
        if (rdns[0])
            qzxprintf("Connected to %s [%s]\r\n", host, rdns);
        else
            qzxprintf("Connected to %s\r\n", host);
    }
}

static int httpcmdlin()
{
    if (haveurl) {
        const char *sch = g_url.url_scheme ? g_url.url_scheme : "";
        if (qzstrcmp(sch, "http", -1, 0) && qzstrcmp(sch, "https", -1, 0)) {
            qzxprintf("?Internal Error: HTTP command line processing\n");
            doexit(1, -1);
        }
        const char *svc = g_url.url_port && *g_url.url_port ? g_url.url_port : sch;
        httpconnect(g_url.url_host ? g_url.url_host : "", svc);
        const char *path = g_url.url_path && *g_url.url_path ? g_url.url_path : "/";
        // A refused or incomplete fetch is a failure of the program, not only of the close.
        int got = http_get("C-Quenzo", nullptr, g_url.url_user, g_url.url_password, 0,
                           httplocal(path), path, 0);
        doexit(http_close() < 0 || got < 0 ? 1 : 0, -1);
    }
    char *user = nullptr, *pwd = nullptr, *rpath = nullptr, *lpath = nullptr;
    char *host = nullptr, *svc = nullptr;
    int act = 0;
    while (--xargc > 0) {
        xargv++;
        char *a = *xargv;
        if (a[0] != '-') {
            if (!host)
                host = a;
            else if (!svc)
                svc = a;
            continue;
        }
        char c = a[1];
        if (std::strchr("uPgHpl", c) && c) {
            char *v = optval(a + 1, "Invalid argument bundling", "Invalid argument bundling");
            if (!v)
                return 0;
            switch (c) {
            case 'u': user = v; break;
            case 'P': pwd = v; break;
            case 'g': act = 'g'; rpath = v; break;
            case 'H': act = 'H'; rpath = v; break;
            case 'p': act = 'p'; rpath = v; break;
            case 'l': if (act != 'p') lpath = v; break;
            }
            continue;
        }
        switch (c) {
        case 'd':
            if (!deblog)
                deblog = debopn("debug.log", 0);
            break;
        case 'q': quiet = 1; break;
        case 'S': case 'Y': break;
        default:
            qzxprintf("Usage: %s host [ options... ]\n", xarg0 ? xarg0 : "http");
            for (const char *l : httpusage)
                qzxprintf("%s", l);
            doexit(0, -1);
        }
    }
    if (!host)
        return clerr("No http host given"), 0;
    if (act == 'p' && !lpath)
        return clerr("No local path for http PUT"), 0;
    if (act && !rpath)
        return clerr("No remote path for http action"), 0;
    httpconnect(host, svc ? svc : "http");
    if (!act)
        return 0;
    char remote[QZ_MAXPATH + 2];
    if (!qzjoinfit(remote, (int)sizeof remote, rpath[0] == '/' ? "" : "/", rpath, nullptr, nullptr))
        return clerr("remote path too long"), 0;
    const char *lname = lpath ? lpath : httplocal(remote);
    int got;
    if (act == 'g')
        got = http_get("C-Quenzo", nullptr, user, pwd, 0, lname, remote, 0);
    else if (act == 'H')
        got = http_head("C-Quenzo", nullptr, user, pwd, 0, lname, remote, 0);
    else
        got = http_put("C-Quenzo", nullptr, "text/HTML", user, pwd, 0, lname, remote, nullptr, 0);
    doexit(http_close() < 0 || got < 0 ? 1 : 0, -1);
}

int cmdlin()
{
    cmarg = noarg;
    cmarg2 = noarg;
    action = cflg = 0;
    qzsignal(SIGINT, cl_int);
    char **savev = xargv;
    int savec = xargc;
    int r = 0;
    if (haveurl)
        urlcheck();
    switch (howcalled) {
    case I_AM_TELNET: r = clientcmdlin(false); break;
    case I_AM_RLOGIN: r = clientcmdlin(true); break;
    case I_AM_FTP: r = ftpcmdlin(); break;
    case I_AM_HTTP: r = httpcmdlin(); break;
    case I_AM_SSHSUB: r = 0; break;
    default: r = fullcmdlin(); break;
    }
    xargv = savev;
    xargc = savec;
    return r;
}

#define QZ_CMDSYNTAX " [filename] [-x arg [-x arg]...[-yyy]..] [ = text ] ]"
// The overview of the command line: the usage message and HELP OPTIONS show it.
const char *cmdlhlp[] = {
    "Usage: quenzo" QZ_CMDSYNTAX,
    " ",
    "  -x is an option requiring an argument, -y an option with no argument.",
    "  If the first command-line argument is the name of a file, interactive-",
    "  mode commands are executed from the file.  The '=' argument tells Quenzo",
    "  not to parse the remainder of the command line, but to make the words",
    "  following '=' available as \\%1, \\%2, ... \\%9.  The command file (if any)",
    "  is executed before the command-line options.",
    " ",
    "If no action command is included, or -S is, then after the command line is",
    "executed, Quenzo issues its prompt and waits for you to type commands.",
    " ",
    "Type HELP OPTIONS ALL for every option, HELP OPTIONS and a letter for one.",
    "",
};

struct clientopt {
    const char *opt, *text;
};
static constexpr clientopt telnetopts[] = {
    {"-8", "Negotiate Telnet Binary in both directions"},
    {"-a", "Require use of Telnet authentication"},
    {"-d", "Turn on debug mode"},
    {"-E", "No escape character"},
    {"-K", "Refuse use of authentication; do not send username"},
    {"-l user", "Set username and request Telnet authentication"},
    {"-L", "Negotiate Telnet Binary Output only"},
    {"-x", "Require Encryption"},
    {"-D", "Disable forward-X"},
    {"-T cert=file", "Use certificate in file"},
    {"-T key=file", "Use private key in file"},
    {"-T crlfile=file", "Use CRL in file"},
    {"-T crldir=dir", "Use CRLs in directory"},
    {"-T cipher=string", "Use only ciphers in string"},
    {"-f", "Forward credentials to host"},
    {"-k realm", "Set default Kerberos realm"},
};
static constexpr clientopt rloginopts[] = {
    {"-d", "Turn on debug mode"},
    {"-l user", "Set username"},
};
static constexpr clientopt sshopts[] = {
    {"-d", "Turn on debug mode"},
    {"-Y", "Disable init file processing"},
    {"-l user", "Set username"},
};

template <size_t N>
static void clientusage(const clientopt (&opts)[N])
{
    qzxprintf("  [option-list] host[:port] [port]\n");
    qzxprintf("  The option-list consists of zero, one, or more of:\n");
    for (const auto &o : opts)
        qzxprintf("  %-18s%s\n", o.opt, o.text);
}

void usage()
{
    qzxprintf("Usage: %s", xarg0 ? xarg0 : "quenzo");
    switch (howcalled) {
    case I_AM_TELNET: clientusage(telnetopts); return;
    case I_AM_RLOGIN: clientusage(rloginopts); return;
    case I_AM_SSH: clientusage(sshopts); return;
    case I_AM_QUENZO:
    case I_AM_IQSD:
    case I_AM_SSHSUB: break;
    default: qzxprintf("\n"); return;
    }
    // The overview without its own "Usage" word and its closing HELP lines.
    qzxprintf("%s\n", QZ_CMDSYNTAX);
    for (int i = 1; *cmdlhlp[i + 2]; i++)
        qzxprintf("%s\n", *cmdlhlp[i] == ' ' && !cmdlhlp[i][1] ? "" : cmdlhlp[i]);
    if (!opthlp['s'])
        iniopthlp();
    qzxprintf("\nComplete listing of command-line options:\n\n");
    for (int c = 31; c < 128; c++) {
        if (!opthlp[c])
            continue;
        const char *act = optact[c] ? " (action option)" : "";
        if (arghlp[c]) {
            qzxprintf(" -%c <arg>%s\n", c, act);
            qzxprintf("     %s\n", opthlp[c]);
            qzxprintf("     Argument: %s\n\n", arghlp[c]);
        } else {
            qzxprintf(" -%c  %s%s\n", c, opthlp[c], act);
            qzxprintf("     Argument: (none)\n\n");
        }
    }
    const char *nm = xarg0 ? xarg0 : "quenzo";
    qzxprintf("To prevent this message from scrolling, use '%s -h | more'.\n", nm);
    qzxprintf("For a list of extended options use '%s --help'.\n", nm);
}
