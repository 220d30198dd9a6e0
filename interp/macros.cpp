// The macro table and the variables: macros, \%x variables, macro arguments and
// associative-array elements, all defined and undefined through addmac and delmac.
#include "interp/vars.h"
#include "interp/loop.h"
#include "interp/commands.h"
#include "core/logs.h"
#include "core/strings.h"
#include "core/startup.h"
#include "sys/console.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>
#define IQSDCF 1

macrec *mactab = nullptr;
int nmac = 0;
int mtchanged = 0;
char *g_var[GVARS];
char **toparg = nullptr;
int topargc = 0;
int macargc[MACLEVEL];
char varnam[8];

// Case-insensitive comparison of two names, as the table is sorted.
static int namecmp(const char *a, const char *b) { return qzstrcmp(a, b, -1, 0); }

// The argument vectors of all levels (about 1 MB) live in zero-filled static
// storage: a page costs nothing until a macro level first writes to it.
static char *xargstore[MACLEVEL][MAXARGLIST + 2];
// Set while the vectors, the macro arguments and the return values are known empty
// because nothing has run since macini hooked them up, so the first initmac need not
// touch every page of them.
static bool xargs_unused = false;

int macini()
{
    if (mactab)
        return 0;
    mactab = (macrec *)std::calloc(MAC_MAX, sizeof(macrec));
    if (!mactab)
        return -1;
    for (int i = 0; i < MACLEVEL; i++)
        m_xarg[i] = xargstore[i];
    xargs_unused = true;
    return 0;
}

void initmac()
{
    if (macini() < 0)
        return;
    bool xargs_empty = xargs_unused;
    xargs_unused = false;
    for (int i = 0; i < nmac; i++) {
        std::free(mactab[i].name);
        std::free(mactab[i].value);
        mactab[i] = macrec{nullptr, nullptr, 0};
    }
    nmac = 0;
    for (int i = 0; !xargs_empty && i < MACLEVEL; i++) {
        for (int j = 0; j < 10; j++) {
            std::free(m_arg[i][j]);
            m_arg[i][j] = nullptr;
        }
        for (int j = 0; j <= MAXARGLIST; j++) {
            std::free(m_xarg[i][j]);
            m_xarg[i][j] = nullptr;
        }
        n_xarg[i] = macargc[i] = 0;
    }
    for (int i = 0; !xargs_empty && i <= MACLEVEL; i++) {
        std::free(mrval[i]);
        mrval[i] = nullptr;
    }
    for (auto &v : g_var) {
        std::free(v);
        v = nullptr;
    }
    for (int i = 0; i < ASLOTS; i++) {
        a_ptr[i] = nullptr;   // slot "_" may point at an argument vector: never freed here
        a_dim[i] = 0;
        a_link[i] = -1;
    }
    topargc = 0;
}

// The first row whose name does not sort before name (n when there is none).  Rows
// are in use from 0 to n-1 and sorted without regard to case, so every lookup and
// every insertion is a binary search.
static int lowbound(macrec *table, int n, const char *name)
{
    int lo = 0, hi = n;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (namecmp(table[mid].name, name) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int mxlook(macrec *table, const char *name, int n)
{
    if (!name || !*name)
        return -3;
    int i = lowbound(table, n, name);
    return i < n && namecmp(table[i].name, name) == 0 ? i : -1;
}

int mlook(macrec *table, const char *name, int n)
{
    if (!name || !*name)
        return -3;
    if (n < 1)
        return -1;
    int len = (int)std::strlen(name);
    int i = lowbound(table, n, name);
    if (i >= n || qzstrcmp(table[i].name, name, len, 0) != 0)
        return -1;
    if (table[i].name[len] == '\0')   // the whole name, however many longer ones follow
        return i;
    if (i + 1 < n && qzstrcmp(table[i + 1].name, name, len, 0) == 0)
        return -2;
    return i;
}

int mxxlook(macrec *table, const char *name, int n)
{
    if (!name || !*name || n < 1)
        return -3;
    // Names equal without regard to case stand together; the exact one is among them.
    for (int i = lowbound(table, n, name); i < n && namecmp(table[i].name, name) == 0; i++)
        if (std::strcmp(table[i].name, name) == 0)
            return i;
    return -1;
}

int isaa(const char *s)
{
    if (!s || !s[0])
        return 0;
    size_t n = std::strlen(s);
    return std::strchr(s + 1, '<') && s[n - 1] == '>';
}

void traceval(const char *name, const char *value)
{
    if (!tra_asg)
        return;
    if (value)
        qzxprintf(">>> %s: \"%s\"\n", name, value);
    else
        qzxprintf(">>> %s: (undef)\n", name);
}

int onmacblocked(const char *name)
{
    // It would run later with the user's rights.
    return apcblocked(0) && qzstrcmp(name, "on_", 3, 0) == 0;
}

// In service mode these two cannot be touched once the configuration has run.
static int protected_name(const char *name)
{
    return inserver && IQSDCF &&
           (qzstrcmp(name, "on_exit", -1, 0) == 0 || qzstrcmp(name, "on_logout", -1, 0) == 0);
}

// The slot of \%x in g_var, or -1 for a character that is no variable.
static int gvarslot(int x)
{
    if (x < '!' || x > 127)
        return -1;
    return std::isupper(x) ? std::tolower(x) : x;
}

// Sets (value non-null) or clears \%d of the current level and its vector element.
static int setdigitvar(int d, const char *value)
{
    char *copy = nullptr, *copy2 = nullptr;
    if (value && *value) {
        copy = strdup(value);
        copy2 = strdup(value);
        if (!copy || !copy2) {
            std::free(copy);
            std::free(copy2);
            qzxprintf("?addmac malloc error 2\n");
            return -1;
        }
    }
    if (maclvl < 0) {
        std::free(g_var['0' + d]);
        g_var['0' + d] = copy;
        // The top-level vector holds the script arguments and one spare slot; an
        // element beyond it is not written (it would lie outside the vector).
        if (toparg && d <= topargc) {
            std::free(toparg[d]);
            toparg[d] = copy2;
        } else {
            std::free(copy2);
        }
    } else {
        std::free(m_arg[maclvl][d]);
        m_arg[maclvl][d] = copy;
        std::free(m_xarg[maclvl][d]);
        m_xarg[maclvl][d] = copy2;
    }
    return 0;
}

// The slot of array element `name` with its subscript in *n; -1 when the reference
// does not parse, `undeclared` or `toobig` (the caller's codes) otherwise.
static int elemslot(const char *name, int *n, int undeclared, int toobig)
{
    int c = 0;
    if (arraynam(name, &c, n) < 0)
        return -1;
    int slot = xarray(name);
    if (slot < 0 || !a_ptr[slot])
        return undeclared;
    if (*n > a_dim[slot])
        return toobig;
    return slot;
}

// A macro's old text, given up by a new definition or a removal. When a macro level
// is still running it (the macro redefined itself, or a macro it called did), the text
// stays until that level ends: the commands under way keep reading it.
static std::vector<char *> retired[MACLEVEL];

// The lowest macro level running the text v, or -1.
static int running(const char *v)
{
    for (int l = 0; v && l <= maclvl && l < MACLEVEL; l++)
        if (macx[l] == v)
            return l;
    return -1;
}

static void dropvalue(char *v)
{
    int l = running(v);
    if (l >= 0) {
        try {
            retired[l].push_back(v);
            return;
        } catch (const std::bad_alloc &) {
            // freed now: what an old text always was
        }
    }
    std::free(v);
}

void macretired(int lvl)
{
    if (lvl < 0 || lvl >= MACLEVEL)
        return;
    for (char *v : retired[lvl])
        std::free(v);
    retired[lvl].clear();
}

int xdelmac(int x)
{
    if (x < 0)
        return x;
    traceval(mactab[x].name, nullptr);
    std::free(mactab[x].name);
    dropvalue(mactab[x].value);
    for (int i = x; i < nmac - 1; i++)
        mactab[i] = mactab[i + 1];
    nmac--;
    mactab[nmac] = macrec{nullptr, nullptr, 0};
    mtchanged++;
    return 0;
}

int delmac(const char *name, int exact)
{
    if (!name)
        return 0;
    if (protected_name(name))
        return -1;
    if (*name == '\\')
        name++;
    if (!*name)
        return -3;
    if (*name == '%') {
        int x = (unsigned char)name[1];
        if (!x)
            return 0;
        if (std::isdigit(x)) {
            setdigitvar(x - '0', nullptr);
        } else {
            int k = gvarslot(x);
            if (k < 0)
                return 0;
            std::free(g_var[k]);
            g_var[k] = nullptr;
        }
        traceval(name, nullptr);
        return 0;
    }
    if (*name == '&') {
        int n = 0;
        int slot = elemslot(name, &n, -2, -3);
        if (slot < 0)
            return slot;
        if (a_ptr[slot][n]) {
            std::free(a_ptr[slot][n]);
            a_ptr[slot][n] = nullptr;
            if (slot == 0 && n >= 0 && n <= 9)
                setdigitvar(n, nullptr);
        }
        traceval(name, nullptr);
        return 0;
    }
    int x;
    if (isaa(name))
        x = mxxlook(mactab, name, nmac);
    else
        x = exact ? mxlook(mactab, name, nmac) : mlook(mactab, name, nmac);
    if (x < 0)
        return x;
    return xdelmac(x);
}

int addmac(const char *name, const char *value)
{
    if (!name || !*name)
        return -1;
    if (protected_name(name))
        return -1;
    if (*name == '\\')
        name++;
    if (value && *value && onmacblocked(name))
        return -1;
    bool empty = !value || !*value;
    if (*name == '%') {
        int x = (unsigned char)name[1];
        if (!x)
            return -1;
        int k = std::isdigit(x) ? -1 : gvarslot(x);
        if (k >= 0 && !empty && reusestr(g_var[k], value, std::strlen(value))) {
            traceval(name, value);
            return 0;
        }
        int savtra = tra_asg;
        tra_asg = 0;
        delmac(name, 0);
        tra_asg = savtra;
        if (std::isdigit(x)) {
            if (setdigitvar(x - '0', empty ? nullptr : value) < 0)
                return -1;
        } else {
            int k = gvarslot(x);
            if (k < 0)
                return -1;
            if (!empty) {
                g_var[k] = strdup(value);
                if (!g_var[k]) {
                    qzxprintf("?addmac malloc error 2\n");
                    return -1;
                }
            }
        }
        traceval(name, empty ? nullptr : value);
        return 0;
    }
    if (*name == '&') {
        int n = 0;
        int slot = elemslot(name, &n, -3, -2);
        if (slot < 0)
            return slot;
        std::free(a_ptr[slot][n]);
        a_ptr[slot][n] = nullptr;
        if (!empty) {
            a_ptr[slot][n] = strdup(value);
            if (!a_ptr[slot][n]) {
                qzxprintf("addmac macro error 7: %s\n", name);
                return -4;
            }
        }
        if (slot == 0 && n >= 0 && n <= 9)
            setdigitvar(n, empty ? nullptr : value);
        traceval(name, empty ? nullptr : value);
        return 0;
    }
    int x = isaa(name) ? mxxlook(mactab, name, nmac) : mxlook(mactab, name, nmac);
    if (x >= 0) {
        if (empty) {
            if (delmac(name, 0) < 0)
                return -1;
            return 0;
        }
        char *v = mactab[x].value;
        if (running(v) >= 0 || !reusestr(v, value, std::strlen(value))) {
            v = strdup(value);
            if (!v) {
                qzxprintf("?Space exhausted - \"%s\"\n", name);
                return -1;
            }
            dropvalue(mactab[x].value);
        }
        mactab[x].value = v;
        mactab[x].flags = 0;
        mtchanged++;
        traceval(name, value);
        return x;
    }
    if (empty)
        return 0;
    if (nmac >= MAC_MAX) {
        qzxprintf("?Macro table overflow\n");
        return -1;
    }
    int y = lowbound(mactab, nmac, name);   // after every row that sorts before the name
    char *nm = strdup(name);
    if (!nm) {
        qzxprintf("?Addmac: Out of memory - \"%s\"\n", name);
        return -1;
    }
    char *v = strdup(value);
    if (!v) {
        std::free(nm);
        qzxprintf("?Space exhausted - \"%s\"\n", name);
        return -1;
    }
    for (int i = nmac; i > y; i--)
        mactab[i] = mactab[i - 1];
    mactab[y] = macrec{nm, v, 0};
    nmac++;
    mtchanged++;
    traceval(name, value);
    return y;
}

int addmmac(const char *name, const char *lines[])
{
    size_t total = 0;
    for (int i = 0; lines[i] && *lines[i]; i++)
        total += std::strlen(lines[i]);
    char *buf = (char *)std::malloc(total + 1);
    if (!buf) {
        qzxprintf("?addmmac malloc error: %s\n", name);
        return -1;
    }
    buf[0] = '\0';
    size_t at = 0;
    for (int i = 0; lines[i] && *lines[i]; i++) {
        size_t n = std::strlen(lines[i]);
        std::memcpy(buf + at, lines[i], n);
        at += n;
    }
    buf[at] = '\0';
    if (at != total) {
        std::free(buf);
        qzxprintf("\n!addmmac internal error!\n");
        return -1;
    }
    int rc = addmac(name, buf);
    std::free(buf);
    return rc;
}

// Points array slot "_" at the current level's arguments (or the top level's).
static void argslot(int words)
{
    if (maclvl < 0) {
        // The top-level vector is sized for the script arguments: never claim more.
        if (words + 1 < topargc)
            topargc = words + 1;
    }
    showargs(maclvl);
}

// Argument n of the current level: \%1..\%9 through addmac (which also sets the
// vector element), later ones in the vector only.
static void setarg(int n, const char *w)
{
    if (n <= 9) {
        varnam[0] = '%';
        varnam[1] = (char)('0' + n);
        varnam[2] = '\0';
        addmac(varnam, w);
    } else if (maclvl >= 0 && n <= MAXARGLIST) {
        std::free(m_xarg[maclvl][n]);
        m_xarg[maclvl][n] = strdup(w);
    }
}

int xwords(char *s, int max, char *list[], int lastflag)
{
    if (list)
        for (int i = 0; i <= max; i++)
            list[i] = nullptr;
    if (lastflag)
        max--;
    int n = 0;
    char *p = s;
    char *wordstart = nullptr;
    int depth = 0;
    while (p && *p && n < max + (lastflag ? 1 : 0)) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        if (lastflag && n == max) {   // the rest of the text, blanks included
            n++;
            if (list)
                list[n] = p;
            else
                setarg(n, p);
            break;
        }
        char *w;
        wordstart = p;
        if (*p == '{') {
            w = ++p;
            depth = 1;
            while (*p && depth > 0) {
                if (*p == '{')
                    depth++;
                else if (*p == '}')
                    depth--;
                if (depth > 0)
                    p++;
            }
            if (*p == '}' && (p[1] == '\0' || p[1] == ' ' || p[1] == '\t')) {
                *p++ = '\0';
            } else if (*p == '}') {
                w = wordstart;   // text after the brace: the word runs to the end
                p += std::strlen(p);
            } else if (depth > 1 && n == 0) {
                w = wordstart;
            }
            depth = 0;
        } else if (*p == '"' && dblquo) {
            w = ++p;
            while (*p && !(*p == '"' && (p[1] == '\0' || p[1] == ' ' || p[1] == '\t')))
                p++;
            if (*p)
                *p++ = '\0';
        } else {
            w = p;
            int d = 0;
            while (*p && (d > 0 || (*p != ' ' && *p != '\t'))) {
                if (*p == '{')
                    d++;
                else if (*p == '}' && d > 0)
                    d--;
                p++;
            }
            if (*p)
                *p++ = '\0';
        }
        n++;
        if (list)
            list[n] = w;
        else
            setarg(n, w);
    }
    if (!list) {
        if (maclvl >= 0)
            macargc[maclvl] = n_xarg[maclvl] = n + 1;
        argslot(n);
    }
    return n;
}

int doshift(int n)
{
    if (n < 0)
        return 0;
    if (n == 0)
        return 1;
    char **vec = maclvl < 0 ? toparg : m_xarg[maclvl];
    int argc = maclvl < 0 ? topargc : n_xarg[maclvl];
    int args = argc > 0 ? argc - 1 : 0;
    if (!vec)
        return 1;
    if (n > args)
        n = args;
    for (int i = 1; i <= n; i++) {
        std::free(vec[i]);
        vec[i] = nullptr;
    }
    for (int i = 1; i + n <= args; i++) {
        vec[i] = vec[i + n];
        vec[i + n] = nullptr;
    }
    // \%1..\%9 follow the vector.
    for (int i = 1; i <= 9; i++) {
        char **slot = maclvl < 0 ? &g_var['0' + i] : &m_arg[maclvl][i];
        std::free(*slot);
        *slot = (i <= args - n && vec[i]) ? strdup(vec[i]) : nullptr;
    }
    if (maclvl < 0)
        topargc -= n;
    else
        macargc[maclvl] = n_xarg[maclvl] = argc - n;
    // An array the script declared in slot "_" keeps its own dimension.
    for (int i = 0; i < ASLOTS; i++)
        if (a_ptr[i] == vec && (i == 0 || a_link[i] == 0))
            a_dim[i] = args - n;
    return 1;
}
