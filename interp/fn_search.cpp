// Search, scanning and word functions: substring and pattern positions, counts,
// character-class scans, words, and the small parsers of an IPv4 address, a
// keyword=value text and the address in a mail header line.
#include "interp/functions.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/strings.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// Locates, counts and extracts pieces of text, with fn_search passing each call to the helper for
// its group of function codes. The helpers read their arguments from the fncall and answer through
// fnset or fnsetnum, or with a named failure. Positions given to scripts count from 1, with 0 for
// not found, while the loops inside work with offsets from 0. Some calls also leave state behind:
// splitting can fill a script array, a keyword=value text defines a macro and records its keyword
// in lastkwval, and marking a pattern sets itsapattern.
char lastkwval[LASTKWVALSIZ];



// Returns the 1-based position of c in s, so '=' in ":=" gives 2. A zero c must be turned away
// first, because strchr would find the terminator and report a match. Null and empty s give 0.
int qzcindex(int c, const char *s)
{
    if (!c || !s || !*s)
        return 0;
    const char *p = std::strchr(s, c);
    return p ? (int)(p - s) + 1 : 0;
}

// The occurrence count n of the first group: anything but an integer counts as 1.
static long long countarg(const fncall &f, int i)
{
    if (!f.has(i))
        return 1;
    // Zero and negative counts pass through unchanged; the loops in dofind treat them as 1.
    const char *t = fnarith(f.arg[i]);
    return chknum(t) ? std::strtoll(t, nullptr, 10) : 1;
}

// \findex, \frindex, \fcount, \fsearch and \frsearch.
static int dofind(fncall &f)
{
    if (f.argn < 2 || !f.has(0) || !f.has(1))
        return fnsetnum(0);
    const char *s1 = f.arg[0], *s2 = f.arg[1];
    long long L1 = (long long)std::strlen(s1), L2 = (long long)std::strlen(s2);
    bool back = f.code == FN_RINDEX || f.code == FN_RSEARCH;
    long long start = 0;
    if (f.has(2)) {
        if (fnnum(f, 2, 0, &start, FN_SIGNED) < 0)
            return fnevalfail(f);
    } else {
        start = back ? 0 : 1;
    }
    long long n = f.code == FN_COUNT ? 1 : countarg(f, 3);
    bool pattern = f.code == FN_SEARCH || f.code == FN_RSEARCH;
    // L1 must not be zero here. With L1 = 3 and L2 = 8 the quotient is 2, so asking for the third
    // occurrence answers 0 without a search. Patterns are exempt, since their length says nothing
    // about the length of what they match.
    if (!pattern && n > 0 && n > L2 / L1)   // s2 shorter than n times s1, without overflow
        return fnsetnum(0);
    int cs = fncase();

    switch (f.code) {
    case FN_INDEX: {
        // off counts from 0 and p from 1, so setting off to p resumes one character past the start
        // of the last hit. The test of off against L2 comes before the cast to int, so a huge
        // start never reaches qzindex.
        long long off = start < 1 ? 0 : start - 1, p = 0;
        for (long long k = 0; k < (n < 1 ? 1 : n); k++) {
            if (off > L2 || !(p = qzindex(s1, s2, (int)off, 0, cs)))
                return fnsetnum(0);
            off = p;
        }
        return fnsetnum(p);
    }
    case FN_RINDEX: {
        // Here t is a distance from the right end. After a hit it becomes the number of characters
        // from the hit to the end: with L2 = 5 and a hit at 4, t is 2.
        long long t = start > 0 ? start - 1 : 0, p = 0;
        for (long long k = 0; k < (n < 1 ? 1 : n); k++) {
            if (t > L2 || !(p = qzindex(s1, s2, (int)t, 1, cs)))
                return fnsetnum(0);
            t = L2 - p + 1;
        }
        return fnsetnum(p);
    }
    case FN_COUNT: {
        // Stepping by one character from the start of a hit counts overlapping ones too: "aa"
        // occurs 3 times in "aaaa".
        long long off = start < 1 ? 0 : start - 1, c = 0, p;
        while (off < L2 && (p = qzindex(s1, s2, (int)off, 0, cs)) > 0) {
            c++;
            off = p;
        }
        return fnsetnum(c);
    }
    case FN_SEARCH:
    forward: {
        long long off = start < 1 ? 0 : start - 1;
        if (off >= L2)
            return fnsetnum(0);
        for (long long k = 1;; k++) {
            if (off >= L2)
                return fnsetnum(0);
            // m is a position within the tail beginning at off, so the position in the whole text
            // is off + m. With off = 4 and m = 3 the answer is 7.
            int m = qzmatch(s1, s2 + off, cs, 5);
            if (!m)
                return fnsetnum(0);
            if (k >= n)
                return fnsetnum(off + m);
            off += m + 1;
        }
    }
    case FN_RSEARCH: {
        // A pattern tied to the start of the text has no later match to look for, so the search
        // runs forward from position 1 and the caller's start is dropped.
        if (*s1 == '^') {
            start = 1;
            goto forward;
        }
        long long k = start < 0 ? 0 : start;
        if (k > L2)
            return fnsetnum(0);
        // A copy is needed because the loop shortens the text as it goes. The k characters at the
        // right end are left out from the beginning.
        std::string text(s2, (size_t)(L2 - k));
        long long found = 0;
        // Start points are tried from the right, so the first hit is the rightmost one.
        for (long long c = (long long)text.size() - 1; c >= 0; c--) {
            int m = qzmatch(s1, text.c_str() + c, cs, 5);
            if (!m)
                continue;
            if (++found >= n)
                return fnsetnum(c + m);
            // Cutting the text at the hit keeps the next match from reaching into this one. For
            // "ab" in "abab" the first hit is at offset 2, the text becomes "ab", and the second
            // hit gives position 1.
            text.resize((size_t)c);
        }
        return fnsetnum(0);
    }
    }
    return fnsetnum(0);
}

static bool member(unsigned char c, const char *set, int cs)
{
    for (; *set; set++) {
        unsigned char d = (unsigned char)*set;
        // With cs zero both sides are folded to upper case. The values are held as unsigned char
        // because toupper is undefined for negative values other than EOF.
        if (cs ? d == c : std::toupper(d) == std::toupper(c))
            return true;
    }
    return false;
}

// \fverify, \fspan and \fbreak.
static int doscan(fncall &f)
{
    long long off = 0;
    const char *s, *set;
    // Verify takes the set first and the text second; span and break take them the other way
    // round.
    if (f.code == FN_VERIFY) {
        set = f.a(0) ? f.a(0) : "";
        s = f.a(1);
        if (fnnum(f, 2, 0, &off, FN_SIGNED) < 0)
            return fnfail(f, "ARG_NOT_NUMERIC");
        // Empty text gives -1, which keeps it apart from 0, the answer when no character from the
        // offset on lies outside the set.
        if (!s || !*s)
            return fnsetnum(-1);
    } else {
        s = f.a(0) ? f.a(0) : "";
        set = f.a(1) ? f.a(1) : "";
        if (f.has(2)) {
            if (!chknum(f.arg[2]))
                return fnfail(f, "ARG_NOT_NUMERIC");
            off = std::strtoll(f.arg[2], nullptr, 10);
        }
    }
    if (off < 0)
        off = 0;
    long long L = (long long)std::strlen(s);
    int cs = fncase();
    if (f.code == FN_VERIFY) {
        // The answer counts from the start of the text, not from the offset: with the set "abc",
        // the text "abxc" gives 3 for an offset of 0, 1 or 2.
        for (long long i = off; i < L; i++)
            if (!member((unsigned char)s[i], set, cs))
                return fnsetnum(i + 1);
        return fnsetnum(0);
    }
    // Break with an empty set goes on, since no character can stop it, and returns the rest of the
    // text.
    if (off >= L || (f.code == FN_SPAN && !*set))
        return fnset(f, "", 0);
    long long i = off;
    // One loop does both jobs: span continues while characters are in the set, break while they
    // are not. Break on "aab1" with the set "1" returns "aab".
    while (i < L && member((unsigned char)s[i], set, cs) == (f.code == FN_SPAN))
        i++;
    return fnset(f, s + off, i - off);
}

// \fword and \fsplit.
static int dowords(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    long long n = 1, group = 0, emptyf = 0;
    int arr = 0;
    if (f.code == FN_WORD) {
        if (fnnum(f, 1, 1, &n, FN_SIGNED) < 0)
            return fnfail(f, "ARG_NOT_NUMERIC");
    } else if (f.has(1)) {
        // arr stays 0 when no array is named, and the code below then returns the count without
        // storing words.
        arr = fnarraydes(f.arg[1]);
        if (arr < 'a' || arr > 'z')
            return fnfail(f, "ARG_BAD_ARRAY");
    }
    for (int i : {4, 5}) {
        // v refers to whichever variable belongs to this argument, so one check serves both. An
        // absent argument leaves its variable at 0.
        long long &v = i == 4 ? group : emptyf;
        if (f.has(i)) {
            if (!chknum(f.arg[i]))
                return fnfail(f, "ARG_NOT_NUMERIC");
            v = std::strtoll(f.arg[i], nullptr, 10);
        }
    }
    // Kept in an int: a negative mask other than -1 stays negative, a positive one
    // keeps its low bits.
    if (group == -1)
        group = 127;
    else if (group < 0)
        group = -2;
    else
        group &= 0x7fffffff;
    emptyf = emptyf != 0;
    bool all = f.code == FN_SPLIT;
    if (all && !*s)
        n = 0;
    // The upper limit also keeps the cast of n to int below from changing its value.
    if (!all && (n < 1 || n > 0x7fffffff))
        return fnset(f, "");   // no such word
    // w stays null only when empty text is split. The count is then 0, and a named array is still
    // declared with that size.
    qz_split *w = nullptr;
    if (!all || *s) {
        w = qzsplit(all, all ? 0 : (int)n, s, f.a(2) ? f.a(2) : "", f.a(3) ? f.a(3) : "",
                    (int)group, 0, (int)emptyf);
        if (!w || w->count == -1)
            return fnfail(f, "MALLOC_FAILURE");
        if (w->count == -2)
            return fnfail(f, "TOO_MANY_WORDS");
    }
    if (!all) {
        // When a single word was asked for, it is read from words[1] whatever its number was. A
        // word that is not there gives empty text.
        const char *word = w->count > 0 && w->words[1] ? w->words[1] : "";
        return fnset(f, word, std::strlen(word));
    }
    int count = w ? w->count : 0;
    if (arr) {
        int slot = dclarray((char)arr, count);
        if (slot < 0)
            return fnfail(f, "MALLOC_FAILURE");
        // Element 0 holds the count and the words start at 1, so three words fill elements 0 to 3.
        makestr(&a_ptr[slot][0], qzitoa(count));
        for (int i = 1; i <= count; i++)
            makestr(&a_ptr[slot][i], w->words[i]);
    }
    return fnsetnum(count);
}

// Finds the first run of four groups of one to three digits joined by three dots, looking from the
// optional 1-based start. Each digit met is tried as the beginning of an address, and i then jumps
// past what was examined. If nothing fits, the result is empty text.
static int doipaddress(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    long long start = 1;
    if (fnnum(f, 1, 1, &start, FN_SIGNED) < 0)
        return fnfail(f, "ARG_NOT_NUMERIC");
    if (start < 1)
        start = 1;
    long long L = (long long)std::strlen(s);
    for (long long i = start - 1; i < L; i++) {
        if (!std::isdigit((unsigned char)s[i]))
            continue;
        int dots = 0, digits = 0;
        long long j = i;
        for (; j < L; j++) {
            char c = s[j];
            if (std::isdigit((unsigned char)c)) {
                // Stopping here leaves j on the fourth digit, which is how the code after the loop
                // tells an overlong group from an ordinary end. A dot with no digits before it, or
                // a fourth dot, also ends the run.
                if (++digits > 3)
                    break;
            } else if (c == '.' && digits > 0 && dots < 3) {
                dots++;
                digits = 0;
            } else {
                break;
            }
        }
        bool abandoned = j < L && std::isdigit((unsigned char)s[j]);
        if (!abandoned && dots == 3 && digits > 0 && j - i <= 15)
            return fnset(f, s + i, j - i);
        if (abandoned)
            i = j;   // the scan goes on after the fourth digit
        else if (j > i)
            i = j - 1;
    }
    return fnset(f, "", 0);
}

// Splits a text into keyword and value and defines a macro named after the keyword. It answers 0
// for no keyword, 1 for a keyword without a value, 2 for both and -1 when the macro could not be
// defined. " name = x y" defines name as "x y" and gives 2.
static int dokwvalue(fncall &f)
{
    const char *s = f.a(0) ? f.a(0) : "";
    const char *seps = f.has(1) ? f.arg[1] : "=";
    while (*s >= 1 && *s <= 32)
        s++;
    if (!*s || qzcindex((unsigned char)*s, seps))
        return fnsetnum(0);
    const char *k = s;
    // A blank or control character ends the keyword as well as a separator does. The cast keeps
    // bytes above 127 as part of the keyword.
    while (*s && (unsigned char)*s >= '!' && !qzcindex((unsigned char)*s, seps))
        s++;
    std::string kw(k, (size_t)(s - k));
    int result = 1;
    const char *v = nullptr;
    if (*s && qzcindex((unsigned char)*s, seps)) {
        s++;
        while (*s >= 1 && *s <= 32)
            s++;
        v = s;
    } else if (*s) {
        // The separator may also follow after spaces. If something else comes there, as in "a b",
        // v stays null and only the keyword counts.
        while (*s == ' ')
            s++;
        if (*s && qzcindex((unsigned char)*s, seps)) {
            s++;
            while (*s == ' ')
                s++;
            v = s;
        }
    }
    if (v && *v)
        result = 2;
    // A host may not plant an "on_" macro that runs later.
    if (qzstrcmp(kw.c_str(), "on_", 3, 0) == 0 && apcblocked(0)) {
        return fnrefuse(f);
    }
    // Both writes come after the refusal, so a refused text changes neither lastkwval nor a macro.
    // lastkwval is set even if addmac then fails.
    qzstrncpy(lastkwval, kw.c_str(), LASTKWVALSIZ);
    if (addmac(kw.c_str(), v && *v ? v : nullptr) < 0)
        result = -1;
    return fnsetnum(result);
}

static int doemail(fncall &f)
{
    std::string t = f.a(0) ? f.a(0) : "";
    size_t b = t.find_first_not_of(" \t");
    t = b == std::string::npos ? std::string() : t.substr(b);
    // The prefixes are tried once each in this order, so "From: Sender: x" loses both, while
    // "Sender: From: x" loses only the first.
    for (const char *pre : {"From: ", "Sender: "}) {
        size_t n = std::strlen(pre);
        if (t.size() >= n && qzstrcmp(t.c_str(), pre, (int)n, 0) == 0) {
            t = t.substr(n);
            b = t.find_first_not_of(" \t");
            t = b == std::string::npos ? std::string() : t.substr(b);
        }
    }
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    std::string cand;
    if (t.size() < 2)
        t.clear();
    // Text without blanks is taken whole; enclosing angle brackets come off near the end.
    if (t.empty()) {
    } else if (t.find_first_of(" \t") == std::string::npos) {
        cand = t;
    } else {
        // The scan narrows the address to the span from cs up to end. between is true where a new
        // word may begin, and quotes, parentheses and angle brackets are recognised only there.
        long long cs = -1;   // where the candidate starts
        size_t end = t.size();
        bool between = true;
        for (size_t i = 0; i < end; i++) {
            char c = t[i];
            if (c == '\\') {
                if (cs < 0)
                    cs = (long long)i;
                i++;
                between = false;
                continue;
            }
            if (c == ' ' || c == '\t') {
                between = true;
                continue;
            }
            if (!between)
                continue;
            // A quoted name, or a comment before the address, is skipped to its closing mark, or
            // to the end if there is none. In "Joe" <a@b>, with the quotes part of the text, cs
            // moves to offset 6, where the bracket is then seen.
            if (c == '"' || (c == '(' && cs < 0)) {
                size_t e = t.find(c == '"' ? '"' : ')', i + 1);
                if (e == std::string::npos)
                    e = end - 1;
                i = e;
                if (cs < 0) {
                    size_t k = t.find_first_not_of(" \t", e + 1);
                    if (k == std::string::npos)
                        k = end;
                    cs = (long long)k;
                    // One less than k, because the loop increments i before looking at the next
                    // character.
                    i = k - 1;
                    between = true;
                }
                continue;
            }
            // A parenthesis after the address starts a trailing comment, so the address ends here.
            // "a@b (Joe)" leaves "a@b " and the blank is trimmed below.
            if (c == '(') {
                end = i;
                break;
            }
            if (c == '<') {
                // An angle bracket overrides any start found earlier, so the words of a name
                // before it are dropped. Without a closing bracket the address runs to the end.
                cs = (long long)i + 1;
                size_t e = t.find('>', i + 1);
                if (e != std::string::npos)
                    end = e;
                break;
            }
            if (cs < 0)
                cs = (long long)i;
            between = false;
        }
        // An opening bracket or quoted name at the very end can leave cs equal to end; then there
        // is no candidate.
        if (cs >= 0 && (size_t)cs < end)
            cand = t.substr((size_t)cs, end - (size_t)cs);
    }
    while (!cand.empty() && (cand.back() == ' ' || cand.back() == '\t'))
        cand.pop_back();
    if (cand.size() >= 2 && cand.front() == '<' && cand.back() == '>')
        cand = cand.substr(1, cand.size() - 2);
    if (cand.empty()) {   // reported as UNKNOWN
        fnval[0] = '\0';
        return -1;
    }
    return fnset(f, cand.c_str(), cand.size());
}

int fn_search(fncall &f)
{
    switch (f.code) {
    case FN_INDEX:
    case FN_RINDEX:
    case FN_COUNT:
    case FN_SEARCH:
    case FN_RSEARCH:
        return dofind(f);
    case FN_PATTERN: {
        const char *s = f.a(0) ? f.a(0) : "";
        // The text is returned unchanged; this shared flag is what records that it is a pattern.
        itsapattern = 1;
        return fnset(f, s, std::strlen(s));
    }
    case FN_VERIFY:
    case FN_SPAN:
    case FN_BREAK:
        return doscan(f);
    case FN_WORD:
    case FN_SPLIT:
        return dowords(f);
    case FN_IPADDRESS:
        return doipaddress(f);
    case FN_KEYWORDVALUE:
        return dokwvalue(f);
    case FN_EMAILADDRESS:
        return doemail(f);
    default:
        return fnfail(f, "INTERNAL_ERROR");
    }
}
