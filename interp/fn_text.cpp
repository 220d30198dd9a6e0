// Text functions: length, case, padding, pieces, stripping, character replacement and
// tab expansion.
#include "interp/functions.h"
#include "core/strings.h"
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>



static unsigned char fold(unsigned char c, int cs)
{
    return cs ? c : (unsigned char)std::toupper(c);
}

static bool inset(unsigned char c, const char *set, int cs)
{
    for (; *set; set++)
        if (fold((unsigned char)*set, cs) == fold(c, cs))
            return true;
    return false;
}

// Up to n characters of s from 1-based position p.
static int piece(fncall &f, const char *s, long long p, long long n)
{
    long long len = (long long)std::strlen(s);
    if (p < 1)
        p = 1;   // an explicit start of 0 reads from the first character
    if (n <= 0 || p > len)
        return fnset(f, "");
    if (n > len - p + 1)
        n = len - p + 1;
    return fnset(f, s + p - 1, n);
}

// The whole part of a count that may be written as a decimal fraction.
static long long lopcount(const char *t)
{
    if (!t || !*t)
        return 1;
    long long n;
    if (std::strchr(t, '.')) {
        double d = std::strtod(t, nullptr);
        n = d >= 9.2e18 ? LLONG_MAX : d > 0 ? (long long)d : 0;   // kept within a long long
    } else
        n = std::strtol(t, nullptr, 10);
    return n < 0 ? 0 : n;
}

static int doreplace(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    const char *old = f.a(1) ? f.a(1) : "";
    const char *rep = f.a(2) ? f.a(2) : "";
    long long n = 0;
    if (f.has(3)) {
        if (!chknum(f.arg[3]))
            return fnfail(f, "ARG_NOT_NUMERIC");
        n = std::strtoll(f.arg[3], nullptr, 10);
    }
    size_t L = std::strlen(s), k = std::strlen(old), r = std::strlen(rep);
    if (!*s || k == 0 || k > L)
        return fnset(f, s);
    int cs = fncase();
    auto at = [&](size_t i) { return i + k <= L && qzstrcmp(old, s + i, (int)k, cs) == 0; };
    if (n < 0) {
        long long m = 0;
        for (size_t i = 0; i < L; i++)
            if (at(i))
                m++;
        if (m + n < 0)
            return fnset(f, s);
        n = m + n + 1;
    }
    size_t o = 0;
    long long seen = 0;
    for (size_t i = 0; i < L && o < (size_t)FNRESMAX;) {
        if (at(i) && (n == 0 || ++seen == n)) {
            size_t c = r < (size_t)FNRESMAX - o ? r : (size_t)FNRESMAX - o;
            std::memcpy(fnval + o, rep, c);
            o += c;
            i += k;
            if (n > 0) {   // only the one occurrence
                size_t rest = L - i < (size_t)FNRESMAX - o ? L - i : (size_t)FNRESMAX - o;
                std::memcpy(fnval + o, s + i, rest);
                o += rest;
                break;
            }
            continue;
        }
        fnval[o++] = s[i++];
    }
    fnval[o] = '\0';
    return 0;
}

static int dostripb(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    size_t L = std::strlen(s);
    if (!L)
        return fnset(f, "");
    static const char opens[] = "\"{'([<", closes[] = "\"}')]>";
    if (f.has(1) && chknum(f.arg[1])) {
        long long mask = std::strtoll(f.arg[1], nullptr, 10);
        if (mask < 0)
            mask = 63;
        for (int b = 0; b < 6; b++)
            if ((mask & (1 << b)) && L >= 2 && s[0] == opens[b] && s[L - 1] == closes[b])
                return fnset(f, s + 1, L - 2);
        return fnset(f, s);
    }
    char open = f.has(1) ? f.arg[1][0] : s[0];
    char close = 0;
    if (f.has(2)) {
        close = f.arg[2][0];
    } else {
        switch (open) {
        case '\'': case '`': close = '\''; break;
        case '(': close = ')'; break;
        case '<': close = '>'; break;
        case '[': close = ']'; break;
        case '{': close = '}'; break;
        case '"': close = '"'; break;
        default:
            if (f.argn != 2)
                return fnset(f, s);
            close = open;
        }
    }
    if (s[0] != open || L < 2 || s[L - 1] != close)
        return fnset(f, s);
    return fnset(f, s + 1, L - 2);
}

// Expands a from/to list of \fsubstitute: 0, or -1 on a bad [x-y] range.
static int sublist(const char *s, unsigned char *list, int *n)
{
    *n = 0;
    while (*s && *n < 255) {
        if (*s == '\\' && s[1]) {
            list[(*n)++] = (unsigned char)s[1];
            s += 2;
        } else if (*s == '[') {
            if (!s[1] || s[2] != '-' || !s[3] || s[4] != ']')
                return -1;
            for (int c = (unsigned char)s[1]; c <= (unsigned char)s[3] && *n < 255; c++)
                list[(*n)++] = (unsigned char)c;
            s += 5;
        } else {
            list[(*n)++] = (unsigned char)*s++;
        }
    }
    return 0;
}

static int dosubstitute(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    if (!*s)
        return fnset(f, "");
    if (std::strlen(s) > (size_t)FNRESMAX)
        return fnfail(f, "RESULT_TOO_LONG");
    if (!f.has(1))
        return fnset(f, s);
    unsigned char from[256], to[256];
    int nf, nt;
    if (sublist(f.arg[1], from, &nf) < 0 || sublist(f.a(2) ? f.a(2) : "", to, &nt) < 0)
        return fnfail(f, "BAD_RANGE");
    int table[256];
    for (int i = 0; i < 256; i++)
        table[i] = i;
    for (int i = 0; i < nf; i++)
        table[from[i]] = i < nt ? to[i] : -1;
    size_t o = 0;
    for (; *s; s++)
        if (table[(unsigned char)*s] >= 0)
            fnval[o++] = (char)table[(unsigned char)*s];
    fnval[o] = '\0';
    return 0;
}

int fn_text(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    size_t L = std::strlen(s);
    long long n = 0, m = 0;
    switch (f.code) {
    case FN_LENGTH:
        qzstrncpy(fnval, qzltoa((int32_t)L), FNVALSIZ);
        return 0;
    case FN_LOWER:
    case FN_UPPER:
        fnset(f, s);
        for (char *p = fnval; *p; p++)
            *p = (char)(f.code == FN_LOWER ? std::tolower((unsigned char)*p)
                                           : std::toupper((unsigned char)*p));
        return 0;
    case FN_CAPITALIZE: {
        fnset(f, s);
        bool seen = false;
        for (char *p = fnval; *p; p++) {
            unsigned char c = (unsigned char)*p;
            if (!std::isalpha(c))
                continue;
            *p = (char)(seen ? std::tolower(c) : std::toupper(c));
            seen = true;
        }
        return 0;
    }
    case FN_REVERSE:
        fnset(f, s);
        for (size_t i = 0, j = std::strlen(fnval); j > i + 1; i++, j--) {
            char t = fnval[i];
            fnval[i] = fnval[j - 1];
            fnval[j - 1] = t;
        }
        return 0;
    case FN_REPEAT: {
        if (fnnum(f, 1, 1, &n, FN_SIGNED) < 0)
            return fnevalfail(f);
        if (n <= 0 || L == 0)
            return fnset(f, "");
        if (n > (FNRESMAX - 1) / (long long)L)   // length(s) x n above 32762, without overflow
            return fnfail(f, "RESULT_TOO_LONG");
        size_t o = 0;
        for (long long i = 0; i < n; i++, o += L)
            std::memcpy(fnval + o, s, L);
        fnval[o] = '\0';
        return 0;
    }
    case FN_LPAD:
    case FN_RPAD: {
        if (f.argn < 2)
            return fnset(f, s);
        const char *t = fnarith(f.arg[1]);
        if (!chknum(t))
            return fnevalfail(f);
        n = std::strtoll(t, nullptr, 10);
        if (n < 0)
            return fnset(f, "");
        if ((long long)L >= n)
            return fnset(f, s);
        if (n > FNRESMAX - (long long)L)   // length(s) + n above the limit, without overflow
            return fnset(f, "");
        char c = f.has(2) ? f.arg[2][0] : ' ';
        size_t pad = (size_t)n - L;
        if (f.code == FN_LPAD) {
            std::memset(fnval, c, pad);
            std::memcpy(fnval + pad, s, L);
        } else {
            std::memcpy(fnval, s, L);
            std::memset(fnval + L, c, pad);
        }
        fnval[n] = '\0';
        return 0;
    }
    case FN_SUBSTRING:
        if (fnnum(f, 1, 1, &n, FN_DIGITS) < 0 || fnnum(f, 2, (long long)L, &m, FN_DIGITS) < 0)
            return fnevalfail(f);
        return piece(f, s, n, m);
    case FN_LEFT:
        if (fnnum(f, 1, (long long)L, &n, FN_DIGITS) < 0)
            return fnevalfail(f);
        return piece(f, s, 1, n);
    case FN_RIGHT:
        if (fnnum(f, 1, (long long)L, &n, FN_DIGITS) < 0)
            return fnevalfail(f);
        return piece(f, s, n > (long long)L ? 1 : (long long)L - n + 1, n);
    case FN_CHARACTER:
        if (fnnum(f, 0, 0, &n, FN_SIGNED) < 0)
            return fnevalfail(f);
        if (n < 0 || n > 255)
            return fnfail(f, "ARG_OUT_OF_RANGE");
        fnval[0] = (char)n;
        fnval[1] = '\0';
        return 0;
    case FN_CODE:
        qzstrncpy(fnval, qzltoa((unsigned char)s[0]), FNVALSIZ);
        return 0;
    case FN_REPLACE:
        return doreplace(f);
    case FN_TRIM:
    case FN_LTRIM: {
        const char *set = f.has(1) ? f.arg[1] : " \t\r\n";
        int cs = fncase();
        size_t b = 0, e = L;
        if (f.code == FN_LTRIM)
            while (b < e && inset((unsigned char)s[b], set, cs))
                b++;
        else
            while (e > b && inset((unsigned char)s[e - 1], set, cs))
                e--;
        return fnset(f, s + b, e - b);
    }
    case FN_STRIPB:
        return dostripb(f);
    case FN_STRIPN:
        if (fnnum(f, 1, 0, &n, FN_SIGNED) < 0)
            return fnevalfail(f);
        if (n < 0)
            n = 0;
        return fnset(f, s, n >= (long long)L ? 0 : L - n);
    case FN_STRIPX: {
        char c = f.has(1) ? f.arg[1][0] : '.';
        const char *p = std::strrchr(s, c);
        return fnset(f, s, p ? (long long)(p - s) : (long long)L);
    }
    case FN_LOP:
    case FN_LOPX: {
        char c = f.has(1) ? f.arg[1][0] : '.';
        n = lopcount(f.a(2));
        bool left = f.code == FN_LOP;
        if (n == 0)
            return fnset(f, left ? s : "");
        long long k = 0;
        if (left) {
            for (size_t i = 0; i < L; i++)
                if (s[i] == c && ++k == n)
                    return fnset(f, s + i + 1);
            return fnset(f, s);
        }
        for (size_t i = L; i > 0; i--)
            if (s[i - 1] == c && ++k == n)
                return fnset(f, s + i);
        return fnset(f, "");
    }
    case FN_SUBSTITUTE:
        return dosubstitute(f);
    case FN_UNTABIFY:
        if (L > 65525)
            return fnset(f, "");
        if (untabify(s, fnval, FNRESMAX + 1) < 0)
            return fnfail(f, "OVERFLOW");
        return 0;
    default:
        return fnfail(f, "INTERNAL_ERROR");
    }
}
