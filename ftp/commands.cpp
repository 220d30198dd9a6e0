// The FTP command: its dispatcher and subcommand table, the small subcommands that send
// one server command each, the handlers that other entries share (working directory,
// listings, directories, SITE, ACCOUNT), and the REMOTE command over FTP.
// Every subcommand parses all its operands before it asks for the connection, so that
// "?" and completion work without one.
#include "ftp/ftp.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/console.h"
#include "xfercmd/xfer.h"
#include <cstdio>
#include <cstring>
#include <strings.h>

// FTP subcommands; synonyms share a value.
enum {
    FTP_ACC = 1, FTP_APP = 2, FTP_CWD = 3, FTP_CHM = 4, FTP_CLS = 5, FTP_DIR = 7, FTP_GET = 8,
    FTP_IDL = 9, FTP_MDE = 10, FTP_MGE = 12, FTP_MKD = 13, FTP_MOD = 14, FTP_MPU = 15,
    FTP_OPN = 16, FTP_PUT = 17, FTP_PWD = 18, FTP_RGE = 19, FTP_REN = 20, FTP_RES = 21,
    FTP_HLP = 22, FTP_RMD = 23, FTP_STA = 24, FTP_SIT = 25, FTP_SIZ = 26, FTP_SYS = 27,
    FTP_UMA = 28, FTP_CDU = 29, FTP_USR = 30, FTP_QUO = 31, FTP_TYP = 32, FTP_FEA = 33,
    FTP_OPT = 34, FTP_CHK = 35, FTP_VDI = 36, FTP_ENA = 37, FTP_DIS = 38, FTP_REP = 39
};

const kwentry ftpcmdtab[] = {
    {"account", FTP_ACC, 0},     {"append", FTP_APP, 0},       {"bye", FTP_CLS, 0},
    {"cd", FTP_CWD, 0},          {"cdup", FTP_CDU, 0},         {"check", FTP_CHK, 0},
    {"chmod", FTP_CHM, 0},       {"close", FTP_CLS, 0},        {"cwd", FTP_CWD, KW_HIDDEN},
    {"delete", FTP_MDE, 0},      {"directory", FTP_DIR, 0},    {"disable", FTP_DIS, 0},
    {"enable", FTP_ENA, 0},      {"features", FTP_FEA, 0},     {"get", FTP_GET, 0},
    {"help", FTP_HLP, 0},        {"idle", FTP_IDL, 0},         {"login", FTP_USR, KW_HIDDEN},
    {"mdelete", FTP_MDE, KW_HIDDEN}, {"mget", FTP_MGE, 0},     {"mkdir", FTP_MKD, 0},
    {"modtime", FTP_MOD, 0},     {"mput", FTP_MPU, 0},         {"open", FTP_OPN, 0},
    {"opt", FTP_OPT, KW_HIDDEN | KW_ABBREV}, {"options", FTP_OPT, 0}, {"opts", FTP_OPT, KW_HIDDEN},
    {"put", FTP_PUT, 0},         {"pwd", FTP_PWD, 0},          {"quit", FTP_CLS, KW_HIDDEN},
    {"quote", FTP_QUO, 0},       {"reget", FTP_RGE, 0},        {"rename", FTP_REN, 0},
    {"reput", FTP_REP, 0},       {"resend", FTP_REP, KW_HIDDEN}, {"reset", FTP_RES, 0},
    {"rmdir", FTP_RMD, 0},       {"send", FTP_PUT, KW_HIDDEN}, {"site", FTP_SIT, 0},
    {"size", FTP_SIZ, 0},        {"status", FTP_STA, 0},       {"system", FTP_SYS, 0},
    {"type", FTP_TYP, 0},        {"umask", FTP_UMA, 0},        {"up", FTP_CDU, KW_HIDDEN},
    {"user", FTP_USR, 0},        {"vdirectory", FTP_VDI, 0},   {"", 0, 0}};
const int nftpcmd = 47;

// REMOTE subcommands over FTP, with the REMOTE command's own values.
static const kwentry ftprmt[] = {
    {"cd", RM_CWD, 0},        {"cdup", RM_CDUP, 0},     {"cwd", RM_CWD, KW_HIDDEN},
    {"delete", RM_DEL, 0},    {"directory", RM_DIR, 0}, {"exit", RM_XIT, 0},
    {"help", RM_HLP, 0},      {"login", RM_LOGIN, 0},   {"logout", RM_LOGOUT, 0},
    {"mkdir", RM_MKD, 0},     {"pwd", RM_PWD, 0},       {"rename", RM_REN, 0},
    {"rmdir", RM_RMD, 0},     {"type", RM_TYP, 0},      {"", 0, 0}};
static const int nftprmt = 14;

// Server features that ENABLE and DISABLE switch.
enum { ENA_FEAT = 1, ENA_MDTM = 2, ENA_MLST = 3, ENA_SIZE = 4, ENA_AUTH = 5 };
static const kwentry ftpenatab[] = {
    {"AUTH", ENA_AUTH, 0},  {"FEAT", ENA_FEAT, 0},          {"MDTM", ENA_MDTM, 0},
    {"ML", ENA_MLST, KW_HIDDEN | KW_ABBREV}, {"MLS", ENA_MLST, KW_HIDDEN | KW_ABBREV},
    {"MLSD", ENA_MLST, KW_HIDDEN}, {"MLST", ENA_MLST, 0},   {"SIZE", ENA_SIZE, 0},
    {"", 0, 0}};
static const int nftpena = 8;


static constexpr int FTPTXTL = 32772;   // a directory or file name operand
static constexpr int FTPHOSTARGL = 1024; // a host name operand
static constexpr int FTPSITEL = 10240;   // a SITE or OPTS argument built from two operands

// "?No FTP control connection" and the failure status, unless a connection is open.
static int noconn()
{
    if (ftpisconnected())
        return 0;
    qzxprintf("?No FTP control connection\n");
    success = 0;
    return CM_FAILED;
}

// A text operand, braces stripped, into buf; the parser status or 0.
static int txtarg(const char *help, const char *dflt, char *buf, size_t len)
{
    char *s = nullptr;
    int x = cmtxt(help, dflt, &s, xxstring);
    if (x < 0)
        return x;
    qzstrncpy(buf, brstrip(s), (int)len);
    return 0;
}

static bool isxerr() { return ftpcode == 500 || ftpcode == 502; }

// One server command with its fall-back to the old X-form when the server does not know
// it (500, 502). Sets success: 1 on a 2xx reply to either, else 0.
static int withxform(const char *cmd, const char *xcmd, const char *arg, bool xlate, int vbm,
                     const char *notice)
{
    int lcs = -1, rcs = -1;
    if (xlate)
        ftp_namecsets(&lcs, &rcs);
    success = 0;
    if (ftpcmd(cmd, arg, lcs, rcs, vbm) == 2)
        return success = 1;
    if (!isxerr())
        return 0;
    if (notice)
        qzxprintf("%s", notice);
    return success = ftpcmd(xcmd, arg, lcs, rcs, vbm) == 2;
}

int doftpcwd(const char *dir, int vbm)
{
    return withxform("CWD", "XCWD", dir, true, vbm,
                     quiet ? nullptr : "CWD command not recognized, trying XCWD\n");
}

int doftpcdup()
{
    return withxform("CDUP", "XCUP", nullptr, false, 1,
                     quiet ? nullptr : "CDUP command not recognized, trying XCUP\n");
}

int doftpxmkd(const char *dir, int vbm)
{
    return withxform("MKD", "XMKD", dir, true, vbm,
                     quiet ? nullptr : "MKD command not recognized, trying XMKD\n");
}

int doftpmkd()
{
    char buf[FTPTXTL];
    int x = txtarg("Remote directory name", "", buf, sizeof buf);
    if (x < 0 || (x = noconn()) < 0)
        return x;
    if (ftp_testing)
        qzxprintf(" ftp mkdir \"%s\"...\n", buf);
    return doftpxmkd(buf, -1);
}

int doftprmd()
{
    char buf[FTPTXTL];
    int x = txtarg("Remote directory", "", buf, sizeof buf);
    if (x < 0 || (x = noconn()) < 0)
        return x;
    if (ftp_testing)
        qzxprintf(" ftp rmdir \"%s\"...\n", buf);
    return withxform("RMD", "XRMD", buf, true, -1, nullptr);
}

int doftppwd()
{
    int x = cmcfm();
    if (x < 0 || (x = noconn()) < 0)
        return x;
    return withxform("PWD", "XPWD", nullptr, true, 1,
                     ftp_deb ? "PWD command not recognized, trying XPWD\n" : nullptr);
}

int doftpxhlp()
{
    char buf[FTPTXTL];
    int x = txtarg("Command name", "", buf, sizeof buf);
    if (x < 0 || (x = noconn()) < 0)
        return x;
    if (ftp_testing)
        qzxprintf(" ftp help \"%s\"...\n", buf);
    return success = ftpcmd("HELP", buf, -1, -1, 1) == 2;
}

int doftpacct()
{
    char buf[FTPTXTL];
    int x = txtarg("Remote account", "", buf, sizeof buf);
    if (x < 0 || (x = noconn()) < 0)
        return x;
    makestr(&ftp_acc, buf);
    if (ftp_testing)
        qzxprintf(" ftp account: \"%s\"\n", buf);
    return success = ftpcmd("ACCT", buf, -1, -1, -1) == 2;
}

int doftpsite()
{
    char buf[FTPTXTL];
    int x = txtarg("Command", "", buf, sizeof buf);
    if (x < 0 || (x = noconn()) < 0)
        return x;
    if (ftp_testing)
        qzxprintf(" ftp site \"%s\"...\n", buf);
    // The server's list of its SITE commands is what the user asked for: show it.
    int savevbm = ftp_vbm;
    if (!ftp_vbm && !quiet && strncasecmp(buf, "HELP", 4) == 0)
        ftp_vbm = 1;
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    int r = ftpcmd("SITE", buf, lcs, rcs, -1);
    while (r == 1)
        r = getreply(0, lcs, rcs, -1, 0);
    ftp_vbm = savevbm;
    return success = r == 2;
}

int doftpdir(int cx)
{
    const char *dflt = "";
    if (cx == FTP_VDI) {
        switch (servertype) {
        case SYS_VMS: case SYS_DOS: case SYS_TOPS10: case SYS_TOPS20: dflt = "*.*"; break;
        default: dflt = "*"; break;
        }
    }
    char *s = nullptr;
    int x = cmtxt("Remote filespec", dflt, &s, xxstring);
    if (x < 0)
        return x;
    if ((x = remtxt(&s)) < 0)
        return x;
    char spec[FTPTXTL];
    qzstrncpy(spec, s ? s : "", sizeof spec);
    if ((x = noconn()) < 0)
        return x;
    if (ftp_testing) {
        if (*spec)
            qzxprintf("Directory of files %s at %s:\n", spec, ftp_host ? ftp_host : "");
        else
            qzxprintf("Directory of files at %s:\n", ftp_host ? ftp_host : "");
    }
    success = 0;
    if (cx == FTP_DIR) {
        int lcs, rcs;
        ftp_namecsets(&lcs, &rcs);
        int xlate = lcs >= 0 && rcs >= 0;
        const char *dest = remdest && *remdest && (remfile || rempipe) ? remdest : "-";
        const char *pipe = rempipe ? dest : nullptr;
        int r = recvrequest("LIST", rempipe ? "" : dest, spec, remappd ? "ab" : "wb", 0, 0,
                            pipe, xlate, lcs, rcs);
        return success = r == 0;
    }
    // VDIRECTORY: the server's status of each listed name.
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    int saveprint = printlines;
    bool newq = true;
    int ok = 1;
    while (!cancelgroup) {
        const char *f = remote_files(newq ? 1 : 0, spec, "");
        newq = false;
        if (!f || !*f)
            break;
        char name[FTPTXTL];
        qzstrncpy(name, f, sizeof name);
        printlines = !ftp_vbm && !quiet;
        if (ftpcmd("STAT", name, lcs, rcs, -1) <= 0) {
            ok = 0;
            break;
        }
    }
    printlines = saveprint;
    return success = ok;
}

// The reply after the code of an MDTM: "YYYYMMDDhhmmss" printed as a date in GMT.
static int showmdtm(const char *name)
{
    const char *p = std::strchr(ftp_reply_str, ' ');
    if (!p)
        return 0;
    p++;
    int v[6];
    static const int w[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; i++) {
        int n = 0;
        for (int k = 0; k < w[i]; k++, p++) {
            if (*p < '0' || *p > '9')
                return 0;
            n = n * 10 + (*p - '0');
        }
        v[i] = n;
    }
    qzxprintf(" %s %04d-%02d-%02d %02d:%02d:%02d GMT\n", name, v[0], v[1], v[2], v[3], v[4], v[5]);
    return 1;
}

// The feature flags take what FEAT offered.
static void featflags()
{
    if (sfttab[0] > 0) {
        ftp_aut = sfttab[SFT_AUTH];
        sizeok = sfttab[SFT_SIZE];
        mdtmok = sfttab[SFT_MDTM];
        mlstok = sfttab[SFT_MLST];
    }
}

static void enable(int x, int on)
{
    switch (x) {
    case ENA_AUTH: ftp_aut = sfttab[SFT_AUTH] = on; break;
    case ENA_FEAT: featok = on; break;
    case ENA_MDTM: mdtmok = sfttab[SFT_MDTM] = on; break;
    case ENA_MLST: mlstok = sfttab[SFT_MLST] = on; break;
    case ENA_SIZE: sizeok = sfttab[SFT_SIZE] = on; break;
    default: break;
    }
}

// The inline subcommands: operands first, then the connection, then one server command.
static int ftpinline(int cx, int lcs, int rcs)
{
    char buf[FTPTXTL];
    char *s = nullptr;
    int x = 0;
    switch (cx) {
    case FTP_ACC: return doftpacct();
    case FTP_CWD:
        if ((x = txtarg("Remote directory", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp cd: \"%s\"\n", buf);
        return doftpcwd(buf, 1);
    case FTP_CHM: {
        char perm[64];
        if ((x = cmfld("Permissions or protection code", "", &s, xxstring)) < 0)
            return x;
        qzstrncpy(perm, s, sizeof perm);
        if ((x = txtarg("Remote filename", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        char arg[FTPSITEL];
        qzmakmsg(arg, sizeof arg, "CHMOD ", perm, " ", buf);
        if (ftp_testing)
            qzxprintf(" ftp chmod: %s\n", arg);
        return success = ftpcmd("SITE", arg, lcs, rcs, -1) == 2;
    }
    case FTP_CLS:
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp closing...\n");
        ftpclose();
        return success = 1;
    case FTP_IDL: {
        int n = -1;
        if ((x = cmnum("Number of seconds", "-1", 10, &n, xxstring)) < 0)
            return x;
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        if (n < 0) {
            if (ftp_testing)
                qzxprintf(" ftp query idle timeout...\n");
            return success = ftpcmd("SITE IDLE", nullptr, -1, -1, 1) == 2;
        }
        if (ftp_testing)
            qzxprintf(" ftp idle timeout set: %d...\n", n);
        return success = ftpcmd("SITE IDLE", qzitoa(n), -1, -1, 1) == 2;
    }
    case FTP_MOD:
        if ((x = txtarg("Remote filename", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp modtime \"%s\"...\n", buf);
        success = 0;
        if (ftpcmd("MDTM", buf, lcs, rcs, -1) == 2) {
            success = 1;
            mdtmok = 1;
            if (!quiet)
                success = showmdtm(buf);
        }
        return success;
    case FTP_STA:
        if ((x = txtarg("Command", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp status \"%s\"...\n", buf);
        return success = ftpcmd("STAT", buf, lcs, rcs, 1) == 2;
    case FTP_SIZ:
        if ((x = txtarg("Remote filename", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp size \"%s\"...\n", buf);
        success = 0;
        if (ftpcmd("SIZE", buf, lcs, rcs, 1) == 2)
            success = sizeok = 1;
        return success;
    case FTP_SYS:
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp system...\n");
        return success = ftpcmd("SYST", nullptr, -1, -1, 1) == 2;
    case FTP_UMA: {
        if ((x = cmfld("Umask to set or nothing to query", "", &s, xxstring)) < 0 && x != CM_MISSING)
            return x;
        char mask[64];
        qzstrncpy(mask, s ? s : "", sizeof mask);
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing) {
            if (*mask)
                qzxprintf(" ftp umask \"%s\"...\n", mask);
            else
                qzxprintf(" ftp query umask...\n");
        }
        return success = ftpcmd("SITE UMASK", mask, -1, -1, 1) == 2;
    }
    case FTP_CDU:
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        if (ftp_testing)
            qzxprintf(" ftp cd: \"(up)\"\n");
        return doftpcdup();
    case FTP_QUO:
        if ((x = cmtxt("FTP protocol command", "", &s, xxstring)) < 0)
            return x;
        qzstrncpy(buf, s, sizeof buf);
        if ((x = noconn()) < 0)
            return x;
        return success = ftpcmd(buf, nullptr, -1, -1, -1) == 2;
    case FTP_TYP: {
        int t = cmkey(ftptyp, nftptyp, "", "", xxstring);
        if (t < 0)
            return t;
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        ftp_typ = g_ftp_typ = t;
        tenex = t == 6;
        return success = changetype(t, -1) == 2;
    }
    case FTP_FEA:
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        success = 0;
        if (ftpcmd("FEAT", nullptr, -1, -1, 1) == 2) {
            success = 1;
            featflags();
        }
        return success;
    case FTP_OPT: {
        char cmd[256];
        if ((x = cmfld("FTP command", "", &s, xxstring)) < 0)
            return x;
        qzstrncpy(cmd, s, sizeof cmd);
        if ((x = txtarg("Options for this command", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        char arg[FTPSITEL];
        qzmakmsg(arg, sizeof arg, cmd, *buf ? " " : "", buf, nullptr);
        return success = ftpcmd("OPTS", arg, lcs, rcs, -1) == 2;
    }
    case FTP_CHK: {
        if ((x = txtarg("remote filename", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        const char *f = remote_files(1, buf, "");
        return success = f && *f;
    }
    case FTP_ENA: case FTP_DIS: {
        int f = cmkey(ftpenatab, nftpena, "", "", xxstring);
        if (f < 0)
            return f;
        if ((x = cmcfm()) < 0)
            return x;
        enable(f, cx == FTP_ENA);
        return success = 1;
    }
    default: return CM_INVALID;
    }
}

int doxftp()
{
    int lcs, rcs;
    ftp_namecsets(&lcs, &rcs);
    if (inserver)
        return CM_INVALID;
    if (g_ftp_typ >= 0)
        ftp_typ = g_ftp_typ;
    ftp_vbm = ftp_deb ? 1 : quiet ? 0 : ftp_vbx;
    ftp_dates &= ~2;
    dpyactive = 0;
    printlines = 0;
    ftpclosenml();

    fielddesc kw{}, host{};
    cmfdbi(&kw, FC_KEY, "Hostname; or FTP command", "", "", nftpcmd, 0, xxstring, ftpcmdtab, &host);
    cmfdbi(&host, FC_FLD, "Hostname or address", "", "", 0, 0, xxstring, nullptr, nullptr);
    int x = cmfdb(&kw);
    if (x == CM_MISSING) {
        qzxprintf("?ftp what? \"help ftp\" for hints\n");
        success = 0;
        return CM_FAILED;
    }
    if (x < 0)
        return x;
    if (cmresult.fcode == FC_FLD) {
        char name[FTPHOSTARGL];
        qzstrncpy(name, cmresult.sresult, sizeof name);
        return openftp(name, 0);
    }
    int cx = cmresult.nresult;
    switch (cx) {
    case FTP_APP: case FTP_MPU: case FTP_PUT: case FTP_REP: return doftpput(cx, 1);
    case FTP_GET: case FTP_MDE: case FTP_MGE: case FTP_RGE: return doftpget(cx, 1);
    case FTP_DIR: case FTP_VDI: return doftpdir(cx);
    case FTP_MKD: return doftpmkd();
    case FTP_RMD: return doftprmd();
    case FTP_HLP: return doftpxhlp();
    case FTP_SIT: return doftpsite();
    case FTP_REN: return doftpren();
    case FTP_RES: return doftpres();
    case FTP_USR: return doftpusr();
    case FTP_PWD: {
        int r = doftppwd();
        if (r >= 0)
            success = r;
        return r;
    }
    case FTP_OPN: {
        // The default is the host of the open network connection, without its port.
        char dflt[FTPHOSTARGL] = "";
        if (network && *ttname) {
            qzstrncpy(dflt, ttname, sizeof dflt);
            if (char *c = std::strchr(dflt, ':'))
                *c = '\0';
        }
        char *s = nullptr;
        if ((x = cmfld("IP hostname or address", dflt, &s, xxstring)) < 0)
            return x;
        char name[FTPHOSTARGL];
        qzstrncpy(name, s, sizeof name);
        return openftp(name, 0);
    }
    default: return ftpinline(cx, lcs, rcs);
    }
}

int doftprmt(int cx, int who)
{
    if (who)
        return 0;
    char typed[PPVNAMSIZ + 1] = "";
    if (cx == 0) {
        // Quietly: a REMOTE verb that FTP has no use for gets its own message below.
        int x = cmkey2(ftprmt, nftprmt, "", "", "", xxstring, 0);
        if (x < 0 && x != CM_INVALID && x != CM_FAILED)
            return x;
        qzstrncpy(typed, atmbuf, sizeof typed);
        cx = x < 0 ? -1 : x;
    } else {
        qzstrncpy(typed, atmbuf, sizeof typed);
    }
    char buf[FTPTXTL];
    int x = 0;
    switch (cx) {
    case RM_CWD:
        if ((x = txtarg("Remote directory", "", buf, sizeof buf)) < 0 || (x = noconn()) < 0)
            return x;
        return doftpcwd(buf, 1);
    case RM_DEL: return doftpget(FTP_MDE, 1);
    case RM_DIR: return doftpdir(FTP_DIR);
    case RM_HLP: return doftpxhlp();
    case RM_LOGOUT: return doftpres();
    case RM_REN: return doftpren();
    case RM_PWD: return doftppwd();
    case RM_MKD: return doftpmkd();
    case RM_RMD: return doftprmd();
    case RM_XIT: return ftpbye();
    case RM_CDUP:
        if ((x = cmcfm()) < 0 || (x = noconn()) < 0)
            return x;
        return doftpcdup();
    default:
        qzxprintf("?Not usable with FTP - \"%s\"\n", typed);
        success = 0;
        return CM_FAILED;
    }
}
