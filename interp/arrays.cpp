// Arrays and local variables: the 28 array slots, array references and ranges,
// declaration and links, and LOCAL with what it saves per command level.
#include "interp/vars.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/commands.h"
#include "core/strings.h"
#include "core/startup.h"
#include "core/limits.h"
#include "sys/console.h"
#include <cctype>
#include <cstdlib>
#include <cstring>

char **a_ptr[ASLOTS];
int a_dim[ASLOTS];
int a_link[ASLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

constexpr int ARREFL = 1024;     // longest array reference
constexpr int NOTHING = -23;     // a slot declared local with no outer array to restore
constexpr int MAXLOCAL = 64;     // words one LOCAL command is split into

namespace {

// What LOCAL saved at one command level.
struct localvar {
    char *name;
    char *value;   // null: the name had no value
    localvar *next;
};
localvar *localhead[CMDSTKL];

struct savedarray {
    bool saved;
    char **ptr;
    int dim;       // NOTHING when the slot only has to be emptied
    int link;
};
savedarray aa[CMDSTKL][ASLOTS];
// What slot "_" showed at each macro level (index level + 1, 0 the top level) while a
// deeper level ran: a script's own array there outlives the calls it makes.
savedarray argsaved[MACLEVEL + 1];

// The slot of an array character: "_" 0, "@" 1, "a".."z" 2..27; -1 for others.
int slotof(int c)
{
    if (c == '@')
        return 1;
    c = std::tolower(c);
    if (c == '_' || (c >= 'a' && c <= 'z'))
        return c - 95;
    return -1;
}

void freevector(char **v, int dim)
{
    if (!v || argvector(v))
        return;
    for (int i = 0; i <= dim; i++)
        std::free(v[i]);
    std::free(v);
}

// Empties slot x; storage it shares with linked slots is released once, and those
// slots are emptied too.  A slot linked to "_" at an outer macro level shares that
// level's storage, not this one's, and keeps it.
void emptyslot(int x)
{
    if (a_link[x] >= 0) {   // only borrows another slot's storage
        a_ptr[x] = nullptr;
        a_dim[x] = 0;
        a_link[x] = -1;
        return;
    }
    freevector(a_ptr[x], a_dim[x]);
    for (int i = 0; i < ASLOTS; i++)
        if (a_link[i] == x && a_ptr[i] == a_ptr[x]) {
            a_ptr[i] = nullptr;
            a_dim[i] = 0;
            a_link[i] = -1;
        }
    a_ptr[x] = nullptr;
    a_dim[x] = 0;
}

// Puts back into slot x what was saved from it; a link takes its target's storage as
// it is now (the target may have been declared anew meanwhile).
void putback(int x, const savedarray &s)
{
    if (s.dim == NOTHING)
        return;
    if (s.link >= 0) {
        a_ptr[x] = a_ptr[s.link];
        a_dim[x] = a_dim[s.link];
        a_link[x] = a_ptr[x] ? s.link : -1;
    } else {
        a_ptr[x] = s.ptr;
        a_dim[x] = s.dim;
    }
}

// A number that was typed or came out of an expression: the text itself when it is
// numeric, else the expression's value when that is not empty.
void numtext(char *buf, int size, bool quiet)
{
    if (chknum(buf))
        return;
    const char *v = quiet ? evalx(buf) : evala(buf);
    if (v && *v)
        qzstrncpy(buf, v, size);
}

}  // namespace

bool argvector(char **v)
{
    if (!v)
        return false;
    if (v == toparg)
        return true;
    for (int i = 0; i < MACLEVEL; i++)
        if (m_xarg[i] == v)
            return true;
    return false;
}

int xarray(const char *s)
{
    if (!s || !*s)
        return -1;
    if (*s == '\\')
        s++;
    if (*s == '&')
        s++;
    if (!*s || (s[1] && s[1] != '['))
        return -1;
    return slotof((unsigned char)*s);
}

int arraynam(const char *ss, int *c, int *n)
{
    if (!ss)
        return -2;
    // The reference runs through the bracket that closes the first "[".
    const char *end = std::strchr(ss, '[');
    if (end) {
        int bd = 0;
        for (; *end; end++) {
            if (*end == '[')
                bd++;
            else if (*end == ']' && --bd == 0) {
                end++;
                break;
            }
        }
    } else {
        end = ss + std::strlen(ss);
    }
    if (end - ss > ARREFL) {
        qzxprintf("?Array reference too long - %s\n", ss);
        return -9;
    }
    char ref[ARREFL + 1];
    std::memcpy(ref, ss, (size_t)(end - ss));
    ref[end - ss] = '\0';
    const char *p = ref;
    if (*p == '\\')
        p++;
    if (*p != '&') {
        qzxprintf("?Not an array - %s\n", ref);
        return -9;
    }
    p++;
    int slot = slotof((unsigned char)*p);
    if (slot < 0 || p[1] != '[') {
        if (!msgflg)
            return -2;
        qzxprintf("?Invalid format for array name - %s\n", ref);
        return -9;
    }
    *c = slot == 1 ? '@' : std::tolower((unsigned char)*p);
    p += 2;
    char sub[ARREFL + 1];
    int k = 0, bd = 1;
    for (; *p; p++) {
        if (*p == '[')
            bd++;
        else if (*p == ']' && --bd == 0)
            break;
        sub[k++] = *p;
    }
    if (*p != ']') {
        qzxprintf("?No closing bracket on array dimension - %s\n", ref);
        return -9;
    }
    sub[k] = '\0';
    char *t = sub;
    while (*t == ' ' || *t == '\t')
        t++;
    for (int e = (int)std::strlen(t) - 1; e >= 0 && (t[e] == ' ' || t[e] == '\t'); e--)
        t[e] = '\0';
    char vbuf[16];
    char *vp = vbuf;
    int room = (int)sizeof vbuf - 1;
    int ev = zzstring(t, &vp, &room);
    char *v = vbuf;
    while (*v == ' ')
        v++;
    if (ev == 0 && !*v) {
        *n = -17;   // "\&a[]": the whole array
        return -2;
    }
    if (ev == 0) {
        numtext(v, (int)sizeof vbuf - (int)(v - vbuf), false);
        if (chknum(v)) {
            int64_t x = qzatofs(v);
            if (x >= 0 && x <= INT32_MAX) {
                *n = (int)x;
                return 0;
            }
            if (x < 0) {
                if (!msgflg)
                    return -2;
                qzxprintf("%s?Array dimension or subscript not positive or zero\n",
                          cmflgs == 0 ? "\n" : "");
                return -9;
            }
        }
    }
    if (!msgflg)
        return -2;
    qzxprintf("?Array dimension or subscript missing or not numeric\n");
    return -9;
}

namespace {

// boundspair with the bounds as typed, as 64-bit values: a number too large even for
// that is held at the 64-bit limit on its side, so that it never wraps.
int bounds64(char *s, const char *sep, int64_t *lo, int64_t *hi, char *zsep)
{
    *lo = *hi = -1;
    if (zsep)
        *zsep = 0;
    char *open = s ? std::strchr(s, '[') : nullptr;
    if (!open)
        return 0;
    char *first = open + 1, *second = nullptr;
    int bd = 0;
    char *p = open;
    for (; *p; p++) {
        if (*p == '[') {
            bd++;
        } else if (*p == ']') {
            if (--bd == 0) {
                *p = '\0';
                break;
            }
        } else if (bd == 1 && std::strchr(sep, *p)) {
            if (second)
                return -1;
            if (zsep)
                *zsep = *p;
            *p = '\0';
            second = p + 1;
        }
    }
    if (bd != 0)
        return -1;
    char *bounds[2] = {first, second};
    int64_t *outs[2] = {lo, hi};
    for (int i = 0; i < 2; i++) {
        if (!bounds[i] || !*bounds[i])
            continue;   // absent: -1
        char buf[256];
        char *bp = buf;
        int room = (int)sizeof buf - 1;
        if (zzstring(bounds[i], &bp, &room) < 0)
            return -1;
        numtext(buf, (int)sizeof buf, true);
        if (!chknum(buf))
            return -1;
        *outs[i] = std::strtoll(buf, nullptr, 10);
    }
    return 0;
}

// Narrows two bounds for callers that keep them in an int: one past what an int
// holds names nothing and is refused rather than cut.
bool narrow(int64_t lo, int64_t hi, int *ilo, int *ihi)
{
    if (lo < -INT32_MAX || lo > INT32_MAX || hi < -INT32_MAX || hi > INT32_MAX)
        return false;
    *ilo = (int)lo;
    *ihi = (int)hi;
    return true;
}

}  // namespace

int arraybounds64(const char *s, int64_t *lo, int64_t *hi)
{
    *lo = *hi = -1;
    int x = xarray(s);
    if (x < 0)
        return -1;
    const char *br = std::strchr(s, '[');
    if (!br)
        return x;
    char buf[ARREFL + 1];
    qzstrncpy(buf, br, sizeof buf);
    if (bounds64(buf, ":", lo, hi, nullptr) < 0)
        return -1;
    return x;
}

const char *arrayvarname(const char *name, char *buf, int size)
{
    if (name[0] == '\\' && name[1] == '&')
        name++;
    char *p = buf;
    int room = size - 1;
    buf[0] = '\0';
    if (zzstring(name, &p, &room) < 0)
        buf[0] = '\0';
    return buf;
}

int boundspair(char *s, const char *sep, int *lo, int *hi, char *zsep)
{
    int64_t l, h;
    *lo = *hi = -1;
    if (bounds64(s, sep, &l, &h, zsep) < 0 || !narrow(l, h, lo, hi))
        return -1;
    return 0;
}

int arraybounds(const char *s, int *lo, int *hi)
{
    int64_t l, h;
    *lo = *hi = -1;
    int x = arraybounds64(s, &l, &h);
    if (x < 0 || !narrow(l, h, lo, hi))
        return -1;
    return x;
}

int chkarray(int c, int n)
{
    int x = slotof(c);
    if (x < 0)
        return -2;
    if (!a_ptr[x])
        return -1;
    return a_dim[x] >= n ? a_dim[x] : -2;
}

int dclarray(char c, int n)
{
    int x = slotof((unsigned char)c);
    if (x < 0 || n < 0 || n > QZ_MAXARRAYDIM)
        return -1;
    if (a_link[x] >= 0) {
        if (n == 0) {
            emptyslot(x);
            return 0;
        }
        x = a_link[x];
    }
    // The new block comes first: a refusal leaves the array (and its links) as it was.
    char **v = static_cast<char **>(std::calloc((size_t)n + 1, sizeof(char *)));
    if (!v)
        return -1;
    char **old = a_ptr[x];
    if (old && n == 0)
        emptyslot(x);
    // Slots linked to this storage keep their link and get the new block.
    for (int i = 0; i < ASLOTS; i++)
        if (a_link[i] == x && a_ptr[i] == old) {
            a_ptr[i] = v;
            a_dim[i] = n;
        }
    if (old && n != 0)
        freevector(old, a_dim[x]);
    a_ptr[x] = v;
    a_dim[x] = n;
    return x;
}

int pusharray(int c, int n)
{
    int x = slotof(c);
    if (x < 0 || cmdlvl < 0 || cmdlvl >= CMDSTKL)
        return -1;
    savedarray &s = aa[cmdlvl][x];
    if (s.saved && s.dim != NOTHING)   // a second LOCAL of the array at this level
        emptyslot(x);
    if (a_ptr[x] && a_dim[x] >= n)
        s = savedarray{true, a_ptr[x], a_dim[x], a_link[x]};
    else if (!s.saved)
        s = savedarray{true, nullptr, NOTHING, -1};
    // The outer storage now belongs to the saved entry: the slot forgets it.
    a_ptr[x] = nullptr;
    a_dim[x] = 0;
    a_link[x] = -1;
    return 0;
}

// Two LOCAL names for one value: \%A is \%a and macro names are alike in either case;
// associative elements differ by case.
static bool samelocal(const char *a, const char *b)
{
    if (*a == '\\')
        a++;
    if (*b == '\\')
        b++;
    if (isaa(a) || isaa(b))
        return std::strcmp(a, b) == 0;
    return qzstrcmp(a, b, -1, 0) == 0;
}

int addlocal(const char *name)
{
    if (!name || !*name || cmdlvl < 0 || cmdlvl >= CMDSTKL)
        return -1;
    const char *value = nullptr;
    const char *p = name[0] == '\\' ? name + 1 : name;
    if (p[0] == '%' && p[1] && !p[2]) {
        int x = (unsigned char)p[1];
        if (std::isdigit(x))
            value = maclvl < 0 ? g_var[x] : m_arg[maclvl][x - '0'];
        else if (std::isalpha(x))
            value = g_var[std::tolower(x)];
    } else if (p[0] == '&') {
        int c = 0, n = 0;
        int r = arraynam(name, &c, &n);
        if (r == 0 || (r == -2 && n == -17))
            return pusharray(c, r == 0 ? n : 0);
    } else {
        // A checked host could not put an "on_" macro back when the level ends.
        if (onmacblocked(name))
            return 0;
        int x = mxlook(mactab, name, nmac);
        if (x >= 0)
            value = mactab[x].value;
    }
    // Made LOCAL again at this level (a loop that runs LOCAL on every pass): the first
    // entry keeps the outer value, which a second one would lose, and the list stays
    // as long as the names are few.
    localvar **tail = &localhead[cmdlvl];
    while (*tail && !samelocal((*tail)->name, name))
        tail = &(*tail)->next;
    if (!*tail) {
        localvar *e = static_cast<localvar *>(std::calloc(1, sizeof(localvar)));
        if (!e) {
            qzxprintf("?Failure to allocate storage for local variables");
            return -9;
        }
        e->name = strdup(name);
        e->value = value && *value ? strdup(value) : nullptr;
        if (!e->name || (value && *value && !e->value)) {
            std::free(e->name);
            std::free(e->value);
            std::free(e);
            return -1;
        }
        *tail = e;
    }
    int savtra = tra_asg;
    tra_asg = 0;
    delmac(name, 1);
    tra_asg = savtra;
    return 0;
}

int dolocal()
{
    char *s = nullptr;
    int x = cmtxt("Variable name(s)", "", &s, nullptr);
    if (x < 0)
        return x;
    char *list[MAXLOCAL + 2];
    int n = xwords(s, MAXLOCAL, list, 0);
    for (int i = 1; i <= n && i < MAXLOCAL; i++) {
        if (addlocal(list[i]) < 0) {
            qzxprintf("?Failure to allocate storage for local variables");
            freelocal(cmdlvl);
            return -9;
        }
    }
    success = 1;
    return 1;
}

void freelocal(int level)
{
    if (level < 0 || level >= CMDSTKL)
        return;
    for (localvar *e = localhead[level]; e;) {
        localvar *next = e->next;
        std::free(e->name);
        std::free(e->value);
        std::free(e);
        e = next;
    }
    localhead[level] = nullptr;
}

void restorelocals(int level)
{
    if (level < 0 || level >= CMDSTKL)
        return;
    for (localvar *e = localhead[level]; e; e = e->next) {
        if (e->value)
            addmac(e->name, e->value);
        else
            delmac(e->name, 1);
    }
    freelocal(level);
    for (int x = 0; x < ASLOTS; x++) {
        savedarray &s = aa[level][x];
        if (!s.saved)
            continue;
        emptyslot(x);
        putback(x, s);
        s = savedarray{};
    }
}

void showargs(int lvl)
{
    a_link[0] = -1;
    if (lvl >= 0 && lvl < MACLEVEL) {
        a_ptr[0] = m_xarg[lvl];
        a_dim[0] = n_xarg[lvl] > 0 ? n_xarg[lvl] - 1 : 0;
    } else {
        a_ptr[0] = toparg;
        a_dim[0] = topargc > 0 ? topargc - 1 : 0;
    }
}

void keepargs(int lvl)
{
    if (lvl >= -1 && lvl < MACLEVEL)
        argsaved[lvl + 1] = savedarray{true, a_ptr[0], a_dim[0], a_link[0]};
}

void dropargs()
{
    emptyslot(0);
}

void backargs(int lvl)
{
    if (lvl < -1 || lvl >= MACLEVEL) {
        showargs(lvl);
        return;
    }
    savedarray &s = argsaved[lvl + 1];
    char **own = lvl >= 0 ? m_xarg[lvl] : toparg;
    // The level's own vector is shown afresh: its count may have changed meanwhile
    // (a loop body hands its arguments back).
    if (!s.saved || (s.ptr == own && s.link < 0))
        showargs(lvl);
    else
        putback(0, s);
    s = savedarray{};
}

int dstarray(int x)
{
    if (x < 0 || x >= ASLOTS || x == 1)
        return -1;
    emptyslot(x);
    return 0;
}
