// DELETE: removes local files, and with switches directories and whole trees, after
// optional selection, asking or simulation, with a listing and a summary.
#include "settings/show.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "cmd/dates.h"
#include "cmd/parser.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

int del_lis = 0, del_dot = 0, del_hdg = 0, del_ask = 0;

enum {
    DEL_NOL = 0, DEL_LIS = 1, DEL_HDG = 2, DEL_BEF = 3, DEL_NBF = 4, DEL_AFT = 5, DEL_NAF = 6,
    DEL_DOT = 7, DEL_NOD = 8, DEL_EXC = 9, DEL_PAG = 10, DEL_NOP = 11, DEL_REC = 12,
    DEL_VRB = 14, DEL_QUI = 15, DEL_SMA = 16, DEL_LAR = 17, DEL_SIM = 18, DEL_ASK = 19,
    DEL_NAS = 20, DEL_SUM = 21, DEL_DIR = 22, DEL_ALL = 23, DEL_TYP = 24,
    DEL_NHD = 25   // its own value, so that /NOHEADING turns the heading off
};

static constexpr int A = KW_ARG, H = KW_HIDDEN, B = KW_ABBREV;
static constexpr kwentry deltab[] = {
    {"/all", DEL_ALL, H},           {"/after", DEL_AFT, A},         {"/ask", DEL_ASK, 0},
    {"/before", DEL_BEF, A},        {"/directories", DEL_DIR, 0},   {"/dotfiles", DEL_DOT, 0},
    {"/except", DEL_EXC, A},        {"/heading", DEL_HDG, 0},       {"/l", DEL_LIS, H | B},
    {"/larger-than", DEL_LAR, A},   {"/list", DEL_LIS, 0},          {"/log", DEL_LIS, H},
    {"/noask", DEL_NAS, 0},         {"/nodotfiles", DEL_NOD, 0},    {"/noheading", DEL_NHD, 0},
    {"/nol", DEL_NOL, H | B},       {"/nolist", DEL_NOL, 0},        {"/nolog", DEL_NOL, H},
    {"/nopage", DEL_NOP, 0},        {"/not-after", DEL_NAF, A},     {"/not-before", DEL_NBF, A},
    {"/not-since", DEL_NAF, A | H}, {"/page", DEL_PAG, 0},          {"/quiet", DEL_QUI, H},
    {"/recursive", DEL_REC, 0},     {"/simulate", DEL_SIM, 0},      {"/since", DEL_AFT, A | H},
    {"/smaller-than", DEL_SMA, A},  {"/summary", DEL_SUM, 0},       {"/tree", DEL_ALL, 0},
    {"/type", DEL_TYP, A},          {"/verbose", DEL_VRB, H},
};
static constexpr int ndeltab = (int)(sizeof deltab / sizeof deltab[0]);
static constexpr kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}};

void getwinsize()
{
    struct winsize w {};
    if (ioctl(1, TIOCGWINSZ, &w) == 0 && w.ws_row > 0 && w.ws_col > 0) {
        cmd_rows = w.ws_row;
        cmd_cols = w.ws_col;
    }
}

int seldate(std::string &lim, const char *help)
{
    char *s = nullptr;
    int x = cmfld(help, "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    if (x == CM_MISSING || !s || !*s) {
        success = 0;
        qzxprintf("?Date-time required\n");
        return CM_FAILED;
    }
    const char *d = cmcvtdate(brstrip(s), 1);
    if (!d) {
        success = 0;
        qzxprintf("?%s\n", cmdatemsg ? cmdatemsg : "Invalid date-time");
        return CM_FAILED;
    }
    lim = d;
    return 0;
}

int selpattern(std::string &pat)
{
    char *s = nullptr;
    int x = cmfld("Pattern", "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    if (x == CM_MISSING || !s || !*s) {
        success = 0;
        qzxprintf("?Pattern required\n");
        return CM_FAILED;
    }
    pat = s;
    return 0;
}

// The saved dot-file matching goes back whichever way the command ends.
struct dotsave {
    dotsave() { g_matchdot = matchdot; }
    ~dotsave()
    {
        if (g_matchdot >= 0)
            matchdot = g_matchdot;
        g_matchdot = -1;
    }
};

int dodel()
{
    dotsave ds;
    int listing = del_lis > 0, heading = del_hdg > 0, ask = del_ask > 0;
    matchdot = del_dot > 0;
    int quietf = 0, summary = 0, simulate = 0, dirs = 0, all = 0, selcount = 0, ftype = -1;
    std::string sa, sb, sna, snb, except;   // date limits and the except text
    int64_t larger = -1, smaller = -1;
    diractive = 1;
    nolinks = 2;

    fielddesc sw, fi, fl;
    auto chain = [&]() {
        cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, fnamestring, nullptr, nullptr);
        cmfdbi(&fi, FC_IFI, "File(s) to delete", all ? "*" : "", "", (dirs ? 1 : 0) | 2, 0,
               xxstring, nullptr, &fl);
        cmfdbi(&sw, FC_KEY, "File specification;\n or switch", "", "", ndeltab, KWO_SWITCH,
               xxstring, deltab, &fi);
    };
    chain();
    int x;
    bool gotname = false;
    for (;;) {
        x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_INVALID || x == CM_FAILED) {
                qzxprintf("?Does not match switch or filename: \"%s\"\n", atmbuf);
                return x;
            }
            if (x == CM_MISSING)
                break;
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            gotname = true;
            break;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int flags = cmgkwflgs();
        if (hasval && !(flags & KW_ARG))
            return xferfail("?This switch does not take an argument");
        if (!hasval && (flags & KW_ARG))
            return xferfail("?This switch requires an argument");
        int code = cmresult.nresult;
        switch (code) {
        case DEL_LIS: case DEL_VRB: listing = 1; break;
        case DEL_NOL: listing = 0; break;
        case DEL_QUI: listing = 0; quietf = 1; break;
        case DEL_HDG: heading = 1; break;
        case DEL_NHD: heading = 0; break;
        case DEL_ASK: ask = 1; break;
        case DEL_NAS: ask = 0; break;
        case DEL_DOT: matchdot = 1; break;
        case DEL_NOD: matchdot = 0; break;
        case DEL_REC: recursive = 1; break;
        case DEL_SIM: simulate = 1; listing = 1; break;
        case DEL_SUM: summary = 1; listing = 0; heading = 1; break;
        case DEL_DIR: dirs = 1; chain(); break;
        case DEL_ALL:
            nolinks = 2;
            matchdot = 1;
            recursive = 1;
            selcount = 0;
            all = 1;
            dirs = 1;
            chain();
            break;
        case DEL_TYP:
            if ((x = cmkey(txtbin, 3, "", "", xxstring)) < 0)
                return x;
            ftype = x == 2 ? -1 : x;
            break;
        case DEL_AFT: case DEL_BEF: case DEL_NAF: case DEL_NBF: {
            std::string &lim = code == DEL_AFT ? sa : code == DEL_BEF ? sb : code == DEL_NAF ? sna : snb;
            if ((x = seldate(lim)) < 0)
                return x;
            selcount++;
            all = 0;
            break;
        }
        case DEL_EXC:
            if ((x = selpattern(except)) < 0)
                return x;
            selcount++;
            all = 0;
            break;
        case DEL_LAR: case DEL_SMA: {
            int64_t w = 0;
            if ((x = cmnumw("File size in bytes", "0", 10, &w, xxstring)) < 0)
                return x;
            (code == DEL_LAR ? larger : smaller) = w;
            selcount++;
            all = 0;
            break;
        }
        default:
            qzxprintf("?Not implemented yet - \"%s\"\n", atmbuf);
            return CM_FAILED;
        }
    }
    std::string spec;
    int wild = 0;
    if (gotname && cmresult.fcode == FC_FLD) {
        spec = cmresult.sresult ? cmresult.sresult : "";
        if (quietf && !spec.empty()) {
            if ((x = cmcfm()) < 0)
                return x;
            success = 0;
            return 0;
        }
        success = 0;
        if (numfnd < 0)   // the file field has said why the expansion failed
            return CM_FAILED;
        char b[QZ_MAXPATH + 1];
        qzstrncpy(b, spec.c_str(), sizeof b);
        char *p = brstrip(b);
        if (!*p)
            qzxprintf("?A file specification is required\n");
        else if (iswild(p))
            qzxprintf("?No files match: %s\n", p);
        else if (zchki(p) == -1 && !isdir(p))
            qzxprintf("?File not found: %s\n", p);
        else
            qzxprintf("?Not a regular file: %s\n", p);
        return CM_FAILED;
    }
    if (gotname) {
        spec = cmresult.sresult ? cmresult.sresult : "";
        wild = cmresult.nresult;
    }
    if (spec.empty()) {
        success = 0;
        qzxprintf("?A file specification is required\n");
        return CM_FAILED;
    }
    bool topdir = dirs && isdir(spec.c_str()) && !islink(spec.c_str());
    if ((x = cmcfm()) < 0)
        return x;
    if (inserver && isguest) {
        qzxprintf("?Sorry, DELETE unavailable to guests\n");
        return CM_FAILED;
    }

    getwinsize();
    int lines = 0;
    if (heading && !summary) {
        qzxprintf("Deleting %s...%s\n", spec.c_str(), simulate ? " (SIMULATION)" : "");
        lines = 2;
    }
    // The names, taken afresh so that the options chosen here decide the walk.
    int opts = (dirs ? 0 : ZX_FILONLY) | (recursive ? ZX_RECURSE : 0) |
               (matchdot ? ZX_MATCHDOT : 0) | ZX_NOLINKS;
    bool onedir = isdir(spec.c_str()) && !iswild(spec.c_str());
    std::vector<std::string> names;
    if (onedir && !recursive) {
        names.push_back(spec);   // reported, or removed with /DIRECTORIES
        topdir = false;
    } else if (nzxpand((wild ? spec : wildquote(spec.c_str())).c_str(), opts) > 0) {
        (void)zxrewind();
        char buf[QZ_MAXPATH + 2];
        for (;;) {
            buf[0] = '\0';
            znext(buf);
            if (!buf[0])
                break;
            names.push_back(buf);
        }
    }
    if (!names.empty()) {
        std::vector<char *> v;
        for (auto &s : names)
            v.push_back(s.data());
        sh_sort(v.data(), nullptr, (int)v.size(), 0, dirs, filecase ? 1 : 0);
        std::vector<std::string> sorted;
        for (char *p : v)
            sorted.push_back(p);
        names.swap(sorted);
    }
    if (names.empty()) {
        if (listing) {
            const char *e = errno ? qz_errstr() : "";
            if (e && *e)
                qzxprintf("?%s: %s\n", e, spec.c_str());
            else
                qzxprintf("?Can't delete: %s\n", spec.c_str());
        }
        success = 0;
        return 0;
    }
    if (dirs && recursive && topdir)
        names.push_back(spec);

    success = 1;
    if (heading)
        qzxprintf("\n");
    int count = 0, failed = 0, printed = 0;
    int64_t bytes = 0;
    bool stop = false;
    auto line = [&]() -> bool {
        printed = 1;
        if (++lines > cmd_rows - 3) {
            lines = 0;
            if (!askmore())
                return false;
        }
        return true;
    };
    char *xlist[8] = {};
    int nx = 0;
    if (!except.empty()) {
        makelist(except.c_str(), xlist, 8);
        while (nx < 8 && xlist[nx])
            nx++;
    }
    struct listfree {
        char **l;
        ~listfree()
        {
            for (int i = 0; i < 8; i++)
                free(l[i]);
        }
    } lf{xlist};
    for (auto &nm : names) {
        const char *name = nm.c_str();
        if (!all && selcount &&
            !fileselect(name, sa.c_str(), sb.c_str(), sna.c_str(), snb.c_str(), smaller, larger,
                        0, nx, nx ? xlist : nullptr))
            continue;
        if (ftype >= 0) {
            int64_t z = zgetfs(name);
            if (z >= 0 && zgfs_dir)
                continue;
            int flag = -1;
            int k = scanfile(name, &flag, nscanfile);
            if (k >= 0 && ((ftype == 0 && k > 4) || (ftype == 1 && k != 5)))
                continue;
        }
        if (ask) {
            std::string q = " Delete " + nm + "? ";
            int a = getyesno(q.c_str(), 3);
            if (a == CM_EOF || a == 0)
                continue;
            if (a == 2)
                break;
            if (a == 3)
                ask = 0;
        }
        int64_t size = zgetfs(name);
        bool isd = size >= 0 && zgfs_dir && !zgfs_link;
        if (isd)
            size = -2;
        if (simulate) {
            count++;
            bytes = addfsize(bytes, size);
            if (listing) {
                qzxprintf(" %s (SELECTED)\n", name);
                if (!line()) { stop = true; break; }
            }
            continue;
        }
        if (size >= 0 || !isd) {
            errno = 0;
            (void)zdelfound(name);
            if (zchki(name) < 0) {
                bytes = addfsize(bytes, size);
                count++;
                if (listing)
                    qzxprintf(" %s (OK)\n", name);
            } else {
                failed++;
                success = 0;
                if (listing)
                    qzxprintf(" %s (FAILED: %s)\n", name, qz_errstr());
            }
        } else if (dirs) {
            errno = 0;
            if (zrmdirfound(name) >= 0) {
                count++;
                if (listing)
                    qzxprintf(" %s (OK)\n", name);
            } else {
                success = 0;
                if (listing)
                    qzxprintf(" %s (FAILED: %s)\n", name, qz_errstr());
            }
        } else if (listing) {
            qzxprintf(" %s (FAILED: %s)\n", name, isdir(name) ? "directory" : "not a regular file");
        }
        if (listing && !line()) {
            stop = true;
            break;
        }
    }
    if (stop)
        return success;
    if (heading) {
        if (printed)
            qzxprintf("\n");
        qzxprintf("%d file%s %sdeleted, %lld byte%s %sfreed%s\n", count, count == 1 ? "" : "s",
                  simulate ? "would be " : "", (long long)bytes, bytes == 1 ? "" : "s",
                  simulate ? "would be " : "", simulate ? " (maybe)" : "");
    }
    if (!listing && !success && !quiet)
        qzxprintf("?DELETE failed for %d file%s (use DELETE /LIST to see details)\n", failed,
                  failed == 1 ? "" : "s");
    return success;
}

int setdelopts()
{
    int lis = -1, hdg = -1, dot = -1, ask = -1;
    for (;;) {
        int y = cmswi(deltab, ndeltab, "Switch", "", xxstring);
        if (y == CM_MISSING)
            break;
        if (y < 0)
            return y;
        int c = cmgbrk();
        if ((c == ':' || c == '=') && !(cmgkwflgs() & KW_ARG))
            return xferfail("?This switch does not take an argument");
        switch (y) {
        case DEL_LIS: case DEL_VRB: lis = 1; break;
        case DEL_NOL: case DEL_QUI: lis = 0; break;
        case DEL_HDG: hdg = 1; break;
        case DEL_NHD: hdg = 0; break;
        case DEL_DOT: dot = 1; break;
        case DEL_NOD: dot = 0; break;
        case DEL_ASK: ask = 1; break;
        case DEL_NAS: ask = 0; break;
        default: return xferfail("?Sorry, this option can not be set");
        }
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    if (lis >= 0) del_lis = lis;
    if (hdg >= 0) del_hdg = hdg;
    if (dot >= 0) del_dot = dot;
    if (ask >= 0) del_ask = ask;
    success = 1;
    return 1;
}

int showdelopts()
{
    if (!prtopt(&optlines, "") || !prtopt(&optlines, "DELETE"))
        return 0;
    bool any = false;
    for (auto [v, on, off] : {std::tuple{del_ask, "/ASK", "/NOASK"}, {del_dot, "/DOTFILES", "/NODOTFILES"},
                              {del_lis, "/LIST", "/NOLIST"}, {del_hdg, "/HEADING", "/NOHEADING"}}) {
        if (v < 0)
            continue;
        any = true;
        if (!prtopt(&optlines, v ? on : off))
            return 0;
    }
    if (!any && !prtopt(&optlines, "(no options set)"))
        return 0;
    return prtopt(&optlines, "");
}
