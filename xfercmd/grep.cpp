// GREP, FIND and SEARCH: the lines of local text files that match a pattern of the
// program's own matcher, or the names of the files that hold them, or counts.
#include "settings/show.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "sys/timers.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

char *grep_except = nullptr;

enum {
    GR_NOC = 0, GR_COU = 1, GR_DOT = 2, GR_NAM = 3, GR_NOB = 4, GR_NOD = 5, GR_NOL = 6,
    GR_NOM = 7, GR_NOP = 8, GR_LIN = 9, GR_PAG = 10, GR_REC = 11, GR_TYP = 12, GR_OUT = 13,
    GR_EXC = 14
};
static constexpr int A = KW_ARG, H = KW_HIDDEN;
static constexpr kwentry greptab[] = {
    {"/count", GR_COU, A},      {"/dotfiles", GR_DOT, 0},      {"/except", GR_EXC, A},
    {"/linenumbers", GR_LIN, 0}, {"/nameonly", GR_NAM, 0},     {"/nobackupfiles", GR_NOB, 0},
    {"/nocase", GR_NOC, 0},     {"/nodotfiles", GR_NOD, 0},    {"/nolist", GR_NOL, 0},
    {"/nomatch", GR_NOM, 0},    {"/nopage", GR_NOP, 0},        {"/output", GR_OUT, A},
    {"/page", GR_PAG, 0},       {"/quiet", GR_NOL, H},         {"/recursive", GR_REC, 0},
    {"/type", GR_TYP, A},
};
static constexpr int ngreptab = (int)(sizeof greptab / sizeof greptab[0]);
static constexpr kwentry txtbin[] = {{"all", 2, 0}, {"binary", 1, 0}, {"text", 0, 0}};
static constexpr size_t GREPLINE = 32772;   // a longer line is read as several

int dogrep()
{
    g_matchdot = matchdot;
    makestr(&grep_except, nullptr);
    int counting = 0, nameonly = 0, nolist = 0, numbers = 0, nomatch = 0, nobackup = 0;
    int cs = 1, ftype = -1, paging = xaskmore;
    std::string countvar, outname, pattern;

    fielddesc sw, fl;
    cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "String or pattern to search for, or switch", "", "", ngreptab,
           KWO_SWITCH, xxstring, greptab, &fl);
    int x;
    for (;;) {
        x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_MISSING)
                break;
            return x;
        }
        if (cmresult.fcode != FC_KEY) {
            pattern = cmresult.sresult ? cmresult.sresult : "";
            break;
        }
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int code = cmresult.nresult;
        if (hasval && !(cmgkwflgs() & KW_ARG))
            return xferfail("?This switch does not take an argument");
        if (!hasval && (cmgkwflgs() & KW_ARG) && code != GR_COU)
            return xferfail("?This switch requires an argument");
        char *s = nullptr;
        switch (code) {
        case GR_NOC: cs = 0; break;
        case GR_COU:
            counting = 1;
            if (hasval) {
                if ((x = cmfld("Variable for result", "", &s, nullptr)) < 0 && x != CM_MISSING)
                    return x;
                countvar = (x == CM_MISSING || !s) ? "" : s;
            }
            break;
        case GR_DOT: matchdot = 1; break;
        case GR_NOD: matchdot = 0; break;
        case GR_NAM: nameonly = 1; nolist = 0; break;
        case GR_NOB: nobackup = 1; break;
        case GR_NOL: nolist = 1; nameonly = 0; numbers = 0; break;
        case GR_NOM: nomatch = 1; break;
        case GR_NOP: paging = 0; break;
        case GR_LIN: numbers = 1; nolist = 0; break;
        case GR_PAG: paging++; nolist = 0; break;
        case GR_REC: recursive = 1; break;
        case GR_TYP:
            if ((x = cmkey(txtbin, 3, "", "", xxstring)) < 0)
                return x;
            ftype = x == 2 ? -1 : x;
            break;
        case GR_OUT:
            if ((x = cmofi("File for GREP'd lines", "", &s, xxstring)) < 0)
                return x;
            outname = s ? s : "";
            break;
        case GR_EXC:
            if ((x = cmfld("Exception pattern", "", &s, xxstring)) < 0)
                return x;
            makestr(&grep_except, s);
            break;
        default: return CM_INVALID;
        }
    }
    FILE *out = stdout;
    struct outclose {
        FILE *&f;
        ~outclose()
        {
            if (f && f != stdout)
                fclose(f);
        }
    } oc{out};
    if (!outname.empty()) {
        if (outname.size() > QZ_MAXPATH)
            return xferfail("?Name too long");
        out = fopen(outname.c_str(), "w");
        if (!out) {
            out = stdout;
            qzxprintf("?Can't open output file %s: %s\n", outname.c_str(), qz_errstr());
            return CM_FAILED;
        }
        paging = 0;
    }
    {
        std::string b = pattern;
        pattern = brstrip(b.data());
    }
    if (pattern.empty())
        return xferfail("?Pattern required");
    char *s = nullptr;
    int wild = 0;
    x = cmifi("File(s) to search", "", &s, &wild, xxstring);
    if (x == CM_MISSING || (x >= 0 && (!s || !*s)))
        return xferfail("?File specification required");
    if (x < 0)
        return x;
    if ((x = cmcfm()) < 0)
        return x;
    xaskmore = paging;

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
    {
        std::vector<char *> v;
        for (auto &n : names)
            v.push_back(n.data());
        sh_sort(v.data(), nullptr, (int)v.size(), 0, 0, filecase ? 1 : 0);
        std::vector<std::string> sorted(v.begin(), v.end());
        names.swap(sorted);
    }
    const char *exc = grep_except && *grep_except ? grep_except : nullptr;
    long total = 0, sum = 0;
    int rows = 0;
    bool stop = false;
    // Counts a printed line for paging: false when the reader said no.
    auto paged = [&](size_t len) -> bool {
        if (cmd_rows > 0 && cmd_cols > 0)
            rows += (int)(len / cmd_cols) + 1;
        if (paging > 0 && out == stdout && rows > cmd_rows - 3) {
            if (!askmore())
                return false;
            rows = 0;
        }
        return true;
    };
    auto put = [&](const std::string &t) {
        if (out == stdout)
            qzxprintf("%s", t.c_str());
        else
            fputs(t.c_str(), out);
    };
    std::string line;
    for (auto &name : names) {
        if (stop)
            break;
        if (nobackup && qzmatch("*.~[1-9]*~", name.c_str(), 1, 0))
            continue;
        if (ftype >= 0) {
            int flag = -1;
            int k = scanfile(name.c_str(), &flag, nscanfile);
            if (k >= 0 && ((ftype == 0 && k > 4) || (ftype == 1 && k != 5)))
                continue;
        }
        FILE *f = fopen(zexpname(name.c_str()), "r");
        if (!f)
            continue;
        long count = 0, lineno = 0;
        // Lines come through fgets in pieces of at most GREPLINE bytes, as a longer
        // line is read as several.
        std::vector<char> buf(GREPLINE + 2);
        for (;;) {
            if (!fgets(buf.data(), (int)buf.size() - 1, f))
                break;
            line.assign(buf.data());
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            lineno++;
            qzchkjump();
            bool m = qzmatch(pattern.c_str(), line.c_str(), cs, QZM_SEARCH) &&
                     !(exc && qzmatch(exc, line.c_str(), cs, QZM_SEARCH));
            if (nomatch)
                m = !m;
            if (!m)
                continue;
            total++;
            count++;
            if (nameonly)
                break;
            if (counting || nolist)
                continue;
            std::string t;
            if (wild)
                t = name + ":";
            if (numbers)
                t += std::to_string(lineno) + ":";
            t += line;
            t += "\n";
            put(t);
            if (!paged(t.size() - 1)) {
                stop = true;
                break;
            }
        }
        fclose(f);
        if (!nolist && !stop) {
            std::string t;
            if (counting)
                t = name + ":" + std::to_string(count) + "\n";
            else if (nameonly && count > 0)
                t = name + "\n";
            if (!t.empty()) {
                put(t);
                if (!paged(0))
                    stop = true;
            }
        }
        sum += count;
    }
    if (counting && !countvar.empty())
        (void)addmac(countvar.c_str(), std::to_string(sum).c_str());
    success = total > 0;
    return success;
}
