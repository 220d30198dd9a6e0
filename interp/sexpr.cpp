// The S-expression evaluator: prefix expressions such as (+ 1 (* 2 3)) or
// (setq a (/ b 2)), evaluated recursively with exact 64-bit integers that give way to
// floating point, variables from the macro table, and macros called as functions.
#include "interp/eval.h"
#include "interp/commands.h"
#include "interp/functions.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "cmd/parser.h"
#include "core/limits.h"
#include "core/logs.h"
#include "core/strings.h"
#include "settings/set.h"
#include "sys/console.h"
#include "sys/mathlib.h"
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

int fsexpflag = 0;
int sexpdep = 0;
int sexpdmax = 0;
int sexprmax = 0;
int sexprc = 0;
int sexppv = -1;

namespace {

enum sxcode {
    SX_ADD = 1, SX_SUB = 2, SX_MUL = 3, SX_DIV = 4, SX_POW = 5, SX_SETQ = 6, SX_MOD = 7,
    SX_EVAL = 8, SX_EXP = 9, SX_EQ = 10, SX_LT = 11, SX_GT = 12, SX_LE = 13, SX_GE = 14,
    SX_MIN = 15, SX_MAX = 16, SX_SQRT = 17, SX_FLOOR = 18, SX_CEIL = 19, SX_TRUNC = 20,
    SX_ABS = 21, SX_ROUND = 22, SX_LET = 23, SX_LOG = 24, SX_LOG10 = 25, SX_FLOAT = 26,
    SX_IF = 27, SX_NOT = 28, SX_NE = 29, SX_AND = 30, SX_OR = 31, SX_SIN = 32, SX_COS = 33,
    SX_TAN = 34, SX_BAND = 35, SX_BOR = 36, SX_BXOR = 37, SX_BNOT = 38, SX_XOR = 39,
    SX_INC = 40, SX_DEC = 41, SX_QUOTE = 42, SX_STRING = 43
};

// Operand rules of an operator row.
enum {
    SXF_CMP = 0x100,    // a comparison: at least one operand, a truth value
    SXF_ONE = 0x200,    // exactly one operand
    SXF_TWO = 0x400,    // at least two operands
    SXF_SOME = 0x600,   // both bits: at least one operand
    SXF_FLT = 0x800     // the result is a floating-point value
};

// Exact names only (xlookup): an operator cannot be abbreviated.
constexpr kwentry sexpops[] = {
    {"setq", SX_SETQ, 0},          {"+", SX_ADD, 0},
    {"-", SX_SUB, 0},              {"*", SX_MUL, 0},
    {"/", SX_DIV, SXF_TWO},        {"^", SX_POW, SXF_TWO},
    {"**", SX_POW, SXF_TWO},       {"if", SX_IF, SXF_TWO},
    {"let", SX_LET, 0},            {"not", SX_NOT, SXF_ONE},
    {"!", SX_NOT, SXF_ONE},        {"mod", SX_MOD, SXF_TWO},
    {"%", SX_MOD, SXF_TWO},        {"<", SX_LT, SXF_CMP},
    {">", SX_GT, SXF_CMP},         {"<=", SX_LE, SXF_CMP},
    {"=", SX_EQ, SXF_CMP},         {"==", SX_EQ, SXF_CMP},
    {">=", SX_GE, SXF_CMP},        {"!=", SX_NE, SXF_CMP},
    {"++", SX_INC, SXF_SOME},      {"--", SX_DEC, SXF_SOME},
    {".", SX_EVAL, 0},             {"eval", SX_EVAL, 0},
    {"and", SX_AND, 0},            {"&&", SX_AND, 0},
    {"or", SX_OR, 0},              {"||", SX_OR, 0},
    {"xor", SX_XOR, SXF_TWO},      {"max", SX_MAX, SXF_SOME},
    {"min", SX_MIN, SXF_SOME},     {"quote", SX_QUOTE, SXF_ONE},
    {"string", SX_STRING, SXF_ONE}, {"abs", SX_ABS, SXF_ONE},
    {"truncate", SX_TRUNC, SXF_ONE | SXF_FLT}, {"round", SX_ROUND, SXF_ONE | SXF_FLT},
    {"ceiling", SX_CEIL, SXF_ONE | SXF_FLT},   {"floor", SX_FLOOR, SXF_ONE | SXF_FLT},
    {"float", SX_FLOAT, SXF_ONE | SXF_FLT},    {"sqrt", SX_SQRT, SXF_ONE | SXF_FLT},
    {"exp", SX_EXP, SXF_ONE | SXF_FLT},        {"sin", SX_SIN, SXF_ONE | SXF_FLT},
    {"cos", SX_COS, SXF_ONE | SXF_FLT},        {"tan", SX_TAN, SXF_ONE | SXF_FLT},
    {"log", SX_LOG, SXF_ONE | SXF_FLT},        {"log10", SX_LOG10, SXF_ONE | SXF_FLT},
    {"#", SX_BXOR, SXF_TWO},       {"&", SX_BAND, 0},
    {"|", SX_BOR, 0},              {"~", SX_BNOT, SXF_ONE},
};
constexpr int nsexpops = (int)(sizeof sexpops / sizeof sexpops[0]);
static_assert(nsexpops == 50);

constexpr kwentry sexpconsts[] = {{"nil", 0, 0}, {"pi", 1, 0}, {"t", 2, 0}};
constexpr const char *sexpconstval[] = {"", "3.1415926535897932384626433832795", "1"};
constexpr int nsexpconsts = 3;

// Characters that make up a word besides letters and digits (and bytes above 127);
// blanks, commas, doublequotes and control characters separate words.
constexpr char sexpincl[] = "\\%[]&$+-/=*^_@!{}<>|.#~'`:;?";

bool wordch(unsigned char c)
{
    return c >= 128 || std::isalnum(c) || (c && std::strchr(sexpincl, c));
}

// Prints an error message (each begins with "?") and counts the error.
[[gnu::format(printf, 1, 2)]] bool fail(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::vector<char> msg(n > 0 ? (size_t)n + 1 : 1, '\0');
    if (n > 0)
        std::vsnprintf(msg.data(), msg.size(), fmt, ap2);
    va_end(ap2);
    qzxprintf("%s", msg.data());
    sexprc++;
    return false;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (unsigned char)s.front() <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && (unsigned char)s.back() <= ' ')
        s.remove_suffix(1);
    return s;
}

// 1 when s opens with "(" whose matching ")" is its last character.
bool onegroup(std::string_view s)
{
    if (s.size() < 2 || s.front() != '(' || s.back() != ')')
        return false;
    int depth = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            i++;
        } else if (s[i] == '(') {
            depth++;
        } else if (s[i] == ')' && --depth == 0) {
            return i == s.size() - 1;
        }
    }
    return false;
}

// Cuts one level of an expression into its words: runs of word characters, and
// parenthesized groups kept whole with their parentheses, either of them perhaps
// after an apostrophe. A backslash keeps the next character from separating or
// grouping. Returns the count, -1 for unbalanced parentheses, -2 past max words.
int cut(std::string_view t, std::vector<std::string_view> &w, int max)
{
    w.clear();
    size_t i = 0, n = t.size();
    while (i < n) {
        unsigned char c = (unsigned char)t[i];
        if (c == ')')
            return -1;
        if (c != '(' && c != '\\' && !wordch(c)) {
            i++;
            continue;
        }
        size_t start = i;
        if (c == '\'')
            i++;
        if (i < n && t[i] == '(') {
            int depth = 0;
            for (; i < n; i++) {
                if (t[i] == '\\' && i + 1 < n)
                    i++;
                else if (t[i] == '(')
                    depth++;
                else if (t[i] == ')' && --depth == 0)
                    break;
            }
            if (i >= n)
                return -1;
            i++;
        } else {
            while (i < n) {
                if (t[i] == '\\' && i + 1 < n)
                    i += 2;
                else if (wordch((unsigned char)t[i]))
                    i++;
                else
                    break;
            }
        }
        if ((int)w.size() >= max)
            return -2;
        w.push_back(t.substr(start, i - start));
    }
    return (int)w.size();
}

// A hash of a text eight bytes at a step, for the memos below (a miss costs only time).
uint64_t texthash(std::string_view t)
{
    constexpr uint64_t mul = 0x9e3779b97f4a7c15ull;
    uint64_t h = t.size() * mul;
    size_t i = 0, n = t.size();
    for (; i + 8 <= n; i += 8) {
        uint64_t x;
        std::memcpy(&x, t.data() + i, 8);
        h = (h ^ x) * mul;
        h ^= h >> 29;
    }
    if (i < n) {
        uint64_t x = 0;
        std::memcpy(&x, t.data() + i, n - i);
        h = (h ^ x) * mul;
    }
    h ^= h >> 32;
    return h;
}

// mxlook, remembered: a name's row is taken again only while the table, as it now
// stands, has that name there and not in the row before (mxlook gives the first row
// of a name), so a table changed since never gives a stale row.
int lookmac(const char *name)
{
    struct seen {
        char name[24] = "";
        int row = -1;
    };
    static seen memo[64];
    size_t len = std::strlen(name);
    if (!len || len >= sizeof memo[0].name)
        return mxlook(mactab, name, nmac);
    seen &m = memo[texthash(std::string_view(name, len)) % 64];
    int r = m.row;
    if (r >= 0 && r < nmac && !std::memcmp(m.name, name, len + 1) &&
        !qzstrcmp(mactab[r].name, name, -1, 0) && (r == 0 || qzstrcmp(mactab[r - 1].name, name, -1, 0)))
        return r;
    r = mxlook(mactab, name, nmac);
    if (r >= 0) {
        std::memcpy(m.name, name, len + 1);
        m.row = r;
    }
    return r;
}

// What evaluate works on: the text without its outer blanks (whole), and that without
// one pair of parentheses around all of it and the blanks inside them (t).
void peel(std::string_view text, std::string_view &whole, std::string_view &t)
{
    whole = t = trim(text);
    if (onegroup(t))
        t = trim(t.substr(1, t.size() - 2));
}

// cut, remembered: an expression evaluated again (a loop body's) is cut once while its
// text stays the same. With unwrap the text is first peeled as evaluate does (*whole
// and *t given back); a t too short to be cut is not cut. The words are kept as
// offsets into the text.
int cutonce(std::string_view text, bool unwrap, std::string_view *whole, std::string_view *t,
            std::vector<std::string_view> &w, int max)
{
    struct cutmemo {
        std::string text;
        int max = -1;
        bool unwrap = false;
        int n = 0;
        std::pair<uint32_t, uint32_t> whole, t;
        std::vector<std::pair<uint32_t, uint32_t>> words;
    };
    static cutmemo memo[64];
    std::string_view a = text, b = text;
    auto fresh = [&] {
        if (unwrap)
            peel(text, a, b);
        if (whole)
            *whole = a;
        if (t)
            *t = b;
        if (unwrap && b.size() < 3) {
            w.clear();
            return 0;
        }
        return cut(b, w, max);
    };
    if (text.size() > 512)
        return fresh();
    cutmemo &m = memo[(texthash(text) + unwrap) % 64];
    auto at = [&](const std::pair<uint32_t, uint32_t> &o) { return text.substr(o.first, o.second); };
    if (m.max == max && m.unwrap == unwrap && m.text == text) {
        w.clear();
        for (const auto &o : m.words)
            w.push_back(at(o));
        if (whole)
            *whole = at(m.whole);
        if (t)
            *t = at(m.t);
        return m.n;
    }
    int n = fresh();
    auto off = [&](std::string_view x) {
        return std::pair<uint32_t, uint32_t>((uint32_t)(x.data() - text.data()), (uint32_t)x.size());
    };
    try {
        m.max = -1;
        m.text.assign(text);
        m.words.clear();
        for (std::string_view x : w)
            m.words.push_back(off(x));
        m.whole = off(a);
        m.t = off(b);
        m.n = n;
        m.unwrap = unwrap;
        m.max = max;
    } catch (const std::bad_alloc &) {
        m.max = -1;
    }
    return n;
}

bool hasdigit(const char *s)
{
    for (; *s; s++)
        if (std::isdigit((unsigned char)*s))
            return true;
    return false;
}

// A number read both ways: frac when it must be taken as floating point (a decimal
// fraction, or too large for 64 bits).
struct num {
    int64_t i = 0;
    double d = 0.0;
    bool frac = false;
};

constexpr double TWO63 = 9223372036854775808.0;

bool isnum(const char *s, num *v = nullptr)
{
    int r = isfloat(s, 0);
    if (!r || !hasdigit(s))
        return false;
    if (v) {
        v->d = floatval;
        v->i = qzatofs(s);
        v->frac = r == 2 || std::fabs(floatval) >= TWO63;
    }
    return true;
}

// isnum on a copy of the word, ended as isfloat wants it; out of line, so that the
// test below stays small.
[[gnu::noinline]] bool isnumtext(std::string_view s, num *v)
{
    std::string t(s);
    return isnum(t.c_str(), v);
}

// The same test on a word. A whole number of up to 15 digits, perhaps signed (the
// usual operand and variable value), is read here at once, with floatval set as
// isfloat sets it; a word that cannot open a number is refused at its first
// character; anything else goes the general way.
bool isnum(std::string_view s, num *v = nullptr)
{
    size_t n = s.size(), k = n && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (n > k && n - k <= 15) {
        int64_t w = 0;
        size_t j = k;
        for (; j < n && s[j] >= '0' && s[j] <= '9'; j++)
            w = w * 10 + (s[j] - '0');
        if (j == n) {
            bool neg = s[0] == '-';
            double d = neg ? -(double)w : (double)w;
            floatval = d;
            if (v) {
                v->i = neg ? -w : w;
                v->d = d;
                v->frac = false;
            }
            return true;
        }
    }
    // isfloat takes blanks only before a sign; a printable ASCII character is no blank
    // in any locale.
    unsigned char c = n > k ? (unsigned char)s[k] : 0;
    if (c != '.' && !(c >= '0' && c <= '9') && (k || (c > ' ' && c < 127) || !std::isspace(c)))
        return false;
    return isnumtext(s, v);
}

bool isnum(const std::string &s, num *v = nullptr) { return isnum(std::string_view(s), v); }

// 'x gives x, '(x) gives x too.
std::string unquote(std::string_view s)
{
    if (!s.empty() && s.front() == '\'')
        s.remove_prefix(1);
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')')
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// The row of a keyword table (one of the constant ones above) that a word names
// exactly, or -1. The tables never change, so each word's row is remembered.
int exactrow(const kwentry *table, int n, std::string_view w)
{
    char buf[16];
    if (w.empty() || w.size() >= sizeof buf)
        return -1;
    struct seen {
        const kwentry *table = nullptr;
        int n = 0;
        int row = -1;
        char word[16] = "";
    };
    // Two places a word may be remembered in, so that two words seldom keep
    // pushing each other out.
    static seen memo[256];
    unsigned h = kwhash(table, w.data(), w.size());
    seen *at[2] = {&memo[h % 256], &memo[(h >> 16) % 256]};
    for (seen *e : at)
        if (e->table == table && e->n == n && !std::strncmp(e->word, w.data(), w.size()) &&
            !e->word[w.size()])
            return e->row;
    seen &m = at[0]->table && !at[1]->table ? *at[1] : *at[0];
    std::memcpy(buf, w.data(), w.size());
    buf[w.size()] = '\0';
    int idx = -1;
    int row = xlookup(table, buf, n, &idx) < 0 ? -1 : idx;
    m.table = table;
    m.n = n;
    m.row = row;
    std::memcpy(m.word, w.data(), w.size());
    m.word[w.size()] = '\0';
    return row;
}

// For each first character (case folded) the lengths, as bits, of a table's words:
// a word that matches no row's is no name of the table, and is not looked up.
using firsts = std::array<uint16_t, 256>;

unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 'a' - 'A') : c; }

firsts lengths(const kwentry *table, int n)
{
    firsts f{};
    for (int k = 0; k < n; k++) {
        size_t len = table[k].kwd ? std::strlen(table[k].kwd) : 0;
        if (len && len < 16)
            f[fold((unsigned char)table[k].kwd[0])] |= (uint16_t)(1u << len);
    }
    return f;
}

bool mayname(const firsts &f, std::string_view w)
{
    return !w.empty() && w.size() < 16 && (f[fold((unsigned char)w[0])] >> w.size() & 1);
}

// The operator code of a word (its flags in *flags), or 0.
int opcode(std::string_view w, int *flags)
{
    *flags = 0;
    if (w.size() == 1) {
        switch (w[0]) {
        case '+': return SX_ADD;
        case '-': return SX_SUB;
        case '*': return SX_MUL;
        case '/': *flags = SXF_TWO; return SX_DIV;
        default: break;
        }
    } else if (w == "setq") {
        return SX_SETQ;
    }
    static const firsts names = lengths(sexpops, nsexpops);
    int k = mayname(names, w) ? exactrow(sexpops, nsexpops, w) : -1;
    if (k < 0)
        return 0;
    *flags = sexpops[k].flgs;
    return sexpops[k].kwval;
}

int constant(std::string_view w)
{
    static const firsts names = lengths(sexpconsts, nsexpconsts);
    int k = mayname(names, w) ? exactrow(sexpconsts, nsexpconsts, w) : -1;
    return k < 0 ? -1 : sexpconsts[k].kwval;
}

// Where the stack stood when the outermost evaluation began, and how far below it
// the evaluation may go.
const char *stackbase = nullptr;

long stackroom()
{
    static long room = [] {
        struct rlimit rl;
        if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY)
            return QZ_SEXPSTACK;
        long half = (long)(rl.rlim_cur / 2);
        return half < QZ_SEXPSTACK ? half : QZ_SEXPSTACK;
    }();
    return room;
}

// Past the depth limit, or so deep that the stack would not hold another level.
bool toodeep()
{
    if (sexpdep > sexpmaxdep)
        return true;
    const char *here = static_cast<const char *>(__builtin_frame_address(0));
    return stackbase && stackbase - here > stackroom();
}

// The evaluation depth, lowered again however a level is left (an interrupt in a
// macro run as a function unwinds through here).
struct level {
    level() { sexpdep++; }
    ~level() { sexpdep--; }
    level(const level &) = delete;
    level &operator=(const level &) = delete;
};

bool eval(std::string_view text, std::string &out);
bool single(std::string_view w, std::string &out);

// The value of an operand: a quoted one's text, a number itself, anything else
// evaluated; with again, a quoted value (from quote or string) gives its text.
bool operand(std::string_view w, std::string &out, bool again, bool *quoted = nullptr)
{
    if (quoted)
        *quoted = false;
    if (!w.empty() && w.front() == '\'') {
        if (quoted)
            *quoted = true;
        out = unquote(w);
        return true;
    }
    if (isnum(w)) {
        out.assign(w);
        return true;
    }
    std::string v;
    if (!eval(w, v))
        return false;
    // Only a quoted value is taken once more: a variable's text or a macro's value
    // evaluated again would run what it names.
    out = again && !v.empty() && v.front() == '\'' ? unquote(v) : std::move(v);
    return true;
}

const char *addmacerror(int r)
{
    switch (r) {
    case -3: return "Array not declared";
    case -2: return "Subscript out of range";
    case -4: return "Out of memory";
    default: return "Error creating variable";
    }
}

// A whole number's text, as qzfstoa writes it, straight into out.
void wholeout(int64_t i, std::string &out)
{
    if (i == std::numeric_limits<int64_t>::min()) {
        out = qzfstoa(i);
        return;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out.assign(buf, (size_t)(r.ptr - buf));
}

int64_t toint(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= TWO63)
        return std::numeric_limits<int64_t>::max();
    if (d < -TWO63)
        return std::numeric_limits<int64_t>::min();
    return (int64_t)d;
}

// The text of a numeric result: decimal while the expression stayed whole (or
// truncation is on), else formatted floating point. False for a value no number can
// show (an overflow to infinity, a result that is not a number).
bool result(bool fl, int64_t i, double d, std::string_view whole, std::string &out)
{
    if (fl && !sexptrunc) {
        if (!std::isfinite(d))
            return fail("?Argument out of range - \"%s\"\n", std::string(whole).c_str());
        out = fpformat(d, 0, 0);
        return true;
    }
    if (fl)
        i = toint(d);
    wholeout(i, out);
    return true;
}

// A whole number from a floating-point value, as the text is cut at its point.
bool wholetext(double v, std::string_view whole, std::string &out)
{
    if (!std::isfinite(v))
        return fail("?Argument out of range - \"%s\"\n", std::string(whole).c_str());
    std::string s = fpformat(v, 0, 0);
    size_t dot = s.find('.');
    if (dot != std::string::npos)
        s.resize(dot);
    if (s.empty() || s == "-" || s == "-0")
        s = "0";
    out = std::move(s);
    return true;
}

// Runs macro mx as a function with the operands as its arguments; its return value
// is the value.
bool call(const std::string &name, const std::string_view *ops, int n, std::string &out)
{
    std::string args;
    for (int k = 0; k < n; k++) {
        bool quoted = false;
        std::string v;
        if (!operand(ops[k], v, false, &quoted))
            return false;
        if (k > 0)
            args += ' ';
        bool brace = quoted || v.empty() || v.find(' ') != std::string::npos;
        if (brace)
            args += '{';
        args += v;
        if (brace)
            args += '}';
        if ((int)args.size() > CMDBL)
            return fail("?Memory re-allocation failure - \"%s...\"\n", name.c_str());
    }
    // Evaluating the arguments may have changed the macro table.
    int mx = lookmac(name.c_str());
    if (mx < 0)
        return fail("?Macro disappeared! - \"%s\"\n", name.c_str());
    int mlevel = maclvl, clevel = cmdlvl, rlevel = maclvl + 1;
    std::vector<char> a(args.begin(), args.end());
    a.push_back('\0');
    if (dodo(mx, a.data(), cmdstk[cmdlvl].ccflgs) < 1) {
        sexprc++;   // dodo said why
        return false;
    }
    // From \fsexpression the command being parsed must survive the macro's commands.
    struct saved {
        bool on = false;
        ~saved()
        {
            if (on)
                cmpop();
        }
    } keep;
    if (fsexpflag) {
        if (cmpush() < 0) {
            while (cmdlvl > clevel)
                popclvl();
            return fail("?Resources exhausted - \"%s\"\n", name.c_str());
        }
        keep.on = true;
    }
    int rc = sexprc;
    runmacro(mlevel);
    // The macro's own S-expressions are its business; what counts here is its value.
    sexprc = rc;
    sexppv = -1;
    if (cmdlvl < clevel) {   // the macro stopped every level, this one too
        sexprc++;
        return false;
    }
    out = rlevel <= MACLEVEL && mrval[rlevel] ? mrval[rlevel] : "";
    return true;
}

bool variable(const std::string &name, std::string &out)
{
    int x = lookmac(name.c_str());
    if (x < 0)
        return fail("?Not defined - \"%s\"\n", name.c_str());
    std::string v = mactab[x].value ? mactab[x].value : "";
    if (v.empty() || isnum(v)) {
        out = std::move(v);
        return true;
    }
    if (v.front() == '(')
        return eval(v, out);
    if (v.front() == '\'') {
        out = unquote(v);
        return true;
    }
    return call(name, nullptr, 0, out);
}

// A word alone: a number, a quoted text, a constant, an operator without operands,
// a nested expression or a variable.
bool single(std::string_view w, std::string &out)
{
    std::string s(w);
    if (isnum(s)) {
        size_t k = s.find_first_not_of('+');
        out = s.substr(k == std::string::npos ? 0 : k);
        return true;
    }
    if (s.front() == '\'') {
        out = unquote(s);
        return true;
    }
    int c = constant(s);
    if (c >= 0) {
        out = sexpconstval[c];
        return true;
    }
    int flags = 0;
    switch (opcode(s, &flags)) {
    case 0:
        break;
    case SX_ADD: case SX_SUB: case SX_OR: case SX_BOR:
        out = "0";
        return true;
    case SX_AND: case SX_BAND:
        out = "1";
        return true;
    case SX_MUL:
        out = sexpval && *sexpval ? sexpval : "1";
        return true;
    case SX_EVAL: case SX_SETQ: case SX_LET:
        out.clear();
        return true;
    default:
        return fail("?Too few operands - \"%s\"\n", s.c_str());
    }
    if (s.front() == '(')
        return eval(s, out);
    return variable(s, out);
}

bool assign(int op, const std::string_view *ops, int n, std::string &out)
{
    std::string value;
    for (int k = 0; k < n; k += 2) {
        std::string target(ops[k]);
        auto spaced = [](const std::string &t) {
            for (unsigned char ch : t)
                if (ch <= ' ' || ch == 127)
                    return true;
            return false;
        };
        if (spaced(target)) {
            std::string t;
            if (!eval(target, t))
                return false;
            if (t.empty() || spaced(t))
                return fail("?Invalid assignment - \"%s\"\n", target.c_str());
            target = t;
        }
        if (std::isdigit((unsigned char)target[0]) || target[0] == '(')
            return fail("?Invalid assignment - \"%s\"\n", target.c_str());
        if (constant(target) >= 0)
            return fail("?Assignment to constant - \"%s\"\n", target.c_str());
        if (k + 1 >= n) {   // a name without a value: the variable goes
            delmac(target.c_str(), 1);
            value.clear();
            break;
        }
        // A parenthesized value is no number: it is evaluated without being copied.
        std::string v;
        if (ops[k + 1].front() == '(') {
            if (!eval(ops[k + 1], v))
                return false;
        } else {
            v.assign(ops[k + 1]);
            if (!isnum(v) && !eval(ops[k + 1], v))
                return false;
        }
        if (op == SX_LET && cmdlvl > 0)
            addlocal(target.c_str());
        int r = addmac(target.c_str(), v.c_str());
        if (r < 0)
            return fail("?%s - \"%s\"\n", addmacerror(r), target.c_str());
        value = std::move(v);
    }
    out = std::move(value);
    return true;
}

bool increment(int op, const std::string_view *ops, int n, std::string_view whole,
               std::string &out)
{
    std::string name(ops[0]);
    std::string cur;
    if (name[0] == '\\') {
        std::vector<char> buf(CMDBUFSIZ, '\0');
        char *p = buf.data();
        int room = CMDBL;
        if (zzstring(name.c_str(), &p, &room) < 0)
            buf[0] = '\0';
        cur = buf.data();
        if (cur.empty())
            return fail("?Not defined - \"%s\"\n", name.c_str());
    } else {
        int x = lookmac(name.c_str());
        if (x < 0)
            return fail("?Not defined - \"%s\"\n", name.c_str());
        cur = mactab[x].value ? mactab[x].value : "";
    }
    num a, d;
    if (!isnum(cur, &a))
        return fail("?Not numeric - \"%s\"\n", name.c_str());
    d.i = 1;
    d.d = 1.0;
    if (n > 2)
        return fail("?Too many operands - \"%s\"\n", std::string(whole).c_str());
    if (n > 1) {
        std::string v;
        if (!operand(ops[1], v, true))
            return false;
        if (!isnum(v, &d))
            return fail("?Not numeric - \"%s\"\n", std::string(ops[1]).c_str());
    }
    bool fl = a.frac || d.frac;
    int64_t r = 0;
    if (op == SX_INC)
        fl = __builtin_add_overflow(a.i, d.i, &r) || fl;
    else
        fl = __builtin_sub_overflow(a.i, d.i, &r) || fl;
    std::string nv;
    if (!result(fl, r, op == SX_INC ? a.d + d.d : a.d - d.d, whole, nv))
        return false;
    int rc = addmac(name.c_str(), nv.c_str());
    if (rc < 0)
        return fail("?%s - \"%s\"\n", addmacerror(rc), name.c_str());
    out = std::move(nv);
    sexppv = -1;
    return true;
}

bool truth(const num &x) { return x.d != 0.0 || x.i != 0; }

// The operators that evaluate every operand (or as many as decide) to a number.
bool arith(int op, int flags, const std::string_view *ops, int n, std::string_view whole,
           std::string &out)
{
    if ((op == SX_XOR || op == SX_BXOR) && n > 2)
        return fail("?Too many operands - \"%s\"\n", std::string(whole).c_str());
    bool fl = false;    // the expression has gone over to floating point
    int64_t ai = 0;     // the accumulator, both ways
    double ad = 0.0;
    int t = 1;          // truth of a comparison, and, or
    num first, prev;
    std::string last;
    for (int k = 0; k < n; k++) {
        if (op == SX_EVAL)
            sexppv = -1;   // the truth of the last operand is the truth of the whole
        std::string v;
        if (!operand(ops[k], v, true))
            return false;
        num x;
        if (v.empty()) {
            if (op != SX_AND && op != SX_OR && op != SX_NOT)
                return fail("?Not Numeric - \"%s\"\n", std::string(ops[k]).c_str());
        } else if (!isnum(v, &x)) {
            if (op != SX_EVAL)
                return fail("?Not Numeric - \"%s\"\n", std::string(ops[k]).c_str());
        }
        if (op == SX_EVAL) {
            last = std::move(v);
            continue;
        }
        if (x.frac)
            fl = true;
        if (k == 0) {
            first = prev = x;
            ai = x.i;
            ad = x.d;
            switch (op) {
            case SX_SUB:
                if (n == 1) {
                    if (__builtin_sub_overflow((int64_t)0, x.i, &ai))
                        fl = true;
                    ad = -x.d;
                }
                break;
            case SX_AND: case SX_OR:
                t = truth(x);
                break;
            case SX_NOT:
                t = !truth(x);
                break;
            case SX_ABS:
                if (x.i < 0 && __builtin_sub_overflow((int64_t)0, x.i, &ai))
                    fl = true;
                ad = std::fabs(x.d);
                break;
            case SX_BNOT:
                ai = ~x.i;
                break;
            case SX_SQRT: case SX_LOG: case SX_LOG10:
                if (x.d < 0.0 || (op != SX_SQRT && x.d == 0.0))
                    return fail("?Argument out of range - \"%s\"\n", std::string(whole).c_str());
                ad = op == SX_SQRT ? qzmath::sqrt(x.d) : op == SX_LOG ? qzmath::log(x.d) : qzmath::log10(x.d);
                break;
            case SX_EXP: ad = qzmath::exp(x.d); break;
            case SX_SIN: ad = qzmath::sin(x.d); break;
            case SX_COS: ad = qzmath::cos(x.d); break;
            case SX_TAN: ad = qzmath::tan(x.d); break;
            case SX_FLOAT: ad = qzmath::trunc(x.d); break;
            case SX_TRUNC: ad = x.d; break;
            case SX_FLOOR:
                ad = x.d < 0.0 && x.d != qzmath::trunc(x.d) ? x.d - 1.0 : x.d;
                break;
            case SX_CEIL:
                ad = x.d > 0.0 && x.d != qzmath::trunc(x.d) ? x.d + 1.0 : x.d;
                break;
            case SX_ROUND:
                ad = x.d > 0.0 ? x.d + 0.5 : x.d < 0.0 ? x.d - 0.5 : 0.0;
                break;
            default: break;
            }
        } else {
            switch (op) {
            case SX_ADD:
                fl = __builtin_add_overflow(ai, x.i, &ai) || fl;
                ad += x.d;
                break;
            case SX_SUB:
                fl = __builtin_sub_overflow(ai, x.i, &ai) || fl;
                ad -= x.d;
                break;
            case SX_MUL:
                fl = __builtin_mul_overflow(ai, x.i, &ai) || fl;
                ad *= x.d;
                break;
            case SX_DIV:
                if (x.d == 0.0)
                    return fail("?Divide by zero - \"%s\"\n", std::string(whole).c_str());
                // Whole only while the quotient is exact.
                if (!fl && x.i != 0 && !(x.i == -1 && ai == std::numeric_limits<int64_t>::min()) &&
                    ai % x.i == 0)
                    ai /= x.i;
                else
                    fl = true;
                ad /= x.d;
                break;
            case SX_MOD:
                if (x.d == 0.0)
                    return fail("?Divide by zero - \"%s\"\n", std::string(whole).c_str());
                if (!fl && x.i != 0)
                    ai = x.i == -1 ? 0 : ai % x.i;
                ad = qzmath::fmod(ad, x.d);
                break;
            case SX_POW: {
                if (ad == 0.0 && x.d <= 0.0)
                    return fail("?Divide by zero - \"%s\"\n", std::string(whole).c_str());
                if (x.d == 0.0) {
                    ai = 1;
                    ad = 1.0;
                    break;
                }
                if (ad < 0.0 && x.d != qzmath::trunc(x.d))
                    return fail("?Domain error - \"%s\"\n", std::string(whole).c_str());
                if (!fl) {
                    // Repeated squaring; a negative exponent is 1 divided by the
                    // power, whole only for a base of 1 or -1.
                    if (x.i < 0 && ai != 1 && ai != -1) {
                        fl = true;
                    } else {
                        int64_t b = ai, r = 1;
                        uint64_t e = x.i < 0 ? (uint64_t)0 - (uint64_t)x.i : (uint64_t)x.i;
                        while (e && !fl) {
                            if (e & 1)
                                fl = __builtin_mul_overflow(r, b, &r);
                            e >>= 1;
                            if (e && !fl)
                                fl = __builtin_mul_overflow(b, b, &b);
                        }
                        ai = r;
                    }
                }
                ad = qzmath::pow(ad, x.d);
                break;
            }
            case SX_MAX: case SX_MIN: {
                bool bigger = fl ? x.d > ad : x.i > ai;
                bool smaller = fl ? x.d < ad : x.i < ai;
                if (op == SX_MAX ? bigger : smaller) {
                    ai = x.i;
                    ad = x.d;
                }
                break;
            }
            case SX_LT: case SX_GT: case SX_LE: case SX_GE: case SX_EQ: case SX_NE: {
                const num &a = (op == SX_EQ || op == SX_NE) ? first : prev;
                bool r;
                switch (op) {
                case SX_LT: r = fl ? a.d < x.d : a.i < x.i; break;
                case SX_GT: r = fl ? a.d > x.d : a.i > x.i; break;
                case SX_LE: r = fl ? a.d <= x.d : a.i <= x.i; break;
                case SX_GE: r = fl ? a.d >= x.d : a.i >= x.i; break;
                case SX_EQ: r = fl ? a.d == x.d : a.i == x.i; break;
                default: r = fl ? a.d != x.d : a.i != x.i; break;
                }
                if (!r)
                    t = 0;
                break;
            }
            case SX_AND: t = t && truth(x); break;
            case SX_OR: t = t || truth(x); break;
            case SX_XOR: t = truth(first) != truth(x); break;
            case SX_BXOR: ai ^= x.i; break;
            case SX_BAND: ai &= x.i; break;
            case SX_BOR: ai |= x.i; break;
            default: break;
            }
        }
        prev = x;
        if ((op == SX_AND && !t) || (op == SX_OR && t))
            break;
    }

    switch (op) {
    case SX_EVAL:
        out = std::move(last);
        return true;
    case SX_LT: case SX_GT: case SX_LE: case SX_GE: case SX_EQ: case SX_NE:
        out = t ? "1" : "0";
        sexppv = t;
        return true;
    case SX_AND: case SX_OR: case SX_XOR: case SX_NOT:
        out = t ? "1" : "0";
        break;
    case SX_BAND: case SX_BOR: case SX_BXOR: case SX_BNOT:
        wholeout(ai, out);
        break;
    case SX_FLOOR: case SX_CEIL: case SX_TRUNC: case SX_ROUND:
        if (!wholetext(ad, whole, out))
            return false;
        break;
    default:
        if (!result(fl || (flags & SXF_FLT), ai, ad, whole, out))
            return false;
        break;
    }
    sexppv = -1;
    return true;
}

// An expression of a head and its operands.
bool apply(std::string_view whole, const std::vector<std::string_view> &w, std::string &out)
{
    std::string head(w[0]);
    if (head[0] == '(') {
        std::string h;
        if (!eval(head, h))
            return false;
        head = std::move(h);
    }
    const std::string_view *ops = w.data() + 1;
    int n = (int)w.size() - 1;
    int flags = 0;
    int op = opcode(head, &flags);
    if (op == 0) {
        if (lookmac(head.c_str()) < 0)
            return fail("?Invalid operand - \"%s\"\n", head.c_str());
        return call(head, ops, n, out);
    }
    if ((flags & SXF_SOME) == SXF_SOME || (flags & SXF_CMP)) {
        if (n < 1)
            return fail("?Too few operands - \"%s\"\n", std::string(whole).c_str());
    } else if (flags & SXF_ONE) {
        if (n != 1)
            return fail("?Too %s operands - \"%s\"\n", n < 1 ? "few" : "many", std::string(whole).c_str());
    } else if ((flags & SXF_TWO) && n < 2) {
        return fail("?Too few operands - \"%s\"\n", std::string(whole).c_str());
    }
    // Only a comparison (perhaps as the branch an IF took) gives a truth value.
    switch (op) {
    case SX_SETQ: case SX_LET:
        if (!assign(op, ops, n, out))
            return false;
        sexppv = -1;
        return true;
    case SX_INC: case SX_DEC:
        return increment(op, ops, n, whole, out);
    case SX_QUOTE:
        out = "'(" + std::string(ops[0]) + ")";
        return true;
    case SX_STRING: {
        std::string v;
        if (!operand(ops[0], v, false))
            return false;
        out = "'(" + v + ")";
        sexppv = -1;
        return true;
    }
    case SX_IF: {
        if (n > 3)
            return fail("?Too many operands: IF - \"%s\"\n", std::string(whole).c_str());
        std::string c;
        if (!operand(ops[0], c, true))
            return false;
        num x;
        if (!c.empty() && !isnum(c, &x))
            return fail("?Not Numeric - \"%s\"\n", std::string(ops[0]).c_str());
        sexppv = -1;
        if (!c.empty() && truth(x))
            return operand(ops[1], out, true);
        if (n == 3)
            return operand(ops[2], out, true);
        out.clear();
        return true;
    }
    default:
        return arith(op, flags, ops, n, whole, out);
    }
}

// One level: the text with or without its parentheses.
bool evaluate(std::string_view text, std::string &out)
{
    static slotpool<std::vector<std::string_view>> lists;
    slotuse<std::vector<std::string_view>> slot(lists);
    std::vector<std::string_view> &w = slot.v;
    std::string_view whole, t;
    // A word too short to be cut (a variable's name) is not looked for in the memo.
    int n = 0;
    if (text.size() < 3)
        peel(text, whole, t);
    else
        n = cutonce(text, true, &whole, &t, w, QZ_SEXPOPS);
    if (t.empty())
        return true;
    if (t.front() == '(' && t.size() < 3)
        return fail("?Unbalanced S-Expression: \"%s\"\n", std::string(whole).c_str());
    if (t.size() < 3)
        return single(t, out);
    if (n == -1)
        return fail("?Unbalanced S-Expression: \"%s\"\n", std::string(whole).c_str());
    if (n == -2)
        return fail("?Too many operands: max = %d\n", QZ_SEXPOPS);
    if (n == 0)
        return true;
    if (n == 1)
        return w[0].front() == '(' ? eval(w[0], out) : single(w[0], out);
    return apply(whole, w, out);
}

bool eval(std::string_view text, std::string &out)
{
    out.clear();
    sexppv = -1;
    level here;
    if (toodeep()) {
        if (!sexprc)
            qzxprintf("?S-Expression depth limit exceeded: %d\n",
                      sexpdep > sexpmaxdep ? sexpmaxdep : sexpdep - 1);
        sexprc++;
        return false;
    }
    if (sexpdep > sexpdmax)
        sexpdmax = sexpdep;
    if (sexprc)
        return false;
    debug(F110, sexpdebug("entry"), std::string(text).c_str(), 0);
    bool ok = evaluate(text, out);
    if (!ok)
        out.clear();
    else if ((int)out.size() > sexprmax)
        sexprmax = (int)out.size();
    debug(F111, sexpdebug("result"), out.c_str(), sexprc);
    return ok;
}

// The result of each depth's call, there until the next call at that depth. A deque
// keeps the slots in place as deeper ones are added.
std::deque<std::string> slots;

}  // namespace

char *sexpdebug(const char *label)
{
    static char buf[64];
    std::snprintf(buf, sizeof buf, "dosexp[%d] %s", sexpdep, label ? label : "");
    return buf;
}

char *dosexp(char *s)
{
    static char none[1];
    none[0] = '\0';
    // A top-level evaluation starts with no errors, whoever called it.
    bool top = sexpdep == 0;
    if (top) {
        sexprc = 0;
        stackbase = static_cast<const char *>(__builtin_frame_address(0));
    }
    size_t d = (size_t)sexpdep + 1;
    std::string out;
    bool ok = eval(s ? s : "", out);
    if (top)
        stackbase = nullptr;
    try {
        while (slots.size() < d)
            slots.emplace_back();
        std::string &slot = slots[d - 1];
        if (slot.capacity() < out.size())
            slot.reserve(out.size() < 32 ? 32 : out.size() + out.size() / 4);
        slot = ok ? out : std::string();
        return slot.data();
    } catch (const std::bad_alloc &) {
        qzxprintf("?Memory allocation failure - \"%s\"\n", s ? s : "");
        sexprc++;
        return none;
    }
}

int sexpelements(const char *s)
{
    static std::vector<std::string_view> w;   // cut calls nothing that comes back here
    return cutonce(trim(s ? s : ""), false, nullptr, nullptr, w, QZ_SEXPOPS + 1);
}

int shosexp()
{
    static const char *const echo[] = {"off", "on", "automatic"};
    qzxprintf("\n");
    qzxprintf(" sexpression echo-result: %s\n", sexpecho >= 0 && sexpecho <= 2 ? echo[sexpecho] : "automatic");
    qzxprintf(" sexpression depth-limit: %d\n", sexpmaxdep);
    qzxprintf("\n");
    qzxprintf(" maximum depth reached:   %d\n", sexpdmax);
    qzxprintf(" longest result returned: %d\n", sexprmax);
    qzxprintf("\n");
    qzxprintf(" truncate all results:    %s\n", sexptrunc ? "on" : "off");
    qzxprintf("\n");
    qzxprintf(" last sexpression:        %s\n", lastsexp && *lastsexp ? lastsexp : "(none)");
    qzxprintf(" last value:              %s\n", sexpval && *sexpval ? sexpval : "(none)");
    qzxprintf("\n");
    return 0;
}
