// The arithmetic evaluator of the command language (64-bit integers that wrap), the
// numeric value of a variable, and the check of a variable name before assignment.
#include "interp/vars.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "core/strings.h"
#include "core/startup.h"
#include "sys/console.h"
#include <cctype>
#include <cstdint>
#include <cstring>

// Evaluates integer expressions by recursive descent: evala starts a parse, gettok keeps one token
// of lookahead, and expr, term, factor and primary each handle a tighter level of operators, with
// parentheses leading back to expr. Errors do not unwind: they set xerror, parsing runs on, and
// evala gives back an empty string at the end. evalx does the same with x_ifnum raised, which
// silences most messages. varval expands a variable and passes text that is not numeric to evalx,
// while cmdvarname and parsevar check a name before it is assigned to. xerror and divbyzero are
// globals that describe the latest evaluation.
int x_ifnum = 0;
int xerror = 0;
int divbyzero = 0;

constexpr int MAXWORD = 79;   // longest name or number in an expression

namespace {

using u64 = uint64_t;

// One evaluation: the read position, the current token and the running state.
struct parse {
    const char *cp;
    // 'E' at the end of the expression, 'N' for an operand whose value is in tokval, otherwise the
    // operator character itself.
    int curtok = 'E';
    int64_t tokval = 0;
};

// Messages of a malformed expression: only at the keyboard, once, and not while a
// caller only tests the value.
void complain(const char *msg, const char *arg = nullptr)
{
    // Worked out before xerror is set, or the first error would silence itself. xerror is set even
    // when nothing is printed, because evala relies on it to reject the result.
    bool say = cmdlvl == 0 && !x_ifnum && !xerror;
    xerror = 1;
    if (!say)
        return;
    if (arg)
        qzxprintf(msg, arg);
    else
        qzxprintf("%s", msg);
}

bool wordchar(int c)
{
    return std::isalnum(c) || c == '.' || c == ':' || c == '[' || c == ']' || c == '_' ||
           c == '{' || c == '}' || c > 126;
}

void gettok(parse &ps)
{
    while (*ps.cp && std::isspace((unsigned char)*ps.cp) && *ps.cp != '\n')
        ps.cp++;
    int c = (unsigned char)*ps.cp;
    // The end is not consumed, so further calls keep giving 'E' and the parser cannot run past the
    // text.
    if (!c || c == '\n') {
        ps.curtok = 'E';
        return;
    }
    if (std::strchr("!#$%&()*+-/<>@^|~", c)) {
        ps.cp++;
        ps.curtok = c;
        return;
    }
    const char *start = ps.cp;
    while (*ps.cp && wordchar((unsigned char)*ps.cp))
        ps.cp++;
    // Set ahead of the checks below, so that a rejected word still counts as an operand of value 0
    // and parsing can go on.
    ps.curtok = 'N';
    ps.tokval = 0;
    size_t len = (size_t)(ps.cp - start);
    if (len == 0) {   // a character that is neither an operator nor part of a word
        char bad[2] = {*ps.cp++, '\0'};
        complain("Bad number - \"%s\"\n", bad);
        return;
    }
    // Guards the memcpy below: 79 characters and the closing null just fill word.
    if (len > MAXWORD) {
        qzxprintf("Too long - \"%s\"\n", start);
        xerror = 1;
        return;
    }
    if (xerror)
        return;
    char word[MAXWORD + 1];
    std::memcpy(word, start, len);
    word[len] = '\0';
    const char *num = word;
    if (!std::isdigit((unsigned char)word[0])) {
        // A word that does not start with a digit must name a macro. The macro's value is taken as
        // a number and not evaluated as an expression.
        int x = mxlook(mactab, word, nmac);
        if (x < 0) {
            complain("Bad number - \"%s\"\n", word);
            return;
        }
        if (mactab[x].value && *mactab[x].value)
            num = mactab[x].value;
    }
    if (!chknum(num) && !isfloat(num, 0)) {
        complain("Bad number - \"%s\"\n", num);
        return;
    }
    ps.tokval = qzatofs(num);
}

int64_t expr(parse &ps);

// Negating as unsigned also covers INT64_MIN, whose magnitude 2^63 does not fit an int64_t.
u64 absval(int64_t v) { return v < 0 ? 0 - (u64)v : (u64)v; }

// Square and multiply, so the loop runs once per bit of e. For 3^5, r becomes 3, b goes to 9 and
// 81, then r becomes 243. The sign is put back only for an odd exponent.
int64_t power(int64_t base, int64_t e)
{
    if (e < 0)
        return 0;
    u64 b = absval(base), r = 1;
    for (u64 n = (u64)e; n; n >>= 1) {
        if (n & 1)
            r *= b;
        b *= b;
    }
    if (base < 0 && (e & 1))
        r = 0 - r;
    return (int64_t)r;
}

int64_t factorial(int64_t n)
{
    // Below 2 the loop does not run, so 0, 1 and negative numbers give 1.
    u64 r = 1;
    // From 66 on the product holds 2^64 and stays 0 in wrapped arithmetic.
    for (int64_t i = 2; i <= n && r; i++)
        r *= (u64)i;
    return (int64_t)r;
}

// Euclid's method: 12 and 18 become (18, 12), (12, 6), (6, 0), which gives 6.
u64 gcd(u64 a, u64 b)
{
    while (b) {
        u64 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

int64_t primary(parse &ps)
{
    int64_t v = 0;
    if (ps.curtok == 'N') {
        v = ps.tokval;
        gettok(ps);
    } else if (ps.curtok == '(') {
        gettok(ps);
        v = expr(ps);
        if (ps.curtok == ')')
            gettok(ps);
        else
            complain("?Missing right parenthesis\n");
    } else {
        complain("?Operator unexpected\n");
        // Skipping the offending token guarantees progress; 'E' has to stay current for the
        // callers to stop on.
        if (ps.curtok != 'E')
            gettok(ps);
        return 0;
    }
    // One postfix "!" is taken: 3! is 6, but in 3!! the second is left over and evala reports
    // extra characters.
    if (ps.curtok == '!') {
        v = factorial(v);
        gettok(ps);
    }
    return v;
}

int64_t factor(parse &ps)
{
    // The unary operator is applied before "^" is looked at, so -2^2 is (-2)^2 = 4.
    int unary = 0;
    if (ps.curtok == '-' || ps.curtok == '~' || ps.curtok == '!' || ps.curtok == '+') {
        unary = ps.curtok;
        gettok(ps);
    }
    int64_t v = primary(ps);
    switch (unary) {
    case '-': v = (int64_t)(0 - (u64)v); break;
    case '~': v = ~v; break;
    case '!': v = v == 0; break;
    default: break;
    }
    if (ps.curtok == '^') {
        gettok(ps);
        // Recursing into factor groups from the right, so 2^3^2 is 2^9 = 512, and lets the
        // exponent carry its own sign.
        v = power(v, factor(ps));
    }
    return v;
}

int64_t divide(int64_t a, int64_t b, bool mod)
{
    if (b == 0) {
        if (!x_ifnum)
            qzxprintf("?Divide by zero\n");
        // The -1 returned is only a filler: with xerror set, evala discards the result.
        xerror = divbyzero = 1;
        return -1;
    }
    if (b == -1)   // INT64_MIN / -1 wraps instead of trapping
        return mod ? 0 : (int64_t)(0 - (u64)a);
    return mod ? a % b : a / b;
}

int64_t term(parse &ps)
{
    // Operators of this level have equal rank and group from the left: 20/4*2 is 10.
    int64_t v = factor(ps);
    for (;;) {
        int op = ps.curtok;
        if (op != '*' && op != '/' && op != '%' && op != '&')
            return v;
        gettok(ps);
        int64_t r = factor(ps);
        switch (op) {
        case '*': v = (int64_t)((u64)v * (u64)r); break;
        case '/': v = divide(v, r, false); break;
        case '%': v = divide(v, r, true); break;
        default: v &= r; break;
        }
    }
}

int64_t expr(parse &ps)
{
    // All operators here rank alike, shifts included, so 1+2<3 is (1+2)<3 = 24.
    int64_t v = term(ps);
    for (;;) {
        int op = ps.curtok;
        if (!std::strchr("+-|#<>@", op) || op == 0)
            return v;
        gettok(ps);
        int64_t r = term(ps);
        switch (op) {
        case '+': v = (int64_t)((u64)v + (u64)r); break;
        case '-': v = (int64_t)((u64)v - (u64)r); break;
        case '|': v |= r; break;
        case '#': v ^= r; break;
        // The mask keeps the shift count within 0 to 63, as C++ requires for a 64-bit value: 1<65
        // shifts by 1 and gives 2.
        case '<': v = (int64_t)((u64)v << (r & 63)); break;
        case '>': v >>= (r & 63); break;
        default: {   // '@'
            u64 a = absval(v), b = absval(r);
            v = (int64_t)(a == 0 ? b : b == 0 ? a : gcd(a, b));
            break;
        }
        }
    }
}

}  // namespace

char *evala(const char *s)
{
    static char none[1];
    // Cleared on every call because callers receive a writable pointer to this static buffer.
    none[0] = '\0';
    xerror = divbyzero = 0;
    if (!s)
        return none;
    parse ps{s};
    gettok(ps);
    int64_t v = expr(ps);
    // Catches what expr could not use, such as the second number in "1 2".
    if (ps.curtok != 'E')
        complain("?Extra characters after expression\n");
    return xerror ? none : qzfstoa(v);
}

char *evalx(const char *s)
{
    // Saved rather than reset to 0, since the caller may itself be running with x_ifnum raised.
    int saved = x_ifnum;
    x_ifnum = 1;
    char *r = evala(s);
    x_ifnum = saved;
    return r;
}

// Returns 0 with the number in *value, or -1 with *value untouched.
int varval(const char *name, int64_t *value)
{
    if (!name || !value)
        return -1;
    char wrap[4096 + 8];
    const char *src = name;   // a name that fits is used in place
    // A plain name is wrapped for expansion: count becomes \m(count).
    if (*name != '\\') {
        qzmakmsg(wrap, sizeof wrap, "\\m(", name, ")", nullptr);
        src = wrap;
    } else if (strnlen(name, sizeof wrap) == sizeof wrap) {
        qzstrncpy(wrap, name, sizeof wrap);
        src = wrap;
    }
    char buf[32];
    char *bp = buf;
    int room = (int)sizeof buf - 1;
    if (zzstring(src, &bp, &room) < 0)
        return -1;
    // A variable that expands to nothing counts as 0.
    const char *v = buf[0] ? buf : "0";
    if (!chknum(v)) {
        v = evalx(v);
        if (!chknum(v))
            return -1;
    }
    *value = qzatofs(v);
    return 0;
}

int cmdvarname(std::string &name)
{
    // The backslash is removed from the caller's string too, so \%a comes back as %a.
    if (name.size() > 1 && name[0] == '\\' && (name[1] == '%' || name[1] == '&'))
        name.erase(0, 1);
    if (name.empty() || (name[0] != '%' && name[0] != '&'))
        return 0;
    int x, z;
    int y = parsevar(name.c_str(), &x, &z);
    // -9 means a message has already been printed; -2 leaves reporting to the caller. Names that
    // are not \% or \& variables returned 0 above, unchecked.
    return y == -9 ? -9 : y < 0 ? -2 : 0;
}

// Returns 1 for a \% variable (\%a gives *x = 'a', *z = -1) and 2 for an array element, with its
// letter in *x and subscript in *z. -9 follows a printed message; -2 is any other refusal.
int parsevar(const char *s, int *x, int *z)
{
    if (!s)
        return -2;
    if (*s == '\\')
        s++;
    if (*s != '%' && *s != '&')
        return -2;
    if (!s[1]) {
        qzxprintf("?Incomplete variable name - %s\n", s);
        return -9;
    }
    if (*s == '%') {
        if (s[2]) {
            qzxprintf("?Only one character after '%%' in variable name, please\n");
            return -9;
        }
        *x = (unsigned char)s[1];
        *z = -1;
        return 1;
    }
    if (s[2] != '[') {
        qzxprintf("?Array subscript expected - %s\n", s);
        return -9;
    }
    int c = 0, n = 0;
    int r = arraynam(s, &c, &n);
    if (r == -9)
        return -9;
    // A whole array such as \&a[] ends here, because arraynam answers -2 for an empty subscript.
    if (r < 0)
        return -2;
    if (chkarray(c, n) < 0) {
        qzxprintf("?Array not declared or subscript out of range\n");
        return -9;
    }
    *x = c;
    *z = n;
    return 2;
}
