// Local file commands and the file-command locus: whether file management acts here
// or on the FTP server, and the commands the dispatcher carries out itself (PWD,
// MKDIR, RMDIR, PRINT, SPACE and the TYPE family).
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "charset/charsets.h"
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "sys/timers.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/shell.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

int locus = 1;
int autolocus = 1;
static char dcsetname[64];

// The disk-space command without and with a directory (each ends in a blank).
static constexpr const char *SPACMD = "df ";
static constexpr const char *SPACM2 = "df ";

int setlocus(int x, int announce)
{
    int want = x ? 1 : 0;
    if (want == locus)
        return 0;
    int rc = 0;
    if (announce && msgflg && !quitting)
        rc = qzxprintf("Switching LOCUS for file-management commands to %s %s.\n",
                       want ? "LOCAL" : "REMOTE", "(HELP LOCUS for info)");
    locus = want;
    return rc;
}

int setautolocus(int x)
{
    autolocus = x;
    return 0;
}

const char *getdcset()
{
    dcsetname[0] = '\0';
    for (int i = 0; i < nfilc; i++) {
        if (fcstab[i].kwval == fcharset) {
            qzstrncpy(dcsetname, fcstab[i].kwd, sizeof dcsetname);
            break;
        }
    }
    return dcsetname;
}

// The directory commands are the file commands' own.
int docmd_cd(int cx) { return docd(cx); }

int docmd_pwd(int)
{
    int x = cmcfm();
    if (x < 0)
        return x;
    const char *d = zgtdir();
    qzxprintf("%s\n", d ? d : "");
    success = 1;
    return 1;
}

int docmd_mkdir(int cx)
{
    bool rm = cx == XXRMDIR || cx == XXLRMD;
    char *s = nullptr;
    int x = rm ? cmdir("Name of directory to be removed", "", &s, xxstring)
               : cmfld("Name for new directory", "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string name = s ? s : "";
    if ((x = cmcfm()) < 0)
        return x;
    char buf[QZ_MAXPATH + 1];
    qzstrncpy(buf, name.c_str(), sizeof buf);
    char *p = brstrip(buf);
    if (!*p) {
        qzxprintf("?Directory name required\n");
        return CM_FAILED;
    }
    if (!rm)
        bgchk();
    char *msg = nullptr;
    x = qzmkdir(rm ? 1 : 0, p, &msg, msgflg, 0);
    success = x >= 0;
    return success;
}

int docmd_print(int)
{
    char *s = nullptr;
    int wild = 0;
    int x = cmifi("File to print", "", &s, &wild, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    if (x == CM_MISSING || !s || !*s) {
        qzxprintf("?A file specification is required\n");
        return CM_FAILED;
    }
    if (wild) {
        qzxprintf("?Wildcards not allowed\n");
        return CM_FAILED;
    }
    std::string file = s;
    if ((x = cmtxt("Local print command options, or carriage return", "", &s, xxstring)) < 0)
        return x;
    success = zprint(s ? s : "", file.c_str()) == 0;
    return success;
}

int docmd_space(int)
{
    char *s = nullptr;
    int x = cmdir("Confirm for current disk,\n or specify a disk device or directory", "", &s,
                  xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string dir = (x == CM_MISSING || !s) ? "" : s;
    if ((x = cmcfm()) < 0)
        return x;
    if (nopush) {
        qzxprintf("?Sorry, SPACE command disabled\n");
        return CM_FAILED;
    }
    char cmd[QZ_MAXPATH * 4 + 16];
    if (dir.empty()) {
        qzstrncpy(cmd, SPACMD, sizeof cmd);
    } else {
        // The directory goes to the program as one word, whatever it contains.
        char q[QZ_MAXPATH * 4 + 3];
        if (shquote(dir.c_str(), q, sizeof q) < 0) {
            qzxprintf("?Name too long\n");
            return CM_FAILED;
        }
        snprintf(cmd, sizeof cmd, "%s %s", SPACM2, q);
    }
    (void)zsyscmd(cmd);
    success = 1;
    return 1;
}

// ---------------------------------------------------------------- the TYPE family

const kwentry typetab[] = {
    {"/character-set", TYP_CHR, KW_ARG},
    {"/count", TYP_COU, 0},
    {"/head", TYP_HEA, KW_ARG},
    {"/match", TYP_PAT, KW_ARG},
    {"/more", TYP_PAG, KW_HIDDEN},
    {"/nopage", TYP_NOP, 0},
    {"/number", TYP_NUM, 0},
    {"/output", TYP_OUT, KW_ARG},
    {"/page", TYP_PAG, 0},
    {"/prefix", TYP_PFX, KW_ARG},
    {"/tail", TYP_TAI, KW_ARG},
    {"/translate-to", TYP_XIN, KW_ARG},
    {"/transparent", TYP_TRA, 0},
    {"/width", TYP_WID, KW_ARG},
    {"/xlate-to", TYP_XIN, KW_ARG | KW_HIDDEN},
};
const int ntypetab = (int)(sizeof typetab / sizeof typetab[0]);

// A character-set keyword of the file-set table for a switch value: its value, or the
// parser's status.
static int typcset(const char *help, const char *dflt)
{
    return cmkey(fcstab, nfilc, help, dflt, xxstring);
}

int docmd_type(int cx)
{
    int paging = cx == XXMORE ? 1 : cx == XXCAT ? 0
               : typ_page >= 0 ? typ_page : xaskmore >= 0 ? xaskmore : saveask;
    int count = cx == XXHEAD ? 10 : cx == XXTAIL ? -10 : 0;
    int width = 0, counting = 0, number = 0, incs = -1, outcs = -1, csgiven = 0;
    bool transparent = false;
    std::string pat, pfx, outfile;
    bool haspat = false, haspfx = false;

    fielddesc sw, fi;
    // A name that is there but no regular file is taken, for TYPE to say so.
    cmfdbi(&fi, FC_IFI, "File to type", "", "", 1, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "Filename or switch", "", "", ntypetab, KWO_SWITCH, xxstring, typetab,
           &fi);
    int x;
    for (;;) {
        bool hasval = false;
        int code = xfer_nextsw(&sw, "?This switch does not take an argument", &hasval);
        if (code == SW_OPERAND)
            break;
        if (code < 0) {
            if (code == CM_MISSING) {
                qzxprintf("?Filename required\n");
                return CM_FAILED;
            }
            return code;
        }
        // A line count and a width fall back to their defaults without a value.
        bool valopt = code == TYP_HEA || code == TYP_TAI || code == TYP_WID;
        if (!hasval && !valopt && (cmgkwflgs() & KW_ARG))
            return xferfail("?This switch requires an argument");
        char *s = nullptr;
        switch (code) {
        case TYP_NOP: paging = 0; break;
        case TYP_PAG: paging = 1; break;
        case TYP_HEA: case TYP_TAI: {
            int n = 10;
            if (hasval && (x = cmnum("Number of lines", "10", 10, &n, xxstring)) < 0)
                return x;
            if (n < -INT_MAX)   // its negation would not be a number
                n = -INT_MAX;
            count = code == TYP_HEA ? n : -n;
            break;
        }
        case TYP_PAT:
            if ((x = cmfld("pattern", "", &s, xxstring)) < 0)
                return x;
            pat = s;
            haspat = true;
            break;
        case TYP_WID: {
            int d = typ_wid >= 0 ? typ_wid : cmd_cols;
            char dflt[16];
            snprintf(dflt, sizeof dflt, "%d", d);
            width = d;
            if (hasval && (x = cmnum("Column at which to truncate", dflt, 10, &width, xxstring)) < 0)
                return x;
            break;
        }
        case TYP_COU: paging = 0; counting = 1; break;
        case TYP_OUT:
            if ((x = cmofi("File for result lines", "", &s, xxstring)) < 0)
                return x;
            if (strlen(s) > 4095) {
                qzxprintf("?Name too long\n");
                return CM_FAILED;
            }
            outfile = s;
            break;
        case TYP_PFX: {
            if ((x = cmfld("prefix for each line", "", &s, xxstring)) < 0)
                return x;
            if (strlen(s) > 63) {
                qzxprintf("?Too long - 63 max\n");
                return CM_FAILED;
            }
            char b[66];
            qzstrncpy(b, s, sizeof b);
            pfx = brstrip(b);
            haspfx = true;
            number = 0;
            break;
        }
        case TYP_NUM: haspfx = false; pfx.clear(); number = 1; break;
        case TYP_CHR:
            if ((x = typcset("character-set name", "")) < 0)
                return x == CM_MISSING ? CM_INVALID : x;
            incs = x;
            csgiven = 1;
            transparent = false;
            break;
        case TYP_XIN:
            if ((x = typcset("character-set", getdcset())) < 0)
                return x;
            outcs = x;
            transparent = false;
            break;
        case TYP_TRA: incs = 0; outcs = -1; csgiven = 1; transparent = true; break;
        default: return CM_INVALID;
        }
    }
    const char *f = cmresult.sresult;
    if (!f || !*f) {
        qzxprintf("?Filename required\n");
        return CM_FAILED;
    }
    if (cmresult.nresult) {
        qzxprintf("?A single file please\n");
        return CM_FAILED;
    }
    std::string file = f;
    if ((x = cmcfm()) < 0)
        return x;
    fileorder = -1;
    if (!csgiven && filepeek) {
        int order = -1;
        int k = scanfile(file.c_str(), &order, nscanfile);
        if (k == 2) {
            incs = FC_UTF8;
        } else if (k == 3) {
            incs = FC_UCS2;
            fileorder = order;
        }
    }
    // A known file set with no target shows the text in the current file set.
    if (outcs < 0 && incs >= 0 && !transparent) {
        const char *d = getdcset();
        int idx;
        int v = *d ? lookup(fcstab, d, nfilc, &idx) : -1;
        outcs = v >= 0 ? v : -1;
    }
    if (!outfile.empty())
        paging = 0;
    if (counting)
        paging = -1;
    success = dotype(file.c_str(), paging, 0, count, haspat ? pat.c_str() : nullptr, width,
                     haspfx ? pfx.c_str() : nullptr, incs, outcs,
                     outfile.empty() ? nullptr : outfile.c_str(), number);
    return success;
}
