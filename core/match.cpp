// The wildcard matcher: stars, question marks, sets, alternatives and escapes, anchored
// against whole strings or, in search mode, anywhere in them; and the pattern test.
#include "core/strings.h"
#include "core/limits.h"
#include "core/logs.h"
#include <cctype>
#include <cstring>
#include <string>

// State of one top-level match, shared by the calls the matcher makes on itself.
static struct {
    const char *top;     // the string given to the top-level call
    const char *end;     // its end
    int cs;              // case matters
    bool nomatch;        // an unclosed set or brace: the whole match fails
    int depth;           // calls made on itself, for the trace
    int tries;           // brace-free patterns tried so far
} M;

static inline int mlow(int c)
{
    return !M.cs && isupper(c) ? tolower(c) : c;
}

// The position after the "]" of the set that starts just after "[", or null when the
// set is not closed (a lone backslash at the end leaves it open too).
static const char *setend(const char *p, const char *pe)
{
    for (; p < pe && *p != ']'; p++)
        if (*p == '\\' && ++p == pe)
            return nullptr;
    return p < pe ? p + 1 : nullptr;
}

// Whether the byte c is in the set whose members run from p up to its "]". Members
// are single characters and ranges; a dash that does not follow a member adds nothing,
// an inverted range adds only its ends. Without case, a member stands for both cases.
static bool inset(const char *p, int c)
{
    int up = M.cs ? c : toupper(c), low = M.cs ? c : tolower(c);
    auto is = [&](int x) { return x == c || x == up || x == low; };
    // One member at q, taken as it stands after a backslash.
    auto member = [](const char *&q) -> int {
        if (*q != '\\')
            return mlow((unsigned char)*q++);
        q += 2;
        return (unsigned char)q[-1];
    };
    while (*p != ']') {
        if (*p == '-') {
            p++;
            continue;
        }
        int lo = member(p);
        if (*p == '-' && p[1] != ']') {
            p++;
            int hi = member(p);
            if (lo <= hi) {
                if ((c >= lo && c <= hi) || (up >= lo && up <= hi) || (low >= lo && low <= hi))
                    return true;
            } else if (is(lo) || is(hi)) {
                return true;
            }
            continue;
        }
        if (is(lo))
            return true;
    }
    return false;
}

// The single character a pattern element at p stands for when it is a plain or quoted
// literal, else -1: a star before it can skip straight to where it occurs.
static int literal(const char *p, const char *pe)
{
    if (*p == '\\')
        return p + 1 < pe ? mlow((unsigned char)p[1]) : -1;
    return *p == '?' || *p == '[' ? -1 : mlow((unsigned char)*p);
}

// The first place at or after s where the literal l occurs, or se.
static const char *findlit(const char *s, const char *se, int l)
{
    if (M.cs) {
        const void *f = memchr(s, l, (size_t)(se - s));
        return f ? static_cast<const char *>(f) : se;
    }
    while (s < se && mlow((unsigned char)*s) != l)
        s++;
    return s;
}

// Matches the pattern [p, pe), free of braces and with its sets closed, against the
// whole of [s, se). A star first takes nothing; when a later element does not fit, the
// last star passed takes one more character and matching resumes after it. Going back
// to that star alone is enough: each other element takes exactly one character, so a
// match found for what lies between two stars at its earliest place leaves the later
// star every choice a later place would. This keeps long texts linear in practice.
// *first gets the first character taken by an element other than a star (or null).
static bool plain(const char *p, const char *pe, const char *s, const char *se,
                  const char **first)
{
    const char *bp = nullptr, *bs = nullptr, *bfirst = nullptr;   // the last star
    const char *got = nullptr;
    for (;;) {
        if (p < pe && *p == '*') {
            while (p < pe && *p == '*')
                p++;
            if (p == pe) {
                *first = got;
                return true;
            }
            bp = p;
            bfirst = got;
            int l = literal(p, pe);
            bs = s = l < 0 ? s : findlit(s, se, l);
        }
        if (p < pe && s < se) {
            int c = (unsigned char)*s;
            bool ok;
            const char *np;
            switch (*p) {
            case '\\':
                ok = p + 1 < pe && mlow((unsigned char)p[1]) == mlow(c);
                np = p + 2;
                break;
            case '?':
                ok = true;
                np = p + 1;
                break;
            case '[':
                np = setend(p + 1, pe);
                ok = inset(p + 1, c);
                break;
            default:
                ok = mlow((unsigned char)*p) == mlow(c);
                np = p + 1;
                break;
            }
            if (ok) {
                if (!got)
                    got = s;
                p = np;
                s++;
                continue;
            }
        } else if (p == pe && s == se) {
            *first = got;
            return true;
        }
        if (!bp || bs >= se)
            return false;
        int l = literal(bp, pe);
        bs = l < 0 ? bs + 1 : findlit(bs + 1, se, l);
        s = bs;
        p = bp;
        got = bfirst;
    }
}

// The end of the path segment of the pattern that starts at p: the next "/" (quoted or
// not) outside a set, or pe.
static const char *segend(const char *p, const char *pe)
{
    while (p < pe && *p != '/') {
        if (*p == '\\' && p + 1 < pe && p[1] == '/')
            return p;
        if (*p == '[') {
            const char *e = setend(p + 1, pe);
            p = e ? e : pe;
            continue;
        }
        p += *p == '\\' && p + 1 < pe ? 2 : 1;
    }
    return p;
}

// Path mode: a "/" is taken only by a "/" of the pattern, so the pattern and the
// string are matched segment against segment; in each, a name beginning with "." is
// matched only by a segment beginning with "." or a set, unless dot names may match.
static bool pathmatch(const char *p, const char *pe, const char *s, const char *se, bool dotok,
                      const char **first)
{
    *first = nullptr;
    for (;;) {
        const char *pend = segend(p, pe);
        const char *send = static_cast<const char *>(memchr(s, '/', (size_t)(se - s)));
        if (!send)
            send = se;
        if ((pend == pe) != (send == se))
            return false;
        if (!dotok && s < send && *s == '.' && (p == pend || (*p != '.' && *p != '[')))
            return false;
        const char *got;
        if (!plain(p, pend, s, send, &got))
            return false;
        if (!*first)
            *first = got ? got : send < se ? send : nullptr;
        if (pend == pe)
            return true;
        p = pend + (*pend == '\\' ? 2 : 1);
        s = send + 1;
    }
}

static int finish(int r, const char *pat)
{
    if (deblog) {
        std::string t = std::to_string(r) + "] matchpos=" + std::to_string(r) +
                        " matchdepth=" + std::to_string(M.depth) + " pat=" + pat +
                        " string=" + M.top;
        dodebug(F110, "QZMATCH RETURN", t.c_str(), 0);
    }
    M.depth--;
    return r;
}

// One brace-free pattern against the whole string: the position of its first taken
// character (1 when only stars took any), or 0.
static int matchplain(const char *pat, int opts)
{
    M.depth++;
    const char *pe = pat + strlen(pat);
    for (const char *q = pat; q < pe; q++) {
        if (*q == '\\' && q + 1 < pe) {
            q++;
        } else if (*q == '[') {
            const char *e = setend(q + 1, pe);
            if (!e) {
                M.nomatch = true;   // a set that is not closed fails the whole match
                return finish(0, pat);
            }
            q = e - 1;
        }
    }
    const char *first = nullptr;
    bool ok = opts & QZM_PATH ? pathmatch(pat, pe, M.top, M.end, opts & QZM_DOTOK, &first)
                              : plain(pat, pe, M.top, M.end, &first);
    return finish(ok ? (int)((first ? first : M.top) - M.top) + 1 : 0, pat);
}

// The position after the "}" that closes the group opening at p, or null.
static const char *closebrace(const char *p)
{
    int depth = 0;
    for (; *p; p++) {
        if (*p == '\\' && p[1]) {
            p++;
            continue;
        }
        if (*p == '{')
            depth++;
        else if (*p == '}' && --depth == 0)
            return p + 1;
    }
    return nullptr;
}

// The first "{" of the pattern that is neither quoted nor inside a set, or null.
static const char *firstbrace(const char *p, const char *pe)
{
    for (; p < pe; p++) {
        if (*p == '\\' && p + 1 < pe) {
            p++;
        } else if (*p == '{') {
            return p;
        } else if (*p == '[') {
            const char *e = setend(p + 1, pe);
            if (!e)
                return nullptr;   // the open set fails the match where it is tried
            p = e - 1;
        }
    }
    return nullptr;
}

// Whether the string can begin as the start of the pattern [p, pe) up to its first star
// says (each element there takes one character): false only when it certainly cannot.
static bool headfits(const char *p, const char *pe)
{
    const char *s = M.top;
    for (; p < pe && *p != '*'; s++) {
        if (s >= M.end)
            return false;
        int c = (unsigned char)*s;
        if (*p == '\\') {
            if (p + 1 >= pe)
                return true;
            if (mlow((unsigned char)p[1]) != mlow(c))
                return false;
            p += 2;
        } else if (*p == '[') {
            const char *e = setend(p + 1, pe);
            if (!e)
                return true;
            if (!inset(p + 1, c))
                return false;
            p = e;
        } else {
            if (*p != '?' && mlow((unsigned char)*p) != mlow(c))
                return false;
            p++;
        }
    }
    return true;
}

// Whether no pattern built from [p, pe) can fail the whole match: it holds no set (the
// cut at commas may open one) and every "{" is closed.
static bool cannotfail(const char *p, const char *pe)
{
    int depth = 0;
    for (; p < pe; p++) {
        if (*p == '\\' && p + 1 < pe)
            p++;
        else if (*p == '[')
            return false;
        else if (*p == '{')
            depth++;
        else if (*p == '}' && depth > 0)
            depth--;
    }
    return depth == 0;
}

// Alternatives: the pattern is tried with each non-empty alternative of its first group
// in place of the group, in order, until one matches; the rest of the pattern may hold
// further groups. Every try is a whole pattern, so each keeps the star backtracking of a
// plain one and none is cut short by what another did.
static int alternatives(const std::string &pat, int opts, int level)
{
    const char *p = firstbrace(pat.c_str(), pat.c_str() + pat.size());
    if (!p)
        return ++M.tries > QZ_MATCHTRIES ? 0 : matchplain(pat.c_str(), opts);
    // Every pattern built from this one begins with what stands before the group: when
    // the string cannot begin so, none of them matches, and a pattern of many groups is
    // not tried in all its combinations against a name it cannot fit. Where one of them
    // could fail the whole match instead, they are tried in order as they come.
    if (!headfits(pat.c_str(), p) && cannotfail(p, pat.c_str() + pat.size()))
        return 0;
    const char *after = closebrace(p);
    if (!after) {
        M.nomatch = true;   // unbalanced braces: the whole match fails
        return 0;
    }
    // Each level rebuilds the pattern and nests a call: deeper than this would exhaust
    // the stack, so such a pattern does not match.
    if (level >= QZ_MATCHDEPTH)
        return 0;
    std::string head(pat.c_str(), p);
    // Cut the text between the braces at commas outside nested braces.
    const char *end = after - 1;
    const char *a = p + 1;
    int depth = 0;
    for (const char *q = a;; q++) {
        if (q < end) {
            if (*q == '\\' && q + 1 < end) {
                q++;
                continue;
            }
            if (*q == '{')
                depth++;
            else if (*q == '}')
                depth--;
            if (*q != ',' || depth > 0)
                continue;
        }
        if (q > a) {
            int r = alternatives(head + std::string(a, q) + after, opts, level + 1);
            if (r || M.nomatch || M.tries > QZ_MATCHTRIES)
                return r;
        }
        if (q >= end)
            break;
        a = q + 1;
    }
    return 0;
}

int qzmatch(const char *pattern, const char *string, int cs, int opts)
{
    static std::string searchpat;   // the rewritten search-mode pattern
    if (!pattern)
        pattern = "";
    if (!string)
        string = "";
    bool star = !*pattern || *pattern == '*';
    if (!*pattern)
        return 1;
    if (!*string)
        return 0;
    const char *pat = pattern;
    if (opts & QZM_SEARCH) {
        size_t len = strlen(pattern);
        bool caret = pattern[0] == '^';
        bool dollar = len > 1 && pattern[len - 1] == '$' && pattern[len - 2] != '\\';
        if (len == 1 && pattern[0] == '$')
            dollar = !caret;
        std::string body(pattern + (caret ? 1 : 0), pattern + len - (dollar ? 1 : 0));
        bool endsstar = !body.empty() && body.back() == '*' &&
                        !(body.size() > 1 && body[body.size() - 2] == '\\');
        searchpat = (caret || (!body.empty() && body[0] == '*') ? "" : "*") + body +
                    (dollar || endsstar ? "" : "*");
        pat = searchpat.c_str();
        if (!*pat)
            return 1;
    }
    M.top = string;
    M.end = string + strlen(string);
    M.cs = cs;
    M.nomatch = false;
    M.depth = 0;
    M.tries = 0;
    int r = alternatives(pat, opts & (QZM_DOTOK | QZM_PATH), 0);
    M.depth = 0;
    return r ? (star ? 1 : r) : 0;
}

int ispattern(const char *s)
{
    if (*s == '^')
        return 1;
    for (; *s; s++) {
        if (*s == '\\') {
            if (!*++s)
                break;
            continue;
        }
        if (*s == '*' || *s == '?' || *s == '[' || *s == '{' || (*s == '$' && !s[1]))
            return 1;
    }
    return 0;
}
