// The pre-scan of the command line: the few options that must act before the
// initialization file runs. Nothing is consumed; the full parser reads all again.
#include "core/startup.h"
#include "core/options.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"
#include "proto/protocol.h"

#include <cstdlib>
#include <cstring>

int x_prescan = 0;
int rcflag = 0;
int noinit = 0;
int inserver = 0;
int srvcdmsg = 0;
int sstelnet = 0;
int quiet = 0;
int remonly = 0;
int stayflg = 0;
int arg_x = 0;
int bgset = -1;   // automatic

// The debug log from the very start; the second -d of a scan adds time stamps.
static void predebug(int &dcount)
{
    if (++dcount > 1)
        debtim = 1;
    if (!deblog)
        deblog = debopn("debug.log", 0);
}

// An extended option in pre-scan mode; a failure ends the program.
static void prexarg(char *arg)
{
    if (doxarg(arg, 1) < 0)
        fatal("Extended argument error");
}

// Finds a script file named on the command line: cmdfil gets its full name, or the
// program ends when there is none.
static void prescript(const char *name, bool lookup)
{
    const char *found = name;
    if (lookup)
        found = findinpath(name);
    if (!found)
        doexit(1, xitsta);
    zfnqfp(found, CMDFILL - 1, cmdfil);
    // A name cut to fit would run another file.
    if (!cmdfil[0] && !qzcopyfit(cmdfil, found, CMDFILL))
        fatal("command file name too long");
}

// Short scan: a URL is present, or the FTP personality.
static void shortscan(char **av, int ac)
{
    int dcount = 0;
    for (; ac > 0; ac--, av++) {
        char *arg = *av;
        if (!arg || arg[0] != '-')
            continue;
        for (char *p = arg + 1; *p; p++) {
            char c = *p;
            if (c == '-' || c == '+') {
                prexarg(arg);
                break;
            }
            if (c == 'd')
                predebug(dcount);
            else if (c == 'Y')
                noinit++;
            else if (c == 'h')
                noinit = 1;
            else if (c == 'q')
                quiet = 1;
        }
    }
}

// General scan, argument by argument.
static void generalscan(char **av, int ac)
{
    int dcount = 0;
    for (; ac > 0; ac--, av++) {
        char *arg = *av;
        if (!arg)
            break;
        if (arg[0] == '=')
            return;
        if (arg[0] == '+' && (arg[1] == '\0' || arg[1] == ' ' || (unsigned char)arg[1] < 32)) {
            noinit = 1;
            if (ac < 2)
                return;
            cfilef = 1;
            prescript(av[1], true);
            return;
        }
        if (!std::strcmp(arg, "--"))
            return;
        if (arg[0] != '-' || arg[1] == '\0')
            continue;
        for (char *p = arg + 1; *p; p++) {
            char c = *p;
            if (c == '-' || c == '+') {
                prexarg(arg);
                break;
            }
            switch (c) {
            case '7': sstelnet = 1; break;
            case 'A': inserver = 1; srvcdmsg = 2; break;
            case 'B': bgset = 1; backgrd = 1; break;
            case 'M':
                if (p[1])
                    fatal("invalid argument bundling");
                if (ac < 2 || av[1][0] == '-')
                    fatal("missing username");
                if (std::strlen(av[1]) > 256)
                    fatal("username too long");
                av++;
                ac--;
                break;
            case 'R': remonly = 1; break;
            case 'S': stayflg = 1; break;
            case 'Y': noinit = 1; break;
            case 'd': predebug(dcount); break;
            case 'h': noinit = 1; break;
            case 'q': quiet = 1; break;
            case 'x': arg_x = 1; break;
            case 'y':
                noinit = 0;
                if (ac < 2)
                    fatal("missing name in -y");
                if (!qzcopyfit(quezrc, av[1], QZRCL))
                    fatal("init file name too long");
                rcflag = 1;
                av++;
                ac--;
                break;
            case 'z': bgset = 0; backgrd = 0; break;
            default: break;
            }
        }
    }
}

struct scheme {
    const char *name;
    int personality;
};
static constexpr scheme schemes[] = {
    {"ftp", I_AM_FTP},       {"ftps", I_AM_FTP},   {"telnet", I_AM_TELNET},
    {"telnets", I_AM_TELNET}, {"ssh", I_AM_SSH},   {"iqsd", I_AM_QUENZO},
    {"quenzo", I_AM_QUENZO}, {"http", I_AM_HTTP},  {"https", I_AM_HTTP},
};

void prescan()
{
    if (x_prescan)
        return;
    x_prescan = 1;
    if (!quezrc) {
        quezrc = static_cast<char *>(std::malloc(QZRCL));
        if (!quezrc)
            fatal("prescan: no memory for quezrc");
    }
    qzstrncpy(quezrc, ".quezrc", QZRCL);
    if (howcalled == I_AM_IQSD)
        inserver = 1;

    char **av = xargv + 1;
    int ac = xargc - 1;
    if (ac > 0 && av[0] && av[0][0] != '-' && av[0][0] != '=' && av[0][0] != '+') {
        if (howcalled == I_AM_IQSD) {
            generalscan(av, ac);
            return;
        }
        if (urlparse(av[0], &g_url) && g_url.url_scheme) {
            for (const scheme &s : schemes)
                if (!qzstrcmp(g_url.url_scheme, s.name, -1, 0)) {
                    haveurl = 1;
                    howcalled = s.personality;
                    shortscan(av + 1, ac - 1);
                    return;
                }
        }
        if (howcalled != I_AM_QUENZO && howcalled != I_AM_SSHSUB)
            return;
        prescript(av[0], !isabsolute(av[0]));
        generalscan(av + 1, ac - 1);
        return;
    }
    if (howcalled == I_AM_FTP) {
        shortscan(av, ac);
        return;
    }
    generalscan(av, ac);
}
