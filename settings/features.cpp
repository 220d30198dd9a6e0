// SHOW FEATURES and SHOW VERSIONS of this build, and the word-wrapping printer of
// the build-option list.
#include "settings/show.h"
#include "core/logs.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "sys/console.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "xfercmd/xfer.h"
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The version text of each module of this build.
static const char qzxv[] = "UNIX Communications support, 1.0.100, 31 Dec 2026";
static const char qzzv[] = "UNIX File support, 1.0.100, 31 Dec 2026";
static const char qzlibv[] = "C-Quenzo library, 1.0.100, 31 Dec 2026";
static const char protv[] = "C-Quenzo Protocol Module 1.0.100, 31 Dec 2026";
static const char fnsv[] = "C-Quenzo functions, 1.0.100, 31 Dec 2026";
static const char cmdv[] = "Command package 1.0.100, 31 Dec 2026";
static const char userv[] = "User Interface 1.0.100, 31 Dec 2026";
static const char xlav[] = "Character Set Translation 1.0.100, 31 Dec 2026";
static const char connv[] = "CONNECT Command for UNIX:select(), 1.0.100, 31 Dec 2026";
static const char dialv[] = "Dial Command, 1.0.100, 31 Dec 2026";
static const char loginv[] = "Script Command, 1.0.100, 31 Dec 2026";
static const char qznetv[] = "Network support, 1.0.100, 31 Dec 2026";
static const char qztelv[] = "Telnet support, 1.0.100, 31 Dec 2026";
static const char qzftpv[] = "FTP Client, 1.0.100, 31 Dec 2026";
static const char qz_patch[] = "";   // no patches in this build

// A module text, followed by " for" and the system unless it names the system itself.
static void shomodule(const char *v)
{
    if (!std::strncmp(v, qzxsys, std::strlen(qzxsys)))
        qzxprintf(" %s\n", v);
    else
        qzxprintf(" %s for%s\n", v, qzxsys);
}

int shover()
{
    qzxprintf("\nVersions:\n %s\n", versio);
    qzxprintf(" Numeric: %ld\n", vernum);
    qzxprintf(" Built for: %s\n", qzxsys);
    if (*unm_nam)
        qzxprintf(" Running on: %s %s %s %s\n", unm_nam, unm_ver, unm_rel, unm_mch);
    qzxprintf(" Patches: %s\n", *qz_patch ? qz_patch : "(none)");
    shomodule(qzxv);
    shomodule(qzzv);
    qzxprintf(" %s\n", qzlibv);
    qzxprintf(" %s\n", protv);
    qzxprintf(" %s\n", fnsv);
    qzxprintf(" %s\n %s\n", cmdv, userv);
    for (const char *v : {xlav, connv, dialv, loginv, qznetv, qztelv, qzftpv})
        qzxprintf(" %s\n", v);
    qzxprintf("\n");
    return 0;
}

// ---------------------------------------------------------------- the option list

constexpr int OPTLISTMAX = 1024;
static char *optlist[OPTLISTMAX];
static int noptlist = 0;
static int hpos = 0;

static void addopt(const char *s)
{
    if (noptlist < OPTLISTMAX)
        makestr(&optlist[noptlist++], s);
}

static void addnum(const char *name, long v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%s=%ld", name, v);
    addopt(buf);
}

static void initoptlist()
{
    static const char *features[] = {
        "NETCONN", "TCPSOCKET", "TNCODE", "TN_COMPORT", "IQS_OPTION", "DNS_SRV", "NETPTY",
        "PTYFORK", "BUILTIN_FTP", "BUILTIN_HTTP", "STREAMING", "AUTODOWNLOAD", "FULLSCREEN",
        "IQSD", "IQSDDB", "BIGFILES", "FLOAT_ARITH", "REGEX_PATTERNS", "SYSLOG", "LEARN",
        "CHARSETS", "UNICODE", "JAPANESE", "HWPARITY", "RTSCTS", "SELECT", "POSIX",
    };
    for (const char *f : features)
        addopt(f);
    addnum("INPBUFSIZ", 4096);
    addnum("LINBUFSIZ", 32773);
    addnum("INBUFSIZE", 32768);
    addnum("OBUFSIZE", 32768);
    addnum("CMDBL", 32763);
    addnum("VNAML", 4096);
    addnum("ARRAYREFLEN", 1024);
    addnum("UIDBUFLEN", 256);
    addnum("FORDEPTH", 32);
    addnum("MAXTAKE", 54);
    addnum("MACLEVEL", 128);
    addnum("MAC_MAX", 16384);
    addnum("MAXWLD", 102400);
    addnum("MSENDMAX", 1024);
    addnum("MAXDDIR", 32);
    addnum("MAXDNUMS", 4095);
    addnum("MAXPATHLEN", 4096);
    addnum("FD_SETSIZE", 1024);
    addnum("FOPEN_MAX", 16);
    addnum("qzmaxfiles", qzmaxfiles);
    addnum("z_maxchan", z_maxchan);
    debug(F101, "initoptlist noptlist", "", noptlist);
    sh_sort(optlist, nullptr, noptlist, 0, 0, 0);
}

int prtopt(int *lines, const char *s)
{
    int wrap = tt_cols <= 40 ? 79 : tt_cols - 1;
    debug(F101, "prtopt hpos", "", hpos);
    debug(F101, "prtopt cmd_cols", "", cmd_cols);
    if (s && *s) {
        int len = (int)std::strlen(s);
        hpos += len;
        if (hpos > wrap) {
            qzxprintf("\n");
            if (!shomore(lines))
                return 0;
            hpos = len;
        }
        qzxprintf(" %s", s);
        return 1;
    }
    if (hpos > 0) {
        qzxprintf("\n");
        if (!shomore(lines))
            return 0;
    }
    qzxprintf("\n");
    hpos = 0;
    return shomore(lines);
}

int shofea()
{
    qzxprintf("%s\n", versio);
    if (inserver)
        return 1;
    debug(F101, "shofea NOPTLIST", "", OPTLISTMAX);
    if (noptlist == 0)
        initoptlist();
    debug(F101, "shofea noptlist", "", noptlist);
    static const char *fixed[] = {
        "",
        "Major optional features included:",
        " Large files and large integers (64 bits)",
        " Network support (type SHOW NET for further info)",
        " Telnet Quenzo Option",
        " Telnet Remote Com Port Control Option",
        " Built-in FTP client",
        " Built-in HTTP client",
        " Hardware flow control",
        " External XYZMODEM protocol support",
        " Latin-1 (West European) character-set translation",
        " Latin-2 (East European) character-set translation",
        " Cyrillic (Russian, Ukrainian, etc) character-set translation",
        " Greek character-set translation",
        " Hebrew character-set translation",
        " Japanese character-set translation",
        " Unicode character-set translation",
        " Pseudoterminal control",
        " REDIRECT command",
        " RESEND command",
        " Fullscreen file transfer display",
        " Control-character unprefixing",
        " Streaming",
        " Autodownload",
        " Internet Quenzo Service with user login support",
        "",
        "Major optional features not included:",
        " No Kerberos(TM) authentication",
        " No SRP(TM) (Secure Remote Password) protocol",
        " No Secure Sockets Layer (SSL) protocol",
        " No Transport Layer Security (TLS) protocol",
        " No encryption",
        " No X Windows forwarding",
        " No SOCKS",
    };
    int n = 1;
    for (const char *l : fixed) {
        qzxprintf("%s\n", l);
        if (!shomore(&n))
            return 0;
    }
    qzxprintf("\n");
    n++;   // the empty line counts twice
    if (!shomore(&n))
        return 0;
    auto known = [](const char *s) { return *s ? s : "(unknown)"; };
    char host[6][300];
    snprintf(host[0], sizeof host[0], "Host info:");
    snprintf(host[1], sizeof host[1], " Machine:    %s", known(unm_mch));
    snprintf(host[2], sizeof host[2], " Model:      %s", "(unknown)");
    snprintf(host[3], sizeof host[3], " OS:         %s", known(unm_nam));
    snprintf(host[4], sizeof host[4], " OS Release: %s", known(unm_rel));
    snprintf(host[5], sizeof host[5], " OS Version: %s", known(unm_ver));
    for (const char *l : host) {
        qzxprintf("%s\n", l);
        if (!shomore(&n))
            return 0;
    }
    for (const char *l : {"", "", "Target: linux", "GCC version: " __VERSION__,
                          "Compiled " __DATE__ " " __TIME__ ", options:"}) {
        qzxprintf("%s\n", l);
        if (!shomore(&n))
            return 0;
    }
    hpos = 0;
    for (int i = 0; i < noptlist; i++)
        if (!prtopt(&n, optlist[i]))
            return 0;
    if (!prtopt(&n, "") || !prtopt(&n, "byte order:"))
        return 0;
    {
        const unsigned one = 1;
        qzxprintf(" %s endian", *(const unsigned char *)&one ? "little" : "big");
    }
    if (!prtopt(&n, ""))
        return 0;
    char buf[64];
    const std::pair<const char *, long> sizes[] = {
        {"sizeofs: int", (long)sizeof(int)}, {"long", (long)sizeof(long)}, {"off_t", (long)sizeof(off_t)},
        {"QZ_OFF_T", (long)sizeof(int64_t)}, {"short", (long)sizeof(short)}, {"char", (long)sizeof(char)},
        {"char*", (long)sizeof(char *)}, {"float", (long)sizeof(float)}, {"double", (long)sizeof(double)}};
    for (const auto &s : sizes) {
        snprintf(buf, sizeof buf, "%s=%ld", s.first, s.second);
        if (!prtopt(&n, buf))
            return 0;
    }
    if (!prtopt(&n, "") || !prtopt(&n, "floating-point:"))
        return 0;
    snprintf(buf, sizeof buf, "precision=%d", DBL_DIG);
    if (!prtopt(&n, buf))
        return 0;
    snprintf(buf, sizeof buf, "rounding=%d", FLT_ROUNDS);
    if (!prtopt(&n, buf) || !prtopt(&n, ""))
        return 0;
    return 1;
}
