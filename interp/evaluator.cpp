// The backslash evaluator: expands variables, array elements, macro definitions,
// environment and built-in variables, function calls and numeric escapes in command text.
#include "interp/eval.h"
#include "interp/vars.h"
#include "interp/loop.h"
#include "interp/functions.h"
#include "core/logs.h"
#include "core/strings.h"
#include "sys/console.h"
#include "sys/shell.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

xstrfn xxstring = zzstring;
int itsapattern = 0;
int isjoin = 0;
char psave[PROMPTSIZ];

constexpr int EVAL_DEPTH = 100;   // nested evaluations before a definition counts as circular
constexpr int NAMEBUF = 4096;     // a name in \m() \v() \$() \s() \:()

static int depth = 0;
// While zzshell runs: where its text begins in the output, and the depth of its own
// text (names inside other values are not its text).
static const char *shelltext = nullptr;
static int shelldepth = 0;
// The nesting limit was hit: every evaluation that holds the circular one fails as
// soon as it has control again, even one whose caller passes over a failure (a name,
// a function argument), so that a circular definition cannot multiply its work.
static bool toodeep = false;

int isaarray(const char *s)
{
    if (!s || !*s)
        return 0;
    int lt = 0;
    const char *gt = nullptr;
    for (const char *p = s; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c < ' ' || c == 127)
            return 0;
        if (c == '<' && ++lt > 1)
            return 0;
        if (c == '>') {
            if (gt)
                return 0;
            gt = p;
        }
    }
    return lt == 1 && gt && gt[1] == '\0';
}

namespace {

// The write side of one evaluation: characters go to d while room lasts.
struct out {
    char *d;
    int room;
    bool put(char c)
    {
        if (room < 1)
            return false;
        *d++ = c;
        room--;
        return true;
    }
    bool puts(const char *s) { return !s || puts(s, std::strlen(s)); }
    bool puts(const char *s, size_t n)
    {
        if ((long)n > room)
            return false;
        std::memcpy(d, s, n);
        d += n;
        room -= (int)n;
        return true;
    }
};

// True when text could run a command that redefines the variable it came from.
bool mayrun(const char *s)
{
    for (const char *p = std::strchr(s, '\\'); p; p = std::strchr(p + 1, '\\'))
        if (p[1] == 'f' || p[1] == 'F')
            return true;
    return false;
}

// Appends the evaluation of a variable's or element's value.  A value that calls
// functions is evaluated from a copy: a function may redefine the variable meanwhile.
bool nested(const char *v, out &o)
{
    if (!v || !*v)
        return true;
    if (mayrun(v)) {
        std::string copy(v);
        return zzstring(copy.c_str(), &o.d, &o.room) == 0;
    }
    return zzstring(v, &o.d, &o.room) == 0;
}

// \%*: every argument of the current level up to the last non-empty one, blank
// separated, those holding a blank in doublequotes.
bool allargs(out &o)
{
    char **v = maclvl < 0 ? toparg : m_xarg[maclvl];
    int n = maclvl < 0 ? topargc : n_xarg[maclvl];
    if (!v)
        return true;
    int last = 0;
    for (int i = 1; i < n; i++)
        if (v[i] && *v[i])
            last = i;
    for (int i = 1; i <= last; i++) {
        const char *a = v[i] ? v[i] : "";
        if (i > 1 && !o.put(' '))
            return false;
        bool q = std::strchr(a, ' ') != nullptr;
        if ((q && !o.put('"')) || !o.puts(a) || (q && !o.put('"')))
            return false;
    }
    return true;
}

// The text of a name in parentheses starting at p (just after "("), into name;
// returns the position after the matching ")" (or the end of the text).
const char *getname(const char *p, char *name)
{
    int n = 0, pd = 1;
    for (; *p; p++) {
        if (*p == '(')
            pd++;
        else if (*p == ')' && --pd == 0) {
            p++;
            break;
        }
        if (n < NAMEBUF - 1)
            name[n++] = *p;
    }
    name[n] = '\0';
    return p;
}

// The segment of value that a [p], [p:q] or [p_q] suffix of name asks for; the
// suffix is cut off the name.  False when name has no usable segment.
struct segment {
    int lo = -1, hi = -1;
    char sep = 0;
    bool given = false;
};

segment cutsegment(char *name)
{
    segment g;
    size_t len = std::strlen(name);
    char *br = std::strchr(name, '[');
    if (len < 2 || name[len - 1] != ']' || !br)
        return g;
    std::string copy(br);
    if (boundspair(copy.data(), ":_", &g.lo, &g.hi, &g.sep) < 0)
        return g;
    *br = '\0';
    g.given = true;
    if (g.lo < 1)
        g.lo = 1;
    return g;
}

bool putsegment(const char *v, const segment &g, out &o)
{
    if (!v)
        return true;
    if (!g.given)
        return o.puts(v);
    int k = (int)std::strlen(v);
    int p = g.lo, q = g.hi;
    if (q == 0 || k == 0 || p > k + 1)
        return true;
    const char *from = v + p - 1;
    int rest = k - (p - 1);
    if (g.sep == ':' && q > 0)
        return o.puts(from, (size_t)std::min(q, rest));
    if (g.sep == '_' && q > 0) {
        if (q > k)
            q = k;
        if (p > q)
            return true;
        return o.puts(from, (size_t)(q - p + 1));
    }
    return o.puts(from, (size_t)rest);
}

// The definition of a macro, variable or associative element, found exactly.
const char *macvalue(const char *name)
{
    int x = isaarray(name) ? mxxlook(mactab, name, nmac) : mxlook(mactab, name, nmac);
    return x < 0 ? nullptr : mactab[x].value;
}

// Appends v to shell text as one word, quoted for where it lands.
bool putshellword(const char *v, out &o)
{
    std::string w = shat(shwhere(shelltext, (size_t)(o.d - shelltext)), shword(v));
    return o.puts(w.c_str(), w.size());
}

// What one reference of shell text put out from mark on becomes one word: it carried
// a file's name, straight or through a function, a macro or a variable.
bool requote(char *mark, out &o)
{
    std::string v(mark, (size_t)(o.d - mark));
    o.room += (int)(o.d - mark);
    o.d = mark;
    return putshellword(v.c_str(), o);
}

// One of \$() \v() \m() \s() \:(), selected by c, with p just after "(".
const char *named(int c, const char *p, out &o, bool &ok)
{
    char raw[NAMEBUF], name[NAMEBUF];
    p = getname(p, raw);
    char *np = name;
    int nroom = NAMEBUF - 1;
    name[0] = '\0';
    (void)zzstring(raw, &np, &nroom);   // an unexpandable name is used as far as it expanded
    switch (c) {
    case '$':
        ok = o.puts(std::getenv(name));
        break;
    case 'v':
        ok = o.puts(nvlook(name));
        break;
    case 'm':
        ok = o.puts(macvalue(name));
        break;
    case 's': {
        segment g = cutsegment(name);
        ok = putsegment(macvalue(name), g, o);
        break;
    }
    default: {   // ':'
        segment g = cutsegment(name);
        ok = putsegment(name, g, o);
        break;
    }
    }
    return p;
}

// Past the bracket that closes the first "[" of an array reference.
const char *pastbrackets(const char *p)
{
    p = std::strchr(p, '[');
    if (!p)
        return p;
    int bd = 0;
    for (; *p; p++) {
        if (*p == '[')
            bd++;
        else if (*p == ']' && --bd == 0)
            return p + 1;
    }
    return p;
}

}  // namespace

int zzshell(const char *s, char **dest, int *room)
{
    const char *savetext = shelltext;
    int savedepth = shelldepth;
    shelltext = dest ? *dest : nullptr;
    shelldepth = depth + 1;
    int r = zzstring(s, dest, room);
    shelltext = savetext;
    shelldepth = savedepth;
    return r;
}

int zzstring(const char *s, char **dest, int *room)
{
    itsapattern = isjoin = 0;
    // Text with no backslash is itself: copied as the walk below would copy it.
    if (s && dest && *dest && room && !deblog && depth < EVAL_DEPTH && (depth == 0 || !toodeep)) {
        const char *e = strchrnul(s, '\\');
        long n = e - s;
        if (!*e && n <= *room) {
            if (depth == 0)
                toodeep = false;
            std::memcpy(*dest, s, (size_t)n);
            (*dest)[n] = '\0';
            *dest += n;
            *room -= (int)n;
            return 0;
        }
        // A lone scalar variable holding plain text, a loop's counter for one: its value,
        // copied as the walk below would copy it.
        if (s[0] == '\\' && s[1] == '%' && s[2] && !s[3] && depth + 1 < EVAL_DEPTH) {
            int x = (unsigned char)s[2];
            const char *v = x < 128 && x != '*' && !std::isdigit(x) ? g_var[std::tolower(x)] : nullptr;
            n = v ? (long)std::strlen(v) : -1;
            if (n >= 0 && n <= *room && !std::strchr(v, '\\')) {
                if (depth == 0)
                    toodeep = false;
                std::memcpy(*dest, v, (size_t)n);
                (*dest)[n] = '\0';
                *dest += n;
                *room -= (int)n;
                return 0;
            }
        }
    }
    // The count goes back to its value at entry however this call ends (an interrupt
    // may leave through a function call), so it is always the real nesting depth.
    struct nesting {
        int entry;
        nesting() : entry(depth) { depth++; }
        ~nesting() { depth = entry; }
    } level;
    if (level.entry == 0)
        toodeep = false;
    if (depth > EVAL_DEPTH) {
        qzxprintf("?definition is circular or too deep\n");
        debug(F101, "zzstring fail depth", "", depth);
        toodeep = true;
        if (dest && *dest)
            **dest = '\0';
        return -1;
    }
    if (!s || !dest || !*dest || !room) {
        debug(F100, "zzstring fail null", "", 0);
        if (dest && *dest)
            **dest = '\0';
        return -1;
    }
    if (!*s) {
        **dest = '\0';
        return 0;
    }
    debug(F110, "zzstring entry", s, 0);
    out o{*dest, *room};
    const char *label = nullptr;   // why it failed, for the debug log
    const char *p = s;
    // In shell text, each reference of the text's own: where its result begins and the
    // count of name reads before it.
    const bool shelltop = shelltext && depth == shelldepth;
    char *mark = nullptr;
    unsigned long reads = 0;
    for (;;) {
        if (mark) {
            if (namereads != reads && !requote(mark, o)) {
                label = "zzstring fail room";
                break;
            }
            mark = nullptr;
        }
        if (!*p)
            break;
        if (toodeep) {
            label = "zzstring fail circular";
            break;
        }
        if (*p != '\\') {   // a run of plain text up to the next escape
            size_t n = (size_t)(strchrnul(p, '\\') - p);
            if (!o.puts(p, n)) {
                label = "zzstring fail room";
                break;
            }
            p += n;
            continue;
        }
        if (shelltop) {
            mark = o.d;
            reads = namereads;
        }
        int c = (unsigned char)p[1];
        if (!c) {   // a backslash that ends the text stays
            if (!o.put('\\'))
                label = "zzstring fail room";
            p++;
            break;
        }
        int lc = std::tolower(c);
        if (c == '%') {
            int x = (unsigned char)p[2];
            if (!x) {
                p += 2;
                break;
            }
            p += 3;
            bool ok;
            if (x == '*')
                ok = allargs(o);
            else if (std::isdigit(x))
                ok = nested(maclvl < 0 ? g_var[x] : m_arg[maclvl][x - '0'], o);
            else
                ok = x >= 128 || nested(g_var[std::tolower(x)], o);
            if (!ok) {
                label = "zzstring fail variable";
                break;
            }
            continue;
        }
        if (c == '&') {
            int ac = 0, n = 0;
            if (arraynam(p, &ac, &n) < 0) {
                label = "zzstring fail array reference";
                break;
            }
            int slot = xarray(p);
            p = pastbrackets(p);
            if (!p)
                p = s + std::strlen(s);
            if (slot < 0 || !a_ptr[slot] || n > a_dim[slot])
                continue;
            if (!nested(a_ptr[slot][n], o)) {
                label = "zzstring fail array element";
                break;
            }
            continue;
        }
        if (lc == '$' || lc == 'v' || lc == 'm' || lc == 's' || lc == ':') {
            if (p[2] != '(') {   // not an escape: the text stays as written
                if (!o.put('\\')) {
                    label = "zzstring fail room";
                    break;
                }
                p++;
                continue;
            }
            bool ok = true;
            p = named(lc, p + 3, o, ok);
            if (!ok) {
                label = "zzstring fail room";
                break;
            }
            continue;
        }
        if (lc == 'f') {
            const char *next = nullptr, *result = nullptr;
            if (fneval(p + 2, &next, &result) < 0) {
                label = "zzstring fail function";
                break;
            }
            p = next ? next : p + std::strlen(p);
            if (!o.puts(result)) {
                label = "zzstring fail room";
                break;
            }
            continue;
        }
        char *q = const_cast<char *>(p);   // xxesc only reads and moves the pointer
        int v = xxesc(&q);
        if (v >= 0) {
            p = q;
            if (!o.put((char)v)) {
                label = "zzstring fail room";
                break;
            }
            continue;
        }
        if (!o.put((char)lc)) {
            label = "zzstring fail room";
            break;
        }
        p += 2;
    }
    if (label) {
        // The buffer behind the caller's position always has room for this NUL, so a
        // name being expanded can be used as far as it got.
        *o.d = '\0';
        debug(F110, label, s, 0);
        return -1;
    }
    *o.d = '\0';
    debug(F110, "zzstring while exit", *dest, 0);
    *dest = o.d;
    *room = o.room;
    debug(F101, "zzstring ok", "", depth);
    return 0;
}
