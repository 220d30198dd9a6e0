// Variable, array, macro and command functions: definitions and raw contents, array
// dimensions, searches and joins, associative-array conversion, running a macro for its
// return value, function names, S-expressions and the command-source stack.
#include "interp/functions.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "cmd/parser.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/files.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>



static int slotof(int c)
{
    if (c == '_')
        return 0;
    if (c == '@')
        return 1;
    c = std::tolower(c);
    return c >= 'a' && c <= 'z' ? c - 'a' + 2 : -1;
}

static const char *element(int slot, int i)
{
    if (slot < 0 || !a_ptr[slot] || i < 0 || i > a_dim[slot])
        return nullptr;
    return a_ptr[slot][i];
}

static int docontents(fncall &f)
{
    if (!f.has(0))
        return fnfail(f, "MISSING_ARG");
    char *s = brstrip(f.arg[0]);
    if (*s == '\\')
        s++;
    if (*s == '%') {
        int c = (unsigned char)s[1];
        if (!c)
            return fnfail(f, "ARG_BAD_VARIABLE");
        if (std::isdigit(c)) {
            if (maclvl >= 0 && cmdstk[cmdlvl].src == CMD_MD)
                return fnset(f, m_arg[maclvl][c - '0']);
            return fnset(f, g_var[c]);
        }
        if (c == '*') {
            char *dp = fnval;
            int room = FNRESMAX;
            if (zzstring("\\fjoin(&_[],{ },1)", &dp, &room) < 0)
                return fnfail(f, "OVERFLOW");
            f.value = fnval;
            return 0;
        }
        return fnset(f, g_var[std::tolower(c) & (GVARS - 1)]);
    }
    if (*s == '&') {
        int c = 0, n = 0;
        if (arraynam(s, &c, &n) < 0)
            return fnfail(f, "ARG_BAD_ARRAY");
        if (chkarray(c, n) < 0)
            return fnfail(f, "ARG_NOT_ARRAY");
        return fnset(f, element(slotof(c), n));
    }
    return fnfail(f, "ARG_NOT_VARIABLE");
}

// Reads the range of arraylook, tablelook and join: the slot, or -1.
static int range(const fncall &f, int i, int *lo, int *hi)
{
    char buf[FNARGSIZ];
    qzstrncpy(buf, f.a(i) ? f.a(i) : "", (int)sizeof buf);
    return arraybounds(buf, lo, hi);
}

static int dolook(fncall &f)
{
    if (f.argn < 2)
        return fnfail(f, "MISSING_ARG");
    int lo, hi;
    int slot = range(f, 1, &lo, &hi);
    if (slot < 0)
        return fnfail(f, "ARG_BAD_ARRAY");
    int d = a_ptr[slot] ? a_dim[slot] : 0;
    if (d <= 0)
        return fnsetnum(-1);
    if (lo < 0)
        lo = 0;
    if (lo > d)
        lo = d;
    if (hi < 0 || hi > d)
        hi = d;
    const char *key = f.a(0) ? f.a(0) : "";
    if (f.code == FN_ARRAYLOOK) {
        int cs = fncase();
        for (int i = lo; i <= hi; i++) {
            const char *e = element(slot, i);
            if (e && qzmatch(key, e, cs, 5))
                return fnsetnum(i);
        }
        return fnsetnum(-1);
    }
    char delim = f.has(2) ? f.arg[2][0] : ':';
    size_t klen = std::strlen(key);
    auto kw = [&](int i) {
        const char *e = element(slot, i);
        if (!e)
            return std::string();
        const char *p = std::strchr(e, delim);
        size_t n = p ? (size_t)(p - e) : std::strlen(e);
        return std::string(e, n > 253 ? 253 : n);
    };
    auto begins = [&](const std::string &k) {
        return k.size() >= klen && qzstrcmp(key, k.c_str(), (int)klen, 0) == 0;
    };
    for (int i = lo; i < hi; i++) {
        if (!element(slot, i))
            continue;
        std::string k = kw(i);
        if (!begins(k))
            continue;
        if (k.size() == klen)
            return fnsetnum(i);
        return fnsetnum(element(slot, i + 1) && begins(kw(i + 1)) ? -2 : i);
    }
    return fnsetnum(element(slot, hi) && begins(kw(hi)) ? hi : -1);
}

static int dojoin(fncall &f)
{
    int lo, hi;
    int slot = range(f, 0, &lo, &hi);
    if (slot < 0)
        return fnfail(f, "ARG_BAD_ARRAY");
    int d = a_ptr[slot] ? a_dim[slot] : 0;
    isjoin = 1;
    if (d < 1)
        return fnset(f, "");
    if (lo < 0)
        lo = 1;
    if (lo > d)
        lo = d;
    if (hi < 0 && slot == 0) {
        hi = lo;
        for (int i = lo; i <= d; i++)
            if (element(slot, i) && *element(slot, i))
                hi = i;
    }
    if (hi < 0 || hi > d)
        hi = d;
    const char *sep = f.has(1) ? f.arg[1] : " ";
    char gl = 0, gr = 0;
    if (f.has(2)) {
        if (!chknum(f.arg[2]))
            return fnfail(f, "ARG_NOT_NUMERIC");
        long long g = std::strtoll(f.arg[2], nullptr, 10);
        static const char opens[] = "\"{'([<", closes[] = "\"}')]>";
        if (g != 0) {
            gl = gr = '"';
            if (g > 0 && g <= 63)
                for (int b = 0; b < 6; b++)
                    if (g & (1 << b)) {
                        gl = opens[b];
                        gr = closes[b];
                        break;
                    }
        }
    }
    if (f.has(3) && chknum(f.arg[3]) && std::strtoll(f.arg[3], nullptr, 10) > 0)
        sep = "";
    std::string out;
    for (int i = lo; i <= hi; i++) {
        const char *e = element(slot, i);
        if (!e)
            e = "";
        bool group = gl && std::strchr(e, ' ');
        if (group)
            out += gl;
        out += e;
        if (group)
            out += gr;
        if (i < hi)
            out += sep;
        if (out.size() > (size_t)FNRESMAX)
            return fnfail(f, "RESULT_TOO_LONG");
    }
    return fnset(f, out.c_str());
}

static int doaaconvert(fncall &f)
{
    if (f.argn < 2)
        return fnerrval(f, "MISSING_ARG2");
    std::string pat = std::string(f.a(0) ? f.a(0) : "") + "<*>";
    int count = 0, first = -1;
    for (int i = 0; i < nmac; i++)
        if (mactab[i].name && qzmatch(pat.c_str(), mactab[i].name, 0, 1)) {
            if (first < 0)
                first = i;
            count++;
        }
    int kc = fnarraydes(f.arg[1]);
    if (kc < 'a' || kc > 'z')
        return fnfail(f, "ARG_BAD_ARRAY");
    int ks = dclarray((char)kc, count);
    if (ks < 0)
        return fnfail(f, "MALLOC_FAILURE");
    makestr(&a_ptr[ks][0], qzitoa(count));
    int vs = -1;
    if (f.has(2)) {
        int vc = fnarraydes(f.arg[2]);
        if (vc < 'a' || vc > 'z') {
            fnval[0] = '\0';
            return 0;
        }
        if ((vs = dclarray((char)vc, count)) < 0)
            return fnfail(f, "MALLOC_FAILURE");
        makestr(&a_ptr[vs][0], qzitoa(count));
    }
    int row = first;
    for (int i = 1; i <= count && row >= 0 && row < nmac;) {
        const char *name = mactab[row].name;
        if (!name || !qzmatch(pat.c_str(), name, 0, 1)) {
            row++;
            continue;
        }
        const char *lt = std::strchr(name, '<');
        size_t n = std::strlen(name);
        if (!lt || name[n - 1] != '>')
            return fnerrval(f, "ASSOCIATIVE_ARRAY");
        std::string key(lt + 1, (size_t)(name + n - 1 - (lt + 1)));
        makestr(&a_ptr[ks][i], key.c_str());
        if (vs >= 0)
            makestr(&a_ptr[vs][i], mactab[row].value);
        xdelmac(row);   // the next row moves into its place
        i++;
    }
    return fnsetnum(count);
}

static int doexecute(fncall &f)
{
    // A host-sent command may not run macros through a function.
    if (apcblocked(1)) {
        return fnrefuse(f);
    }
    std::string first = f.a(0) ? f.a(0) : "";
    size_t b = first.find_first_not_of(' ');
    first = b == std::string::npos ? std::string() : first.substr(b);
    size_t e = first.find(' ');
    std::string name = first.substr(0, e);
    std::string args;
    if (f.argn > 1) {
        for (int i = 1; i < f.argn; i++) {
            args += f.a(i) ? f.a(i) : "";
            args += ' ';
        }
    } else if (e != std::string::npos) {
        args = first.substr(e + 1);
        size_t k = args.find_first_not_of(' ');
        args = k == std::string::npos ? std::string() : args.substr(k);
    }
    int mx = name.empty() ? -1 : mlook(mactab, name.c_str(), nmac);
    if (mx < 0) {
        fnval[0] = '\0';
        if (fndiags)
            snprintf(fnval, FNVALSIZ, "<ERROR:NO_SUCH_MACRO:\\f%s(%s)>", f.name, name.c_str());
        return -1;
    }
    int level = maclvl + 1, clevel = cmdlvl;
    char abuf[FNARGSIZ];
    qzstrncpy(abuf, args.c_str(), (int)sizeof abuf);
    if (dodo(mx, abuf, cmdstk[cmdlvl].ccflgs) < 1)
        return fnset(f, "");
    if (cmpush() < 0) {
        qzxprintf("\n?\\fexec() too deeply nested\n");
        while (cmpop() >= 0) {
        }
        // The macro must not run later as if it had been called by a command.
        while (cmdlvl > clevel)
            popclvl();
        return fnset(f, "");
    }
    int rc = parser(1);
    cmpop();
    if (rc != 0 || level >= MACLEVEL + 1)
        return fnset(f, "");
    return fnset(f, mrval[level]);
}

static int dofunction(fncall &f)
{
    if (!f.has(0))
        return fnsetnum(0);
    std::string s = f.arg[0];
    size_t lp = s.find('(');
    if (lp != std::string::npos)
        s.resize(lp);
    if (s.size() >= 3 && s[0] == '\\' && s[1] == '\\' && (s[2] == 'f' || s[2] == 'F'))
        s = s.substr(3);
    else if (!s.empty() && s[0] == '\\')
        s = s.substr(1);
    if (!s.empty() && (s[0] == 'f' || s[0] == 'F'))
        s = s.substr(1);
    int idx;
    return fnsetnum(lookup(fnctab, s.c_str(), nfuncs, &idx) >= 0 ? 1 : 0);
}

static int docmdstack(fncall &f)
{
    long long lvl = cmdlvl, kind = 0;
    if (fnnum(f, 0, cmdlvl, &lvl, FN_SIGNED) < 0 || fnnum(f, 1, 0, &kind, FN_SIGNED) < 0)
        return fnfail(f, "ARG_NOT_NUMERIC");
    if (lvl < 0 || lvl > cmdlvl)
        return fnfail(f, "ARG_OUT_OF_RANGE");
    const cmdframe &fr = cmdstk[lvl];
    if (kind)
        return fnsetnum(fr.src);
    if (fr.src == CMD_TF) {
        const char *name = fr.lvl >= 0 && fr.lvl < MAXTAKE ? tfnam[fr.lvl] : nullptr;
        char full[QZ_MAXPATH + 1];
        zfnfp *fp = name ? zfnqfp(name, (int)sizeof full, full) : nullptr;
        return fnset(f, fp && fp->fpath ? fp->fpath : name);
    }
    if (fr.src == CMD_MD)
        return fnset(f, fr.lvl >= 0 && fr.lvl < MACLEVEL && m_xarg[fr.lvl] ? m_xarg[fr.lvl][0]
                                                                             : "");
    return fnset(f, "(prompt)");
}

int fn_vars(fncall &f)
{
    switch (f.code) {
    case FN_DEFINITION: {
        const char *name = f.a(0);
        int x = isaarray(name) ? mxxlook(mactab, name, nmac) : mxlook(mactab, name, nmac);
        if (x < 0)
            return fnset(f, "");
        // A secret stays out of listings; scripts read it through \m() and \v().
        return fnset(f, ispwvar(mactab[x].name) ? PWMASK : mactab[x].value);
    }
    case FN_CONTENTS:
        return docontents(f);
    case FN_DIMENSION: {
        int c = fnarraydes(f.a(0));
        if (!c)
            return fnfail(f, "ARG_BAD_ARRAY");
        int d = chkarray(c, 1);
        return fnsetnum(d < 0 ? 0 : d);
    }
    case FN_ARRAYLOOK:
    case FN_TABLELOOK:
        return dolook(f);
    case FN_JOIN:
        return dojoin(f);
    case FN_AACONVERT:
        return doaaconvert(f);
    case FN_EXECUTE:
        return doexecute(f);
    case FN_FUNCTION:
        return dofunction(f);
    case FN_SEXPRESSION: {
        if (!f.has(0))
            return fnset(f, "");
        fsexpflag = 1;
        const char *v = dosexp(f.arg[0]);
        fsexpflag = 0;
        return fnset(f, v);
    }
    case FN_CMDSTACK:
        return docmdstack(f);
    default:
        return fnfail(f, "INTERNAL_ERROR");
    }
}
