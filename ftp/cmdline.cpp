// The ftp personality's command line: its option letters, an ftp: URL, and the file
// action (-g, -p, -s) run on the connection the command line opened.
#include "ftp/ftp.h"
#include "core/logs.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/sysinit.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"
#include <cstring>
#include <string>
#include <vector>

char *ftp_host = nullptr;
char *ftp_logname = nullptr;
char *ftp_service = nullptr;
int ftp_action = 0;
int ftp_cmdlin = 0;

static const kwentry modetab[] = {{"active", 0, 0}, {"passive", 1, 0}, {"", 0, 0}};

static const char *const ftpusage[] = {
    "  -h           = help (this message)\n",
    "  -m mode      = \"passive\" (default) or \"active\"\n",
    "  -u name      = username for autologin (or -M)\n",
    "  -P password  = password for autologin (RISKY)\n",
    "  -A           = autologin anonymously\n",
    "  -D directory = cd after autologin\n",
    "  -b           = force binary mode\n",
    "  -a           = force text (\"ascii\") mode (or -T)\n",
    "  -d           = debug (double to add timestamps)\n",
    "  -n           = no autologin\n",
    "  -v           = verbose (default)\n",
    "  -q           = quiet\n",
    "  -S           = Stay (issue command prompt when done)\n",
    "  -Y           = do not execute Quenzo init file\n",
    "  -p files     = files to put after autologin (or -s)\n",
    "  -g files     = files to get after autologin\n",
    "  -R           = recursive (for use with -p)\n",
};

static void ftpusagemsg()
{
    qzxprintf("C-Quenzo's FTP client command-line personality.  Usage:\n");
    qzxprintf("  %s [ options ] host [ port ] [-pg files ]\n\n", xarg0 ? xarg0 : "ftp");
    qzxprintf("Options:\n");
    for (const char *l : ftpusage)
        qzxprintf("%s", l);
    qzxprintf("\n-p or -g, if given, should be last.  Example:\n");
    qzxprintf("  ftp -A ftp.example.com -D /pub/docs -ag readme.txt\n");
    doexit(0, -1);
}

static void textmode(int bin)
{
    binary = bin;
    xfermode = 1;
    filepeek = 0;
    patterns = 0;
}

// The file list of -g, -p or -s: the remaining words.
static void takefiles(char c)
{
    if (ftp_action)
        fatal("Only one FTP action at a time please");
    ftp_action = c;
    char **list = xargv + 1;
    int n = xargc - 1;
    int count = 0;
    bool valid = false;
    for (int i = 0; i < n; i++) {
        const char *w = list[i];
        if (c == 'g') {
            count++;
            valid = true;
            continue;
        }
        if (std::strcmp(w, ".") == 0) {
            recursive = 2;
            count++;
            valid = true;
        } else if (zchki(w) >= 0) {
            count++;
            valid = true;
        } else if (zchki(w) == -2) {
            count++;   // exists, but is no regular file
        } else if (iswild(w) && nzxpand(w, 0) > 0) {
            count++;
            valid = true;
        }
    }
    if (!valid)
        fatal(c == 'g' ? "No files to get" : "No files to put");
    cmlist = list;
    if (c != 'g') {
        // The list is expanded name by name: a name that is a file (as the shell
        // passes it) is quoted, so that its pattern characters mean that file alone.
        static std::vector<std::string> names;
        static std::vector<char *> ptrs;
        names.clear();
        ptrs.clear();
        for (int i = 0; i < n; i++)
            names.push_back(wildliteral(list[i]));
        for (std::string &w : names)
            ptrs.push_back(w.data());
        ptrs.push_back(nullptr);
        cmlist = ptrs.data();
    }
    nfils = count;
    xargv += n;
    xargc -= n;
}

static int ftpurlarg();

int doftparg(char c0)
{
    if (c0 == 'U')
        return ftpurlarg();
    const char *word = xargc > 0 && xargv ? *xargv : nullptr;
    if (!word || word[0] != '-')
        return 0;
    for (const char *p = word + 1; *p; p++) {
        char c = *p;
        bool takesarg = std::strchr("MuDPkcHzm", c) != nullptr;
        const char *arg = nullptr;
        if (takesarg) {
            if (p[1])
                fatal("?Invalid argument bundling");
            if (xargc < 2 || !xargv[1] || xargv[1][0] == '-')
                fatal("?Required argument missing");
            xargv++;
            xargc--;
            arg = *xargv;
        }
        switch (c) {
        case 'A':
            makestr(&ftp_logname, "anonymous");
            ftp_log = 1;
            break;
        case 'a': case 'T': textmode(0); break;
        case 'b': textmode(1); break;
        case 'D': makestr(&ftp_rdir, arg); break;
        case 'd':
            if (deblog)
                debtim = 1;
            else
                debopn("debug.log", 0);
            ftp_deb++;
            break;
        case 'g': case 'p': case 's':
            if (p[1]) {
                char m[64];
                snprintf(m, sizeof m, "invalid argument bundling after -%c", c);
                fatal(m);
            }
            takefiles(c);
            return 0;
        case 'h': ftpusagemsg(); break;
        case 'M': case 'u':
            if (std::strlen(arg) >= 64)
                fatal("username too long");
            qzstrncpy(uidget(), arg, UIDBUFLEN);
            haveftpuid = 1;
            makestr(&ftp_logname, arg);
            break;
        case 'm': {
            int v = -1;
            for (int i = 0; modetab[i].kwd[0]; i++)
                if (std::strcmp(modetab[i].kwd, arg) == 0)
                    v = modetab[i].kwval;
            if (v < 0)
                fatal("Invalid mode");
            ftp_psv = passivemode = v;
            break;
        }
        case 'n': ftp_log = 0; break;
        case 'P': makestr(&ftp_tmp, arg); break;
        case 'q': quiet = 1; break;
        case 'R': recursive = 2; break;
        case 'S': stayflg = 1; break;
        case 't': ftp_deb++; break;
        case 'v': case 'i': case 'Y': break;
        default: {
            std::string w = std::string("-") + c;
            fatal2(w.c_str(), "unknown command-line option, type \"ftp -h\" for help");
            break;
        }
        }
    }
    return 0;
}

// An ftp: URL (or another scheme's bare host and port) into the host, login and action.
static int ftpurlarg()
{
    urlrec &u = g_url;
    if (!u.url_host || !*u.url_host)
        return 0;
    const char *scheme = u.url_scheme ? u.url_scheme : "ftp";
    bool isftp = !qzstrcmp(scheme, "ftp", -1, 0) || !qzstrcmp(scheme, "ftps", -1, 0);
    if (!isftp) {
        if ((u.url_user && *u.url_user) || (u.url_password && *u.url_password) ||
            (u.url_port && *u.url_port) || (u.url_path && *u.url_path)) {
            std::string m = std::string("Non-FTP URL: service=") + scheme + " host=" + u.url_host;
            fatal(m.c_str());
        }
        makestr(&ftp_host, scheme);
        makestr(&ftp_service, u.url_host);
    } else {
        makestr(&ftp_host, u.url_host);
        if (u.url_port && *u.url_port)
            makestr(&ftp_service, u.url_port);
    }
    if (u.url_user && *u.url_user)
        makestr(&ftp_logname, u.url_user);
    if (u.url_password && *u.url_password)
        makestr(&ftp_tmp, u.url_password);
    if (u.url_path && *u.url_path && std::strcmp(u.url_path, "/") != 0) {
        if (ftp_action)
            fatal("Only one FTP action at a time please");
        if (!ftp_logname || !*ftp_logname)
            makestr(&ftp_logname, "anonymous");
        ftp_action = 'g';
        static char *one[2];
        // The file's name, not its URL form: "%20" is a blank.
        makestr(&one[0], urldecode(u.url_path[0] == '/' ? u.url_path + 1 : u.url_path).c_str());
        cmlist = one;
        nfils = 1;
        if (!stayflg)
            quiet = 1;
    }
    haveurl = 1;
    return 0;
}

static void cmdlinstart(int act)
{
    fdispla = quiet ? 0 : 4;
    displa = !quiet;
    ftp_testing = 0;
    dpyactive = 0;
    out2screen = 0;
    what = act;
    cmd_quoting = 0;
}

static int cmdlinend(int stay, int ok, unsigned long t0, int last)
{
    ftpendstats(t0, ok, last);
    success = ok;
    if (stay)
        return success;
    doexit(ok ? 0 : 1, -1);
    return success;
}

// The local name of a remote one, and the collision action on it: 0 go on, -1 refused.
static int localname(const char *remote, char *local, int len, int cnv, int colact, int *append)
{
    const char *base = std::strrchr(remote, '/');
    base = base ? base + 1 : remote;
    if (cnv)
        nzrtol(base, local, cnv, 0, len);
    else
        qzstrncpy(local, base, len);
    if (!*local)
        qzstrncpy(local, base, len);
    *append = 0;
    if (colact == 0 || colact == 2) {
        if (ftpcollide(local, len, colact, append) < 0) {
            qzxprintf("?Backup/Rename failed\n");
            return -1;
        }
        return 0;
    }
    if (zchki(local) < 0)
        return 0;
    switch (colact) {
    case 3: *append = 1; return 0;
    case 4:
        ftscreen(1, 'F', 0, remote);
        ftscreen(5, 3, 5, "Name collision");
        if (tralog && tlogfmt)
            dotlog(F110, " refused: name", local, 0);
        return -1;
    default: return 0;
    }
}

int cmdlinget(int stay)
{
    cmdlinstart(132);
    mgetmethod = mgetforced = 0;
    havesize = -1;
    havetype = 0;
    if (ftp_fnc < 0)
        ftp_fnc = fncact;
    int cnv = ftpconvmode(ftp_cnv);
    if (nfils < 1)
        doexit(1, -1);
    unsigned long t0 = gmstimer();
    tfc = 0;
    filcnt = 0;
    cancelgroup = 0;
    int ok = 0, good = 0;
    const char *first = cmlist[0];
    if (nfils == 1 && doftpcwd(first, -1)) {
        if (!recursive) {
            ok = recvrequest("LIST", "-", "", "wb", 0, 0, nullptr, 0, -1, -1) == 0;
            return cmdlinend(stay, ok, t0, 132);
        }
        static char star[] = "*";
        static char *one[2] = {star, nullptr};
        cmlist = one;
        first = star;
    }
    if (nfils == 1 && servertype == SYS_UNIX && !iswild(first)) {
        fsize = -1;
        if (sizeok && ftpcmd("SIZE", first, -1, -1, 0) == 2 && std::strlen(ftp_reply_str) > 4)
            fsize = std::strtoll(ftp_reply_str + 4, nullptr, 10);
        qzstrncpy(filnam, first, QZ_MAXPATH);
        char local[QZ_MAXPATH + 1];
        int append = 0;
        if (localname(first, local, sizeof local, cnv, ftp_fnc, &append) < 0)
            return cmdlinend(stay, 0, t0, 132);
        int r = getfile(first, local, 0, append, nullptr, 0, -1, -1);
        if (r < 0 && haveurl && g_url.url_path && g_url.url_path[0] == '/' && first[0] == '/')
            r = getfile(first + 1, local, 0, append, nullptr, 0, -1, -1);
        if (r < 0)
            ftp_fai++;
        ok = r >= 0;
        return cmdlinend(stay, ok && !cancelfile, t0, 132);
    }
    bool refused = false;
    for (int i = 0; i < nfils && !cancelgroup; i++) {
        const char *w = cmlist[i];
        bool newq = true, byname = false;
        for (; !byname;) {
            cancelfile = 0;
            const char *f = remote_files(newq ? 1 : 0, w, "");
            if ((!f || !*f) && newq) {
                int k = lsrefusal(w, "");
                byname = k > 0;
                refused = refused || k < 0;
                if (byname)
                    f = w;
            }
            newq = false;
            if (!f || !*f)
                break;
            char remote[QZ_MAXPATH + 1];
            qzstrncpy(remote, f, sizeof remote);
            if (servertype == SYS_UNIX && !std::strchr(remote, '/') && std::strrchr(w, '/')) {
                std::string d(w, (size_t)(std::strrchr(w, '/') - w) + 1);
                d += remote;
                qzstrncpy(remote, d.c_str(), sizeof remote);
            }
            if (havetype >= 2 && havetype <= 4)
                continue;
            fsize = havesize;
            if (fsize < 0 && sizeok && ftpcmd("SIZE", remote, -1, -1, 0) == 2 &&
                std::strlen(ftp_reply_str) > 4)
                fsize = std::strtoll(ftp_reply_str + 4, nullptr, 10);
            char local[QZ_MAXPATH + 1];
            int append = 0;
            if (localname(remote, local, sizeof local, cnv, ftp_fnc, &append) < 0)
                continue;
            int r = getfile(remote, local, 0, append, nullptr, 0, -1, -1);
            if (r >= 0) {
                good++;
                ok = 1;
            } else {
                ftp_fai++;
                if (r == -4)
                    ok = 0;
                if (ftp_err) {
                    ok = 0;
                    break;
                }
            }
            if (cancelgroup) {
                mlsreset();
                break;
            }
        }
    }
    if (cancelgroup || (cancelfile && !good) || refused)
        ok = 0;
    return cmdlinend(stay, ok, t0, 132);
}

int cmdlinput(int stay)
{
    cmdlinstart(130);
    sndsrc = nfils;
    unsigned long t0 = gmstimer();
    tfc = 0;
    filcnt = 0;
    cancelgroup = 0;
    int ok = 0, sent = 0;
    while (!cancelgroup) {
        cancelfile = 0;
        int g = gnfile();
        if (g == 0 && gnferror)
            g = gnferror;
        if (g > 0) {
            int r = putfile(17, filnam, filnam, forcetype, 0, nullptr, nullptr, nullptr, ftp_cnv, 0,
                            -1, 0, -1, -1, 0);
            if (r > -1) {
                sent++;
                ok = 1;
            } else if (!cancelfile) {
                ftp_fai++;
            }
            continue;
        }
        if (ftpgnfail(g, ftp_err, sent, true) > 0)
            continue;
        break;
    }
    if (cancelgroup || (cancelfile && !sent))
        ok = 0;
    return cmdlinend(stay, ok, t0, 130);
}
