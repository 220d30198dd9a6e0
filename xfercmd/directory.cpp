// DIRECTORY and TOUCH: the built-in lister of local files (brief or full lines, sorted,
// with heading and summary, into an array or a file), LS through the shell, and TOUCH,
// which sets the times of files and creates a new plain name.
#include "settings/show.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "cmd/dates.h"
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/attributes.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/owners.h"
#include "sys/shell.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

#include <fcntl.h>
#include <unistd.h>

int diractive = 0;

// Saved defaults of SET OPTIONS DIRECTORY; -1 none set.
int dir_verb = 1, dir_page = -1, dir_date = -1, dir_head = 0, dir_sort = 1, dir_skey = 0,
    dir_rvrs = 0, dir_dots = -1, dir_show = -1, dir_mode = -1, dir_back = 1, dir_recu = -1,
    dir_msg = -1;
char *dirmsg = nullptr;
int dirmsglen = 0;

enum {
    DS_BRI = 1, DS_VRB = 2, DS_PAG = 3, DS_NOP = 4, DS_ISO = 5, DS_ENG = 6, DS_HDG = 7,
    DS_NOH = 8, DS_SRT = 9, DS_NOS = 10, DS_ASC = 11, DS_REV = 12, DS_REC = 13, DS_NOR = 14,
    DS_DOT = 15, DS_NOD = 16, DS_DIR = 17, DS_FIL = 18, DS_ALL = 19, DS_XFM = 21, DS_NXM = 22,
    DS_BAK = 23, DS_NOB = 24, DS_MSG = 25, DS_NMS = 26, DS_ARR = 27, DS_EXC = 29, DS_LAR = 30,
    DS_SMA = 31, DS_AFT = 32, DS_NAF = 33, DS_BEF = 34, DS_NBF = 35, DS_SUM = 36, DS_TYP = 37,
    DS_FLL = 38, DS_NFL = 39, DS_OUT = 40, DS_TOP = 41, DS_COU = 42, DS_NLK = 43
};
static constexpr int A = KW_ARG, H = KW_HIDDEN;
static constexpr kwentry dirswtab[] = {
    {"/after", DS_AFT, A},         {"/all", DS_ALL, 0},            {"/array", DS_ARR, A},
    {"/ascending", DS_ASC, 0},     {"/backup", DS_BAK, 0},         {"/before", DS_BEF, A},
    {"/brief", DS_BRI, 0},         {"/count", DS_COU, A},          {"/descending", DS_REV, H},
    {"/directories", DS_DIR, 0},   {"/dotfiles", DS_DOT, 0},       {"/englishdate", DS_ENG, 0},
    {"/except", DS_EXC, A},        {"/files", DS_FIL, 0},          {"/followlinks", DS_FLL, 0},
    {"/heading", DS_HDG, 0},       {"/isodate", DS_ISO, 0},        {"/larger-than", DS_LAR, A},
    {"/message", DS_MSG, A},       {"/nobackupfiles", DS_NOB, 0},  {"/nodotfiles", DS_NOD, 0},
    {"/nofollowlinks", DS_NFL, 0}, {"/noheading", DS_NOH, 0},      {"/nolinks", DS_NLK, 0},
    {"/nomessage", DS_NMS, 0},     {"/nopage", DS_NOP, 0},         {"/norecursive", DS_NOR, 0},
    {"/nosort", DS_NOS, 0},        {"/not-after", DS_NAF, A},      {"/not-before", DS_NBF, A},
    {"/not-since", DS_NAF, A | H}, {"/noxfermode", DS_NXM, 0},     {"/output", DS_OUT, A},
    {"/page", DS_PAG, 0},          {"/recursive", DS_REC, 0},      {"/reverse", DS_REV, 0},
    {"/since", DS_AFT, A | H},     {"/smaller-than", DS_SMA, A},   {"/sort", DS_SRT, A},
    {"/summary", DS_SUM, 0},       {"/top", DS_TOP, A},            {"/type", DS_TYP, A},
    {"/verbose", DS_VRB, 0},       {"/xfermode", DS_XFM, 0},
};
static constexpr int ndirswtab = (int)(sizeof dirswtab / sizeof dirswtab[0]);
static constexpr kwentry dirsort[] = {{"date", 1, 0}, {"name", 0, 0}, {"size", 2, 0}};
static constexpr kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}};
static constexpr int NXLIST = 16;   // patterns an /EXCEPT list may hold
static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The date column: ISO "yyyy-mm-dd hh:mm:ss" or English "dd-Mon-yyyy hh:mm:ss".
static std::string datecol(const char *canon, int english)
{
    char d[32];
    qzstrncpy(d, canon ? canon : "", sizeof d);
    const char *tmpl = "00000000 00:00:00";
    size_t n = strlen(d);
    if (n <= 16)
        qzstrncpy(d + n, tmpl + n, (int)(sizeof d - n));
    char out[40];
    if (!english) {
        snprintf(out, sizeof out, "%.4s-%.2s-%.2s%s", d, d + 4, d + 6, d + 8);
    } else {
        auto num = [&](int at, int len) {
            int v = 0;
            for (int i = 0; i < len; i++)
                v = v * 10 + (isdigit((unsigned char)d[at + i]) ? d[at + i] - '0' : 0);
            return v;
        };
        int m = num(4, 2);
        snprintf(out, sizeof out, "%2d-%s-%4d %02d:%02d:%02d", num(6, 2),
                 m >= 1 && m <= 12 ? months[m - 1] : "xxx", num(0, 4), num(9, 2), num(12, 2),
                 num(15, 2));
    }
    return out;
}

// The external lister for LS, and for the other commands when shell access is off the
// built-in one.
static int domydir(int cx);
int dodir(int cx)
{
    if (nopush || cx != XXLS)
        return domydir(cx);
    char *s = nullptr;
    int x = cmtxt("Arguments for ls", "", &s, xxstring);
    if (x < 0)
        return x;
    const char *env = getenv("QZ_DIR");
    std::string cmd = std::string(env ? env : "ls -l ") + " " + (s ? s : "");
    success = zsyscmd(cmd.c_str()) == 0;
    return success;
}

// Stores a name in element i of the array in slot k.
static void setelem(int k, int i, const char *v)
{
    if (k >= 0 && a_ptr[k] && i <= a_dim[k])
        makestr(&a_ptr[k][i], v);
}

static int domydir(int cx)
{
    g_matchdot = matchdot;
    int paging = dir_page >= 0 ? dir_page : xaskmore;
    int verbose = dir_verb >= 0 ? dir_verb : 1;
    int heading = dir_head > 0, sort = dir_sort > 0, skey = dir_skey > 0 ? dir_skey : 0;
    int reverse = dir_rvrs > 0, msg = dir_msg > 0, xfermode = dir_mode > 0;
    if (dir_dots >= 0)
        matchdot = dir_dots;
    recursive = dir_recu > 0 ? 1 : 0;
    int show = dir_show > 0 ? dir_show : 3;
    int english = dir_date > 0;
    bool touch = cx == XXTOUCH;
    if (cx == XXWDIR) { sort = 1; skey = 1; reverse = 1; }
    if (cx == XXHDIR) { sort = 1; skey = 2; reverse = 1; }
    if (touch) verbose = 0;
    bool verbosegiven = false;
    getwinsize();
    diractive = 1;
    int flags = nolinks | 1;
    int dironly = 0;
    bool summary = false, nolnk = false, nofollow = false, counting = false;
    int top = 0;
    char arrc = 0;
    std::string countvar, outname, msgtext;
    bool havemsg = false;
    // Selection: date limits, size limits (-1 none), backup files, the except text.
    std::string sa, sb, sna, snb, except;
    int64_t larger = -1, smaller = -1;
    int backup = dir_back >= 0 ? dir_back : 1;
    int selcount = 0;

    fielddesc sw, fi, fl;
    auto chain = [&]() {
        cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, fnamestring, nullptr, nullptr);
        cmfdbi(&fi, FC_IFI, "File specification", "*", "", flags, dironly, xxstring, nullptr, &fl);
        cmfdbi(&sw, FC_KEY, "Enter or Return to confirm the command, or\n file specification, or switch",
               "", "", ndirswtab, KWO_SWITCH, xxstring, dirswtab, &fi);
    };
    chain();
    int x;
    std::string first, firstpat;   // the first name, and as the expander reads it
    bool firstfile = false;        // it is one file the field found
    for (;;) {
        x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_MISSING)
                break;
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            if (cmresult.fcode == FC_CFM)
                break;
            first = cmresult.sresult ? cmresult.sresult : "";
            // One file the field found is that name alone, whatever it holds.
            firstfile = cmresult.fcode == FC_IFI && !cmresult.nresult;
            firstpat = firstfile ? wildquote(first.c_str()) : first;
            break;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int code = cmresult.nresult;
        int kf = cmgkwflgs();
        if (hasval && !(kf & KW_ARG))
            return xferfail("?This switch does not take an argument");
        if (!hasval && (kf & KW_ARG) && code != DS_TOP && code != DS_COU)
            return xferfail("?This switch requires an argument");
        char *s = nullptr;
        switch (code) {
        case DS_BRI: verbose = 0; verbosegiven = false; break;
        case DS_VRB: verbose = 1; verbosegiven = true; break;
        case DS_PAG: paging = 1; break;
        case DS_NOP: paging = 0; break;
        case DS_ISO: english = 0; break;
        case DS_ENG: english = 1; break;
        case DS_HDG: heading = 1; break;
        case DS_NOH: heading = 0; break;
        case DS_SRT:
            if ((x = cmkey(dirsort, 3, "Sort key", "name", xxstring)) < 0)
                return x;
            skey = x;
            sort = 1;
            break;
        case DS_NOS: sort = 0; break;
        case DS_ASC: reverse = 0; break;
        case DS_REV: reverse = 1; break;
        case DS_REC: recursive = 1; diractive = 1; break;
        case DS_NOR: recursive = 0; diractive = 0; break;
        case DS_DOT: matchdot = 1; break;
        case DS_NOD: matchdot = 0; break;
        case DS_DIR: show = 2; dironly = 1; chain(); break;
        case DS_FIL: show = 1; flags &= ~1; dironly = 0; chain(); break;
        case DS_ALL: show = 3; flags |= 1; dironly = 0; chain(); break;
        case DS_FLL: flags &= ~2; nofollow = false; chain(); break;
        case DS_NFL: flags &= ~2; nofollow = true; chain(); break;
        case DS_NLK: nolnk = true; chain(); break;
        case DS_XFM: xfermode = 1; break;
        case DS_NXM: xfermode = 0; break;
        case DS_SUM: summary = true; break;
        case DS_MSG: {
            if ((x = cmfld("Message to append to each line", "", &s, xxstring)) < 0)
                return x;
            std::string b = s;
            msgtext = brstrip(b.data());
            havemsg = true;
            msg = 1;
            break;
        }
        case DS_NMS: msg = 0; break;
        case DS_TOP:
            top = 10;
            if (hasval && (x = cmnum("How many lines to show", "10", 10, &top, xxstring)) < 0)
                return x;
            break;
        case DS_COU:
            counting = true;
            if (hasval) {
                if ((x = cmfld("Variable for result", "", &s, nullptr)) < 0 && x != CM_MISSING)
                    return x;
                countvar = x == CM_MISSING || !s ? "" : s;
            }
            break;
        case DS_OUT:
            if ((x = cmofi("File for directory listing", "", &s, xxstring)) < 0)
                return x;
            outname = std::string(s).substr(0, QZ_MAXPATH);
            break;
        case DS_ARR: {
            if ((x = cmfld("Array name (a single letter will do)", "", &s, nullptr)) < 0 &&
                x != CM_MISSING)
                return x;
            const char *p = x == CM_MISSING || !s ? "" : s;
            if (!*p)
                return xferfail("?Array name required");
            const char *q = p;
            if (*q == '\\') q++;
            if (*q == '&') q++;
            if (!isalpha((unsigned char)*q) || (q[1] && strcmp(q + 1, "[]") != 0)) {
                qzxprintf("?Bad array name - \"%s\"\n", p);
                return CM_FAILED;
            }
            arrc = (char)tolower((unsigned char)*q);
            break;
        }
        case DS_AFT: case DS_BEF: case DS_NAF: case DS_NBF: {
            std::string &lim = code == DS_AFT ? sa : code == DS_BEF ? sb : code == DS_NAF ? sna : snb;
            if ((x = seldate(lim)) < 0)
                return x;
            selcount++;
            break;
        }
        case DS_LAR: case DS_SMA: {
            int64_t w = 0;
            if ((x = cmnumw("File size in bytes", "0", 10, &w, xxstring)) < 0)
                return x;
            (code == DS_LAR ? larger : smaller) = w;
            show = 1;
            selcount++;
            break;
        }
        case DS_EXC:
            if ((x = selpattern(except)) < 0)
                return x;
            selcount++;
            break;
        case DS_BAK: backup = 1; selcount++; break;
        case DS_NOB: backup = 0; selcount++; break;
        case DS_TYP:
            if ((x = cmkey(txtbin, 3, "", "all", xxstring)) < 0)
                return x;
            xfiletype = x == 2 ? -1 : x;
            if (x != 2)
                selcount = 1;
            break;
        default:
            break;
        }
    }
    if (touch && verbosegiven)
        verbose = 1;
    // Further specifications join the first into one braced pattern.
    std::vector<std::string> specs;
    if (!first.empty())
        specs.push_back(first);
    if (!first.empty() && !touch) {
        for (;;) {
            char *s = nullptr;
            x = cmfld("Another filespec or Enter", "", &s, fnamestring);
            if (x == CM_MISSING || (x >= 0 && (!s || !*s)))
                break;
            if (x < 0)
                return x;
            specs.push_back(s);
        }
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (specs.empty())
        specs.push_back("*");
    std::string spec, pat;   // as shown, and as expanded
    if (specs.size() == 1) {
        spec = specs[0];
        pat = first.empty() ? spec : firstpat;
    } else {
        spec = pat = "{";
        for (size_t i = 0; i < specs.size(); i++) {
            spec += (i ? "," : "") + specs[i];
            pat += (i ? "," : "") + (i ? specs[i] : firstpat);
        }
        spec += "}";
        pat += "}";
    }

    // TOUCH of a new plain name makes it.
    bool created = false;
    if (touch) {
        std::string b = spec;
        const char *p = brstrip(b.data());
        std::string real = firstfile ? p : wildunquote(p);   // the file the name means
        if (!iswild(p) && zchki(real.c_str()) == -1 && !isdir(real.c_str())) {
            const char *e = zexpname(real.c_str());
            int fd = zinroot(e) ? open(e, O_WRONLY | O_CREAT | O_EXCL, 0666) : -1;
            if (fd < 0) {
                qzxprintf("?TOUCH %s: %s\n", p, qz_errstr());
                return CM_FAILED;
            }
            close(fd);
            created = true;
        }
    }
    int opts = (show == 1 ? ZX_FILONLY : 0) | (show == 2 ? ZX_DIRONLY : 0) |
               (matchdot ? ZX_MATCHDOT : 0) | (recursive ? ZX_RECURSE : 0) |
               ((flags & 2) ? ZX_NOLINKS : 0);
    // Expanded afresh, so that the walk follows this command's own options.
    int expanded = nzxpand(pat.c_str(), opts);
    std::vector<std::string> names;
    (void)zxrewind();
    {
        char buf[QZ_MAXPATH + 2];
        for (;;) {
            buf[0] = '\0';
            znext(buf);
            if (!buf[0])
                break;
            names.push_back(buf);
        }
    }
    int n = expanded < 0 ? -1 : (int)names.size();
    // The except list, split before any name is looked at and used by every form.
    char *xlist[NXLIST] = {};
    int nx = 0;
    if (!except.empty()) {
        makelist(except.c_str(), xlist, NXLIST);
        while (nx < NXLIST && xlist[nx])
            nx++;
    }
    struct listfree {
        char **l;
        ~listfree()
        {
            for (int i = 0; i < NXLIST; i++)
                free(l[i]);
        }
    } lf{xlist};
    auto selected = [&](const char *name) {
        return !selcount || fileselect(name, sa.c_str(), sb.c_str(), sna.c_str(), snb.c_str(),
                                       smaller, larger, !backup, nx, nx ? xlist : nullptr);
    };
    auto finish = [&](int rc) {
        if (counting && !countvar.empty())
            (void)addmac(countvar.c_str(), "0");
        return rc;
    };
    int slot = -1;
    if (arrc) {
        slot = dclarray(arrc, n > 0 ? n : 0);
        if (slot < 0)
            return finish(xferfail("?Array declaration failure"));
        setelem(slot, 0, "0");
        if (n == 0)
            return finish(0);
        heading = 0;
    } else if (n <= 0 && !touch) {
        std::string b = spec;
        if (qzrooterr)
            qzxprintf("?Off limits: %s\n", brstrip(b.data()));
        else
            qzxprintf("?%s %s match - \"%s\"\n", n < 0 ? "Too many" : "No",
                      show == 2 ? "directories" : "files", brstrip(b.data()));
        return finish(CM_FAILED);
    }
    if (n < 2)
        sort = 0;
    if (havemsg)
        makestr(&dirmsg, msgtext.c_str());
    dirmsglen = dirmsg ? (int)strlen(dirmsg) : 0;

    fileowner outf;
    FILE *out = listout(outf, outname.c_str());
    if (!out)
        return finish(CM_FAILED);
    if (outf)
        paging = 0;
    auto put = [&](const std::string &t) {
        if (out == stdout)
            qzxprintf("%s", t.c_str());
        else
            fputs(t.c_str(), out);
    };
    int lines = 0;
    if (heading) {
        char full[QZ_MAXPATH + 1];
        std::string b = spec;
        const char *p = brstrip(b.data());
        put(std::string("\nDirectory of ") + (zfnqfp(p, QZ_MAXPATH, full) ? full : p) + "\n\n");
        lines = 3;
    }
    if (paging != -1)
        xaskmore = paging;
    bool stopped = false;
    auto paged = [&](size_t len) -> bool {
        int r = cmd_cols > 0 ? (int)((len + cmd_cols - 1) / cmd_cols) : 1;
        lines += r > 0 ? r : 1;
        if (paging > 0 && out == stdout && lines > cmd_rows - 3) {
            if (!askmore())
                return false;
            lines = 0;
        }
        return true;
    };

    if (!verbose && !touch && !arrc) {
        if (out != stdout) {
            for (auto &nm : names)
                if (selected(nm.c_str()))
                    put(nm + "\n");
            if (heading)
                put("Files: " + std::to_string(n) + "\n\n");
            if (listclose(outf) < 0)
                return finish(CM_FAILED);
        } else {
            (void)zxrewind();
            int y = xfilhelp(n, "", "", lines, show == 2, selcount != 0, sa.c_str(), sb.c_str(),
                             sna.c_str(), snb.c_str(), smaller, larger, !backup, nx,
                             nx ? xlist : nullptr);
            if (y < 0)
                return finish(y);
            if (heading && y > 0)
                put("Files: " + std::to_string(n) + "\n\n");
        }
        if (counting && !countvar.empty())
            (void)addmac(countvar.c_str(), "0");
        success = 1;
        return 1;
    }

    long ndirs = 0, nfiles = 0, total = 0;
    int64_t bytes = 0;
    std::vector<std::string> sorted;
    int datelen = english ? 20 : 19;
    char now[24] = "";
    if (touch) {
        time_t t = time(nullptr);
        strftime(now, sizeof now, "%Y%m%d %H:%M:%S", localtime(&t));
    }
    for (size_t i = 0; i < names.size() && !stopped; i++) {
        const char *name = names[i].c_str();
        if (!selected(name))
            continue;
        int64_t size = zgetfs(name);
        bool isd = zgfs_dir != 0, islnk = zgfs_link != 0;
        if (show == 1 && isd)
            continue;
        if (show == 2 && !isd)
            continue;
        total++;
        if (isd)
            ndirs++;
        else {
            nfiles++;
            bytes = addfsize(bytes, size);
        }
        std::string lnk = linkname;
        if (touch && !created) {
            fileattr a;
            (void)initattr(&a);
            a.date = {(int)strlen(now), now};
            if (zstime(name, &a, 0) < 0) {
                qzxprintf("?TOUCH %s: %s\n", name, qz_errstr());
                return finish(CM_FAILED);
            }
        }
        if (touch && !verbose)
            continue;
        if (summary)
            continue;
        if (arrc) {
            setelem(slot, (int)total, name);
            continue;
        }
        std::string date = datecol(zfcdat(name), english);
        char line[4096];
        const char *perm = ziperm(name);
        if (isd && (size < 0 || zgfs_dir))
            snprintf(line, sizeof line, "%10s%-10s  %s  %s", perm, "<DIR>", date.c_str(), name);
        else
            snprintf(line, sizeof line, "%10s%10s  %s  %s", perm, qzfstoa(size), date.c_str(), name);
        std::string l = line;
        if (islnk) {
            if (nolnk)
                continue;
            if (!nofollow)
                l += " -> " + lnk;
        } else if (xfermode) {
            int flag = -1;
            int k = scanfile(name, &flag, nscanfile);
            const char *tag = k == 0 ? " (T)(7BIT)" : k == 1 ? " (T)(8BIT)" : k == 2 ? " (T)(UTF8)"
                            : k == 3 ? (flag ? " (T)(UCS2LE)" : " (T)(UCS2BE)")
                            : k == 4 ? " (T)" : k == 5 ? " (B)" : binary ? " (B)" : " (T)";
            if (l.size() <= 4033)
                l += tag;
        }
        if (msg && dirmsg && l.size() + dirmsglen <= 4093)
            l += std::string(" ") + dirmsg;
        if (sort) {
            sorted.push_back(l);
            continue;
        }
        put(l + "\n");
        if ((i + 1 < names.size() || heading) && !paged(l.size()))
            stopped = true;
    }
    if (stopped)
        return finish(0);
    if (arrc) {
        setelem(slot, 0, std::to_string(total).c_str());
        if (a_dim[slot] > total)
            a_dim[slot] = (int)total;
        success = 1;
        return 1;
    }
    if (sort && !sorted.empty()) {
        int key = skey == 0 ? datelen + 24 : skey == 1 ? 22 : 10;
        std::vector<char *> v;
        for (auto &l : sorted)
            v.push_back(l.data());
        sh_sort(v.data(), nullptr, (int)v.size(), key, reverse, filecase ? 1 : 0);
        size_t m = v.size();
        if (top > 0 && (size_t)top < m)
            m = top;
        for (size_t i = 0; i < m; i++) {
            std::string l = v[i];
            put(l + "\n");
            if ((i + 1 < m || heading) && !paged(l.size()))
                return finish(0);
        }
    }
    if (summary || heading) {
        char b[200];
        double mb = (double)bytes / 1000000.0;
        char sz[40] = "";
        if (mb > 1000)
            snprintf(sz, sizeof sz, " (%0.2fGB)", mb / 1000);
        else if (mb >= 0.01)
            snprintf(sz, sizeof sz, " (%0.2fMB)", mb);
        snprintf(b, sizeof b, "\n%ld director%s, %ld file%s, %s byte%s%s\n\n", ndirs,
                 ndirs == 1 ? "y" : "ies", nfiles, nfiles == 1 ? "" : "s", qzfstoa(bytes),
                 bytes == 1 ? "" : "s", sz);
        put(b);
    } else if (counting && countvar.empty()) {
        put("\n Files: " + std::to_string(nfiles) + "\n\n");
    }
    if (listclose(outf) < 0)
        return finish(CM_FAILED);
    if (counting && !countvar.empty())
        (void)addmac(countvar.c_str(), std::to_string(nfiles).c_str());
    // A listing that was shown completely is a success.
    success = 1;
    return 1;
}

int setdiropts()
{
    int verb = -1, page = -1, date = -1, head = -1, srt = -1, skey = -1, rvrs = -1, recu = -1,
        dots = -1, show = -1, mode = -1, back = -1, msgf = -1;
    std::string m;
    for (;;) {
        int y = cmswi(dirswtab, ndirswtab, "Switch", "", xxstring);
        if (y == CM_MISSING)
            break;
        if (y < 0)
            return y;
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int kf = cmgkwflgs();
        if (hasval && !(kf & KW_ARG))
            return xferfail("?This switch does not take an argument");
        if (!hasval && (kf & KW_ARG))
            return xferfail("?This switch requires an argument");
        char *s = nullptr;
        switch (y) {
        case DS_BRI: verb = 0; break;
        case DS_VRB: verb = 1; break;
        case DS_PAG: page = 1; break;
        case DS_NOP: page = 0; break;
        case DS_ISO: date = 0; break;
        case DS_ENG: date = 1; break;
        case DS_HDG: head = 1; break;
        case DS_NOH: head = 0; break;
        case DS_SRT: {
            int x = cmkey(dirsort, 3, "Sort key", "name", xxstring);
            if (x < 0)
                return x;
            srt = 1;
            skey = x;
            break;
        }
        case DS_NOS: srt = 0; break;
        case DS_ASC: rvrs = 0; break;
        case DS_REV: rvrs = 1; break;
        case DS_REC: recu = 1; break;
        case DS_NOR: recu = 0; break;
        case DS_DOT: dots = 1; break;
        case DS_NOD: dots = 0; break;
        case DS_DIR: show = 2; break;
        case DS_FIL: show = 1; break;
        case DS_ALL: show = 3; break;
        case DS_XFM: mode = 1; break;
        case DS_NXM: mode = 0; break;
        case DS_BAK: back = 1; break;
        case DS_NOB: back = 0; break;
        case DS_MSG: {
            int x = cmfld("Message to append to each line", "", &s, xxstring);
            if (x < 0)
                return x;
            std::string b = s;
            m = brstrip(b.data());
            msgf = 1;
            break;
        }
        case DS_NMS: msgf = 0; break;
        default: return xferfail("?This option can not be set");
        }
    }
    int x = cmcfm();
    if (x < 0)
        return x;
    for (auto [v, p] : {std::pair{verb, &dir_verb}, {page, &dir_page}, {date, &dir_date},
                        {head, &dir_head}, {srt, &dir_sort}, {skey, &dir_skey}, {rvrs, &dir_rvrs},
                        {recu, &dir_recu}, {dots, &dir_dots}, {show, &dir_show}, {mode, &dir_mode},
                        {back, &dir_back}, {msgf, &dir_msg}})
        if (v >= 0)
            *p = v;
    if (msgf == 1)
        makestr(&dirmsg, m.c_str());
    success = 1;
    return 1;
}

int showdiropts()
{
    if (!prtopt(&optlines, "DIRECTORY") ||
        !prtopt(&optlines, dir_show == 1 ? "/FILES" : dir_show == 2 ? "/DIRECTORIES" : "/ALL"))
        return 0;
    for (auto [v, on, off] : {std::tuple{dir_verb, "/VERBOSE", "/BRIEF"}, {dir_page, "/PAGE", "/NOPAGE"},
                              {dir_date, "/ENGLISHDATE", "/ISODATE"}, {dir_dots, "/DOTFILES", "/NODOTFILES"},
                              {dir_back, "/BACKUP", "/NOBACKUP"}, {dir_head, "/HEADING", "/NOHEADING"},
                              {dir_recu, "/RECURSIVE", "/NORECURSIVE"}, {dir_mode, "/XFERMODE", "/NOXFERMODE"}}) {
        if (v != -1 && !prtopt(&optlines, v ? on : off))
            return 0;
    }
    const char *sort = !dir_sort ? "/NOSORT " : dir_skey == 1 ? "/SORT:DATE" : dir_skey == 2 ? "/SORT:SIZE"
                                                                                             : "/SORT:NAME";
    if (!prtopt(&optlines, sort))
        return 0;
    if (dir_rvrs != -1 && !prtopt(&optlines, dir_rvrs ? "/REVERSE" : "/ASCENDING"))
        return 0;
    if (dir_msg != -1) {
        std::string m = dir_msg ? std::string("/MESSAGE:{") + (dirmsg ? dirmsg : "") + "}" : "/NOMESSAGE";
        if (!prtopt(&optlines, m.c_str()))
            return 0;
    }
    return prtopt(&optlines, "");
}
