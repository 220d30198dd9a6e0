// Variable commands: DEFINE, ASSIGN and the dotted form, UNDEFINE with its switches,
// INCREMENT and DECREMENT, each with its underscore form.
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/strings.h"
#include "core/startup.h"
#include "sys/console.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr int MAXNAME = 4096;       // a name given to DEFINE
constexpr int ASGBUFL = 32772;      // an ASSIGN value after expansion
constexpr int MAXUNDEF = 64;        // names one UNDEFINE takes

static constexpr kwentry asgtab[] = {{"::=", 2, 0}, {":=", 1, 0}, {"=", 0, 0}, {"", 0, 0}};
static constexpr kwentry undefswi[] = {
    {"/list", 2, 0}, {"/matching", 1, 0}, {"/simulate", 3, 0}, {"/verbose", 2, KW_HIDDEN},
    {"", 0, 0}};

static char *asgbuf = nullptr;

// The name field that the variable commands cannot do without, expanded only for
// their underscore forms.
static int namefield(const char *help, bool under, char **s)
{
    int x = cmfld(help, "", s, under ? xxstring : nullptr);
    if (x == CM_MISSING) {
        qzxprintf("?Variable name required\n");
        return CM_FAILED;
    }
    return x;
}

// The name field of DEFINE and its kin, copied to name (MAXNAME + 1 bytes).
static int getname(int cx, char *name)
{
    char *s = nullptr;
    int x = namefield("Macro or variable name", cx == XXASX || cx == XXDFX, &s);
    if (x < 0)
        return x;
    if (xxdot && *s == '.')
        s++;
    if (std::strlen(s) > (size_t)MAXNAME) {
        qzxprintf("?Name too long: \"%s\"\n", s);
        return CM_FAILED;
    }
    if (s[0] == '\\' && (s[1] == '%' || s[1] == '&'))
        s++;
    qzstrncpy(name, s, MAXNAME + 1);
    return 0;
}

// The definition text; in the dotted form it follows the operator ("=" when none is
// given), which *op receives: 0 "=", 1 ":=", 2 "::=".
static int getdef(const char *help, char **s, int *op)
{
    *op = 0;
    int x = cmtxt(help, "", s, nullptr);
    if (x < 0 || !xxdot)
        return x;
    char *p = *s;
    while (*p == ' ' || *p == '\t')
        p++;
    for (const kwentry *k = asgtab; *k->kwd; k++) {
        size_t n = std::strlen(k->kwd);
        if (std::strncmp(p, k->kwd, n) == 0) {
            *op = k->kwval;
            p += n;
            break;
        }
    }
    while (*p == ' ' || *p == '\t')
        p++;
    *s = p;
    return x;
}

int dodef(int cx)
{
    char name[MAXNAME + 1];
    int x = getname(cx, name);
    if (x < 0)
        return x;
    char *s = nullptr;
    int op = 0;
    if (name[0] != '%' && name[0] != '&') {
        x = getdef("Definition of macro", &s, &op);
        if (x < 0)
            return x;
        s = brstrip(s);
    } else {
        int vx = 0, vy = 0;
        int y = parsevar(name, &vx, &vy);
        if (y < 0)
            return y;
        if (y == 1) {
            x = getdef("Definition of variable", &s, &op);
            if (x < 0)
                return x;
            s = brstrip(s);
        } else {
            int c = 0, n = 0;
            if (arraynam(name, &c, &n) < 0)
                return CM_FAILED;
            if (c == '@') {
                qzxprintf("?Argument vector array is read-only\n");
                return CM_FAILED;
            }
            if (chkarray(c, n) < 0)
                return CM_INVALID;
            x = getdef("Definition of array element", &s, &op);
            if (x < 0)
                return x;
        }
    }
    bool assign = cx == XXASS || cx == XXASX || op >= 1;
    bool arith = op == 2;
    if (onmacblocked(name)) {
        success = 0;
        return 0;
    }
    const char *what = (cx == XXASS || cx == XXASX) ? "ASSIGN" : "DEFINE";
    bool under = cx == XXASX || cx == XXDFX;
    if (!s || !*s) {
        delmac(name, 1);
        success = 1;
        return 1;
    }
    const char *value = s;
    if (assign) {
        if (!asgbuf && !(asgbuf = static_cast<char *>(std::malloc(ASGBUFL + 1)))) {
            qzxprintf("?%s failed\n", what);
            success = 0;
            return 0;
        }
        char *p = asgbuf;
        int room = ASGBUFL;
        asgbuf[0] = '\0';
        bool ok = zzstring(s, &p, &room) == 0;
        value = asgbuf;
        // An expression with an error leaves the old value, not an undefined name.
        if (ok && arith) {
            value = evala(asgbuf);
            ok = !xerror;
        }
        if (!ok) {
            qzxprintf("?%s failed\n", what);
            success = 0;
            return 0;
        }
    }
    if (addmac(name, value) < 0) {
        qzxprintf("?%s failed\n", what);
        success = 0;
        return 0;
    }
    if (!under)
        success = 1;
    return 1;
}

// ---------------------------------------------------------------- UNDEFINE

// A \%x name (backslash optional) with the character in *c.
static bool pctvar(const char *name, int *c)
{
    const char *p = *name == '\\' ? name + 1 : name;
    if (p[0] != '%' || !p[1] || p[2])
        return false;
    *c = (unsigned char)p[1];
    return true;
}

int xxundef(const char *name, int lst, int sim)
{
    int c = 0;
    if (pctvar(name, &c)) {
        const char *v = nullptr;
        if (std::isdigit(c))
            v = maclvl < 0 ? g_var[c] : m_arg[maclvl][c - '0'];
        else if (std::isalpha(c))
            v = g_var[std::tolower(c)];
        else
            return -1;
        if (!v)
            return -1;
    }
    if (lst)
        qzxprintf(" %s ", name);
    if (sim) {
        qzxprintf("(SELECTED)\n");
        return 0;
    }
    if (delmac(name, 1) == 0) {
        if (lst)
            qzxprintf("(OK)\n");
        return 1;
    }
    if (lst)
        qzxprintf("(FAILED)\n");
    return 0;
}

int doundef(int cx)
{
    int lst = 0, match = 0, sim = 0;
    xstrfn f = cx == XX_UNDEF ? xxstring : nullptr;
    std::vector<std::string> names;
    for (;;) {
        fielddesc sw, fl;
        cmfdbi(&fl, FC_FLD, "", "", "", 0, 0, f, nullptr, nullptr);
        cmfdbi(&sw, FC_KEY, "Variable name or switch", "", "", 4, KWO_SWITCH, nullptr,
               undefswi, &fl);
        int x = cmfdb(&sw);
        if (x == CM_MISSING) {
            qzxprintf("?Variable name required\n");
            return CM_FAILED;
        }
        if (x < 0)
            return x;
        if (cmresult.fcode != FC_KEY) {
            names.emplace_back(cmresult.sresult ? cmresult.sresult : "");
            break;
        }
        int brk = cmgbrk();
        if (brk == ':' || brk == '=') {
            qzxprintf("?This switch does not take an argument\n");
            return CM_FAILED;
        }
        switch (cmresult.nresult) {
        case 1: match = 1; break;
        case 2: lst = 1; break;
        default: sim = lst = 1; break;
        }
    }
    while ((int)names.size() < MAXUNDEF) {
        char *s = nullptr;
        int x = cmfld("Macro or variable name", "", &s, f);
        if (x == CM_MISSING)
            break;
        if (x < 0)
            return x;
        names.emplace_back(s);
    }
    int x = cmcfm();
    if (x < 0)
        return x;

    int done = 0, errors = 0;
    bool arraysaid = false;
    auto count = [&](int r) {
        if (r == 1)
            done++;
        else if (r == 0 && !sim)
            errors++;
    };
    for (const std::string &n : names) {
        const char *name = n.c_str();
        const char *p = *name == '\\' ? name + 1 : name;
        bool var = *p == '%' || *p == '&';
        if (!match) {
            if (var) {
                int vx = 0, vy = 0;
                if (parsevar(name, &vx, &vy) < 0) {
                    if (lst)
                        qzxprintf(" %s...error\n", name);
                    errors++;
                    continue;
                }
            }
            count(xxundef(name, lst, sim));
        } else if (*p == '&') {
            if (!arraysaid && !quiet) {
                qzxprintf("?UNDEFINE /MATCH can't be used with arrays.\n");
                qzxprintf("(Type HELP ARRAY to see other methods.)\n");
            }
            arraysaid = true;
            errors++;
        } else if (*p == '%') {
            static constexpr const char vars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
            for (const char *v = vars; *v; v++) {
                char vn[4] = {'\\', '%', *v, '\0'};
                if (qzmatch(p, vn + 1, 0, 0))
                    count(xxundef(vn, lst, sim));
            }
        } else {
            for (int i = 0; i < nmac;) {
                int before = nmac;
                if (mactab[i].name && qzmatch(p, mactab[i].name, 0, 0)) {
                    std::string row(mactab[i].name);
                    count(xxundef(row.c_str(), lst, sim));
                }
                if (nmac == before)   // rows move up as they are removed
                    i++;
            }
        }
    }
    if (lst)
        qzxprintf("undefined: %d, errors: %d\n", done, errors);
    success = errors == 0;
    return success;
}

// ---------------------------------------------------------------- INCREMENT, DECREMENT

int incvar(const char *name, int64_t amount, int up)
{
    int64_t v = 0;
    if (varval(name, &v) < 0)
        return -1;
    uint64_t r = up ? (uint64_t)v + (uint64_t)amount : (uint64_t)v - (uint64_t)amount;
    return addmac(name, qzfstoa((int64_t)r)) < 0 ? -1 : 0;
}

int doincr(int cx)
{
    char *s = nullptr;
    int x = namefield("Variable name", cx == XX_INCR || cx == XX_DECR, &s);
    if (x < 0)
        return x;
    std::string name(s);
    int64_t amount = 0;
    x = cmnumw("by amount", "1", 10, &amount, xxstring);
    if (x < 0)
        return x;
    x = cmcfm();
    if (x < 0)
        return x;
    if (incvar(name.c_str(), amount, cx == XXINC || cx == XX_INCR) < 0) {
        qzxprintf("?Variable %s not defined or not numeric\n", name.c_str());
        return success = 0;
    }
    return success = 1;
}
