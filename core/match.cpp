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
    int cs;              // case matters
    bool floating;       // the top-level pattern begins with a star
    bool nomatch;        // a star ran out of string: enclosing calls give up
    int depth;           // calls made on itself, for the trace
    int altdepth;        // alternatives inside alternatives
} M;

static inline int mlow(int c)
{
    return !M.cs && isupper(c) ? tolower(c) : c;
}

static bool ispathmode(int opts)
{
    return opts & QZM_PATH;
}

// Builds the set that starts just after "[" into members; returns the pattern position
// after the closing "]", or null when the set is not closed.
static const char *buildset(const char *p, bool members[256])
{
    memset(members, 0, 256 * sizeof members[0]);
    auto add = [&](int c) {
        members[c] = true;
        if (!M.cs) {
            members[tolower(c)] = true;
            members[toupper(c)] = true;
        }
    };
    // One member at q, taken as it stands after a backslash; -1 for a lone backslash.
    auto member = [](const char *&q) -> int {
        if (*q != '\\')
            return mlow((unsigned char)*q++);
        if (!q[1])
            return -1;
        q += 2;
        return (unsigned char)q[-1];
    };
    while (*p && *p != ']') {
        if (*p == '-') {   // first, or not following a member: adds nothing
            p++;
            continue;
        }
        int lo = member(p);
        if (lo < 0)
            return nullptr;
        if (*p == '-' && p[1] && p[1] != ']') {
            p++;
            int hi = member(p);
            if (hi < 0)
                return nullptr;
            if (lo <= hi) {
                for (int c = lo; c <= hi; c++)
                    add(c);
            } else {   // inverted: the dash adds nothing, the ends are members
                add(lo);
                add(hi);
            }
            continue;
        }
        add(lo);
    }
    return *p == ']' ? p + 1 : nullptr;
}

// Whether c is in the set that starts just after "[" (*in); the pattern position after
// the "]", or null when the set is not closed. The 256 members live in this frame, not
// in the matcher's, which nests once per star on long patterns.
[[gnu::noinline]] static const char *inset(const char *p, int c, bool *in)
{
    bool members[256];
    const char *next = buildset(p, members);
    *in = next && members[c];
    return next;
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

static int domatch(const char *pat, const char *str, int opts, const char *first);

static int finish(int r, const char *pat, const char *str)
{
    if (deblog) {
        std::string t = std::to_string(r) + "] matchpos=" + std::to_string(r) +
                        " matchdepth=" + std::to_string(M.depth) + " pat=" + pat + " string=" + str;
        dodebug(F110, "QZMATCH RETURN", t.c_str(), 0);
    }
    M.depth--;
    return r;
}

// Alternatives at p ("{"): each non-empty one, in order, is matched as the text matched
// so far, the alternative and the rest of the pattern, from where the match began.
static int alternatives(const char *p, const char *base, const char *cur, int opts)
{
    const char *after = closebrace(p);
    if (!after) {
        M.nomatch = true;   // unbalanced braces: the whole match fails
        return 0;
    }
    // Each level rebuilds the pattern and calls the matcher again: nesting deeper than
    // this would exhaust the stack, so such a pattern does not match.
    if (M.altdepth >= QZ_MATCHDEPTH)
        return 0;
    // The text matched so far goes in as literal pattern text.
    std::string done;
    for (const char *q = base; q < cur; q++) {
        if (strchr("*?[]{}\\", *q))
            done += '\\';
        done += *q;
    }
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
            // The star goes in front only when the whole pattern floats: a pattern that
            // is one anchored group ("{a,b}x") must stay anchored wherever it is cut.
            std::string np = (M.floating ? "*" : "") + done + std::string(a, q) + after;
            // Each alternative gets a fresh mark: a star running out of string in one
            // alternative says nothing of the next, which has its own text to place.
            M.nomatch = false;
            M.altdepth++;
            int r = domatch(np.c_str(), base, *a == '.' ? opts | QZM_DOTOK : opts, nullptr);
            M.altdepth--;
            M.nomatch = false;
            if (r)
                return r;
        }
        if (q >= end)
            break;
        a = q + 1;
    }
    return 0;
}

static int domatch(const char *pat, const char *str, int opts, const char *first)
{
    M.depth++;
    const char *p, *s;
    const char *laststar, *firstatstar;   // the last star passed, what was consumed before it
restart:   // a set that fails after a star retries from that star one character on
    p = pat;
    s = str;
    if (!*p)
        return finish(1, pat, str);
    if (!*s)
        return finish(0, pat, str);
    // Leading-dot rule, only where a name begins (the start of the string, or after a
    // "/"): a retry or an alternative that starts mid-name is not at a dot file.
    if (ispathmode(opts) && !(opts & QZM_DOTOK) && *s == '.' &&
        (s == M.top || s[-1] == '/') && *p != '.' && *p != '{' && *p != '[')
        return finish(0, pat, str);

    laststar = nullptr;
    firstatstar = nullptr;

    auto pos = [&]() { return (int)((first ? first : str) - M.top) + 1; };
    auto consumed = [&](const char *at) {
        if (!first)
            first = at;
    };

    for (;;) {
        int c = mlow((unsigned char)*s);
        if (!c) {
            while (*p == '*')
                p++;
            return finish(*p ? 0 : pos(), pat, str);
        }
        switch (*p) {
        case '\\':
            if (!p[1] || mlow((unsigned char)p[1]) != c)
                return finish(0, pat, str);
            consumed(s);
            p += 2;
            s++;
            continue;
        case '?':
            consumed(s);
            p++;
            s++;
            continue;
        case '[': {
            bool in = false;
            const char *next = inset(p + 1, (unsigned char)*s, &in);
            if (!next) {
                M.nomatch = true;
                return finish(0, pat, str);
            }
            if (in) {
                consumed(s);
                s++;
                p = next;
                continue;
            }
            if (!laststar)
                return finish(0, pat, str);
            // A tail call in effect: looping keeps the stack flat on long texts.
            pat = laststar;
            str = s + 1;
            first = firstatstar;
            goto restart;
        }
        case '{': {
            const char *base = first ? first : s;
            int r = alternatives(p, base, s, opts);
            return finish(r, pat, str);
        }
        case '*': {
            laststar = p;
            firstatstar = first;
            while (*p == '*')
                p++;
            const char *l = p;
            while (*l && !strchr("?*\\[{", *l) && !(ispathmode(opts) && *l == '/'))
                l++;
            if (l > p) {
                std::string lit(p, l);
                int at = qzindex(lit.c_str(), s, 0, *l == '\0', M.cs);
                if (!at)
                    return finish(0, pat, str);
                consumed(s + at - 1);
                s += at - 1 + (int)lit.size();
                p = l;
                continue;
            }
            if (!*p) {
                bool ok = !ispathmode(opts) || !strchr(s, '/');
                return finish(ok ? pos() : 0, pat, str);
            }
            for (const char *t = s; *t; t++) {
                int r = domatch(p, t, opts, first);
                if (r)
                    return finish(r, pat, str);
                if (M.nomatch)
                    return finish(0, pat, str);
            }
            M.nomatch = true;
            return finish(0, pat, str);
        }
        default:
            if (mlow((unsigned char)*p) != c)
                return finish(0, pat, str);
            consumed(s);
            p++;
            s++;
            continue;
        }
    }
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
    M.cs = cs;
    M.floating = *pat == '*';
    M.nomatch = false;
    M.depth = 0;
    M.altdepth = 0;
    int r = domatch(pat, string, opts & (QZM_DOTOK | QZM_PATH), nullptr);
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
