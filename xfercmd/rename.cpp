// RENAME: one file to a new name or into a directory, or a set of files moved into a
// directory or renamed in place by case change, replacement, blank fixing or
// character-set conversion, with a collision policy, listing and simulation.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "settings/show.h"
#include "charset/charsets.h"
#include "cmd/parser.h"
#include "core/startup.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include "xfercmd/filecmds.h"
#include "xfercmd/xfer.h"

int ren_coll = 1, ren_list = 0;
static std::string ren_sub[4];

enum {
    RN_NOL = 0, RN_LIS = 1, RN_VRB = 14, RN_QUI = 15, RN_SIM = 18, RN_LOW = 100, RN_UPP = 101,
    RN_REP = 102, RN_COL = 103, RN_CVT = 104, RN_FIX = 105
};
static constexpr int A = KW_ARG, H = KW_HIDDEN, B = KW_ABBREV;
static constexpr kwentry renamsw[] = {
    {"/collision", RN_COL, A}, {"/convert", RN_CVT, A}, {"/fixspaces", RN_FIX, A},
    {"/l", RN_LIS, H | B},     {"/list", RN_LIS, 0},    {"/log", RN_LIS, H},
    {"/lower", RN_LOW, A},     {"/nol", RN_NOL, H | B}, {"/nolist", RN_NOL, 0},
    {"/nolog", RN_NOL, H},     {"/quiet", RN_QUI, H},   {"/replace", RN_REP, A},
    {"/simulate", RN_SIM, 0},  {"/upper", RN_UPP, A},   {"/verbose", RN_VRB, H},
};
static constexpr int nrenamsw = (int)(sizeof renamsw / sizeof renamsw[0]);
enum { COLL_FAIL = 0, COLL_OVERWRITE = 1, COLL_SKIP = 2 };
static constexpr kwentry r_collision[] = {
    {"fail", COLL_FAIL, 0}, {"overwrite", COLL_OVERWRITE, 0}, {"proceed", COLL_SKIP, H}, {"skip", COLL_SKIP, 0}};
static constexpr kwentry r_lower[] = {{"all", 1, 0}, {"upper", 0, 0}};
static constexpr kwentry r_upper[] = {{"all", 1, 0}, {"lower", 0, 0}};
static constexpr kwentry renamset[] = {{"collision", RN_COL, 0}, {"list", RN_LIS, 0}};

// ---------------------------------------------------------------- name conversion

static constexpr int CVTBUFL = 4096;
static char cvtbufin[CVTBUFL + 1], cvtbufout[CVTBUFL + 1];
static char *pcvtbufin = cvtbufin, *pcvtbufout = cvtbufout;

static int cvtfnin()
{
    return *pcvtbufin ? (*pcvtbufin++ & 0xff) : -1;
}

static int cvtfnout(char c)
{
    if (pcvtbufout - cvtbufout >= CVTBUFL)
        return -1;
    *pcvtbufout++ = c;
    *pcvtbufout = '\0';
    return 1;
}

std::string cvtstring(const char *s, int cs1, int cs2)
{
    qzstrncpy(cvtbufin, s ? s : "", CVTBUFL);
    pcvtbufin = cvtbufin;
    pcvtbufout = cvtbufout;
    cvtbufout[0] = '\0';
    initxlate(cs1, cs2);
    bool full = false;
    for (;;) {
        int b = xgnbyte(FC_UCS2, cs1, cvtfnin);
        if (b < 0)
            break;
        if (xpnbyte(b, TC_UCS2, cs2, cvtfnout) < 0) {
            full = true;
            break;
        }
    }
    ffc = 0;
    return full ? std::string() : std::string(cvtbufout);
}

// ---------------------------------------------------------------- replacement

static bool same(const char *a, const char *b, size_t n, bool cs)
{
    return cs ? strncmp(a, b, n) == 0 : strncasecmp(a, b, n) == 0;
}

// The name with the /REPLACE rule applied: find f, put r, options as letters.
static std::string replaced(const std::string &name, const std::string &f, const std::string &r,
                            const std::string &opts, bool cs)
{
    int anchor = 0, occur = 0;   // anchor 1 start, 2 end
    bool neg = false, inv = false;
    for (char c : opts) {
        if (c == '^' || c == '$') { anchor = c == '^' ? 1 : 2; occur = 0; neg = inv = false; }
        else if (c == 'A' || c == 'a') { cs = c == 'A'; neg = inv = false; }
        else if (c == '~') inv = !inv;
        else if (c == '-') neg = true;
        else if (isdigit((unsigned char)c)) { occur = (c - '0') * (neg ? -1 : 1); anchor = 0; neg = false; }
        else neg = false;
    }
    size_t fl = f.size();
    if (anchor == 1)
        return name.size() > fl && same(name.c_str(), f.c_str(), fl, cs) ? r + name.substr(fl) : name;
    if (anchor == 2)
        return name.size() > fl && same(name.c_str() + name.size() - fl, f.c_str(), fl, cs)
                   ? name.substr(0, name.size() - fl) + r : name;
    bool back = occur < 0;
    std::string n = name, ff = f, rr = r;
    if (back) {
        n.assign(name.rbegin(), name.rend());
        ff.assign(f.rbegin(), f.rend());
        rr.assign(r.rbegin(), r.rend());
        occur = -occur;
    }
    std::string out;
    int count = 0;
    size_t i = 0;
    while (fl && i + fl <= n.size()) {
        if (same(n.c_str() + i, ff.c_str(), fl, cs)) {
            count++;
            bool rep = occur == 0 || (inv ? occur != count : occur == count);
            out += rep ? rr : n.substr(i, fl);
            i += fl;
        } else {
            out += n[i++];
        }
    }
    out += n.substr(i);
    if (out.size() > CVTBUFL)
        out.resize(CVTBUFL);
    if (back)
        out.assign(out.rbegin(), out.rend());
    return out;
}

// ---------------------------------------------------------------- one rename

int renameone(const char *old, const char *target, int replace, int casemode, int casescope,
              int convert, int cs1, int cs2, int list, int nomsg, int simulate, int bufsize,
              int collision)
{
    (void)bufsize;
    if (simulate == 1 && !nomsg)
        list = 1;
    bool cs = inpcas[cmdlvl] != 0;
    if (!old || !*old) {
        success = 0;
        return 0;
    }
    std::string oldname = old;
    size_t slash = oldname.rfind('/');
    std::string srcdir = slash == std::string::npos ? "" : oldname.substr(0, slash + 1);
    std::string proper = slash == std::string::npos ? oldname : oldname.substr(slash + 1);
    std::string tgt = std::string(target ? target : "").substr(0, CVTBUFL);
    bool tdir = !tgt.empty() && isdir(tgt.c_str());
    bool plain = !tgt.empty() && !tdir;
    bool transform = replace || casemode || convert;
    std::string newname, destdir;
    if (!transform) {
        if (tgt.empty())
            return success = 0;
        if (plain) {
            newname = tgt;
        } else if (isdir(old)) {
            newname = tgt;
        } else {
            newname = tgt + (tgt.back() == '/' ? "" : "/") + proper;
        }
    } else {
        if (plain)
            return success = 0;
        if (tdir)
            destdir = tgt + (tgt.back() == '/' ? "" : "/");
        newname = proper;
        if (convert)
            newname = cvtstring(proper.c_str(), cs1, cs2);
        if (replace)
            newname = replaced(newname, ren_sub[0], ren_sub[1], ren_sub[2], cs);
        if (casemode) {
            bool lo = false, up = false;
            for (char c : newname) {
                lo |= islower((unsigned char)c) != 0;
                up |= isupper((unsigned char)c) != 0;
            }
            if (casescope || !(lo && up)) {
                for (char &c : newname)
                    c = casemode == 1 ? (char)tolower((unsigned char)c) : (char)toupper((unsigned char)c);
            }
        }
        // In place, a name stays in its own directory.
        newname = (destdir.empty() ? srcdir : destdir) + newname;
    }
    const char *o = oldname.c_str(), *nn = newname.c_str();
    if (newname == oldname) {
        if (list)
            qzxprintf("%s => %s (%s)\n", o, nn, "SKIPPED");
        return success = 1;
    }
    bool exists = zchki(nn) >= 0 || isdir(nn);
    if (simulate == 2)
        return exists ? 0 : 1;
    if (simulate == 0 && collision != COLL_OVERWRITE && exists) {
        if (collision == COLL_FAIL) {
            if (list)
                qzxprintf("%s => %s (SKIPPED: %s already exists)\n", o, nn, nn);
            else if (!nomsg)
                qzxprintf("?File already exists: %s\n", nn);
            return success = 0;
        }
        if (list)
            qzxprintf("%s => %s (%s)\n", o, nn, "COLLISION: SKIPPED");
        return success = 1;
    }
    if (simulate == 1) {
        qzxprintf("%s => %s (SIMULATED)\n", o, nn);
        return success = 1;
    }
    if (list)
        qzxprintf("%s => %s ", o, nn);
    if (zrename(o, nn) < 0) {
        if (list)
            qzxprintf("(FAILED: %s)\n", qz_errstr());
        else if (!nomsg)
            qzxprintf("?%s\n", qz_errstr());
        return success = 0;
    }
    if (list)
        qzxprintf("(OK)\n");
    return success = 1;
}

// ---------------------------------------------------------------- the command

int dorenam()
{
    int collision = ren_coll, list = ren_list > 0, nomsg = 0, simulate = 0;
    int casemode = 0, casescope = 1, convert = 0, cs1 = -1, cs2 = -1;
    for (int i = 0; i < 3; i++)
        ren_sub[i].clear();
    fielddesc sw, fi;
    cmfdbi(&fi, FC_IFI, "", "", "", 1 | 2, 0, xxstring, nullptr, nullptr);
    cmfdbi(&sw, FC_KEY, "Filename or switch", "", "", nrenamsw, KWO_SWITCH, xxstring, renamsw,
           &fi);
    int x;
    bool firstfield = true;
    for (;;) {
        x = cmfdb(&sw);
        if (x < 0) {
            if (x == CM_REPARSE)
                return x;
            if (x == CM_MISSING || x == CM_EOF) {
                qzxprintf(firstfield ? "?File or directory name required\n" : "?Command incomplete\n");
                return CM_FAILED;
            }
            std::string b = atmbuf;
            const char *p = brstrip(b.data());
            if (iswild(p))
                qzxprintf("?No files match: %s\n", p);
            else if (zchki(p) == -1 && !isdir(p))
                qzxprintf("?File not found: %s\n", p);
            else
                qzxprintf("?Error with switch or filename: %s\n", p);
            return CM_FAILED;
        }
        firstfield = false;
        if (cmresult.fcode != FC_KEY)
            break;
        int c = cmgbrk();
        bool hasval = c == ':' || c == '=';
        int code = cmresult.nresult;
        if (hasval && !(cmgkwflgs() & KW_ARG))
            return xferfail("?This switch does not take an argument");
        char *s = nullptr;
        switch (code) {
        case RN_LIS: case RN_VRB: list = 1; break;
        case RN_NOL: case RN_QUI: list = 0; nomsg = 1; break;
        case RN_SIM: simulate = 1; break;
        case RN_LOW: case RN_UPP:
            casescope = 1;
            if (hasval) {
                if ((x = cmkey(code == RN_LOW ? r_lower : r_upper, 2, "", "all", xxstring)) < 0)
                    return x;
                casescope = x;
            }
            casemode = code == RN_LOW ? 1 : 2;
            convert = 0;
            break;
        case RN_COL:
            if (hasval) {
                if ((x = cmkey(r_collision, 4, "", "overwrite", xxstring)) < 0)
                    return x;
                collision = x;
            }
            break;
        case RN_REP: {
            if (!hasval)
                return xferfail("?This switch requires an argument");
            if ((x = cmfld("String to remove, or {{String1}{String2}}", "", &s, xxstring)) < 0 &&
                x != CM_MISSING)
                return x;
            std::string v = x == CM_MISSING || !s ? "" : s;
            if (v.empty())
                return xferfail("?Target string required");
            if (v.compare(0, 2, "{{") == 0) {
                char *l[4] = {nullptr, nullptr, nullptr, nullptr};
                makelist(v.c_str(), l, 3);
                for (int i = 0; i < 3; i++) {
                    ren_sub[i] = l[i] ? l[i] : "";
                    free(l[i]);
                }
            } else {
                ren_sub[0] = v;
            }
            convert = 0;
            break;
        }
        case RN_FIX: {
            std::string r = "_";
            if (hasval) {
                if ((x = cmfld("Character or string to replace spaces with", "_", &s, xxstring)) < 0)
                    return x;
                std::string b = s;
                r = brstrip(b.data());
            }
            ren_sub[0] = " ";
            ren_sub[1] = r;
            ren_sub[2].clear();
            ren_sub[3].clear();
            convert = 0;
            break;
        }
        case RN_CVT: {
            if (!hasval)
                return xferfail("?Pair of character-set names required");
            std::vector<kwentry> xf(fcstab, fcstab + nfilc);
            for (auto &k : xf)
                k.flgs |= KW_ARG;
            x = cmswi(xf.data(), nfilc, "Character-set of old name", "", xxstring);
            if (x < 0) {
                if (x == CM_MISSING)
                    return xferfail("?Pair of character-set names required");
                return x;
            }
            cs1 = x;
            int c2 = cmgbrk();
            if (c2 != ':' && c2 != '=')
                return xferfail("?Second character-set name required");
            x = cmkey(fcstab, nfilc, "Character-set of new name", "", xxstring);
            if (x < 0) {
                if (x == CM_MISSING)
                    return xferfail("?Second character-set name required");
                return x;
            }
            cs2 = x;
            for (int i = 0; i < 3; i++)
                ren_sub[i].clear();
            casemode = 0;
            convert = 1;
            break;
        }
        default: return CM_INVALID;
        }
    }
    if (cmresult.fcode != FC_IFI) {
        qzxprintf("?File or directory name required\n");
        return CM_FAILED;
    }
    std::string src = cmresult.sresult ? cmresult.sresult : "";
    // The field tells a pattern from one file whose name may hold pattern characters.
    bool wild = cmresult.nresult != 0;
    int replace = !ren_sub[0].empty();
    std::vector<std::string> names;
    if (wild) {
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
    const char *help = wild ? "Target directory" : "New name";
    char *s = nullptr;
    x = cmofi(help, "", &s, xxstring);
    if (x < 0 && x != CM_MISSING)
        return x;
    std::string target = x == CM_MISSING || !s ? "" : s;
    bool transform = replace || casemode || convert;
    if (target.empty() && !transform) {
        qzxprintf("?%s required\n", help);
        return CM_FAILED;
    }
    if ((x = cmcfm()) < 0)
        return x;
    if (!wild)
        return renameone(src.c_str(), target.c_str(), replace, casemode, casescope, convert, cs1,
                         cs2, list, nomsg, simulate, 32773, collision);
    if (!transform && !isdir(target.c_str()))
        return xferfail("?Multiple source files not allowed if target is not a directory.");
    if (names.size() >= 2) {
        std::vector<char *> v;
        for (auto &n : names)
            v.push_back(n.data());
        sh_sort(v.data(), nullptr, (int)v.size(), 0, 0, filecase ? 1 : 0);
        std::vector<std::string> sorted(v.begin(), v.end());
        names.swap(sorted);
    }
    if (collision == COLL_FAIL) {
        int k = 0;
        for (auto &n : names)
            if (!renameone(n.c_str(), target.c_str(), replace, casemode, casescope, convert, cs1,
                           cs2, 0, 1, 2, 32773, collision))
                k++;
        if (k) {
            qzxprintf("?Failed: %d file%s would be overwritten\n", k, k == 1 ? "" : "s");
            success = 0;
            return 0;
        }
    }
    int rc = 1;
    for (auto &n : names) {
        rc = renameone(n.c_str(), target.c_str(), replace, casemode, casescope, convert, cs1, cs2,
                       list, nomsg, simulate, 32773, collision);
        if (!rc)
            break;
    }
    success = rc;
    return rc;
}

int setrename()
{
    int x = cmkey(renamset, 2, "", "", xxstring);
    if (x < 0)
        return x;
    if (x == RN_LIS) {
        if ((x = seton(&ren_list)) < 0)
            return x;
    } else {
        int v = cmkey(r_collision, 4, "", "", xxstring);
        if (v < 0)
            return v;
        if ((x = cmcfm()) < 0)
            return x;
        ren_coll = v;
    }
    success = 1;
    return 1;
}

int shorename()
{
    qzxprintf(" rename collision: %s\n", ren_coll == 0 ? "fail" : ren_coll == 1 ? "overwrite" : "proceed");
    qzxprintf(" rename list:      %s\n", showoff(ren_list));
    return 1;
}
