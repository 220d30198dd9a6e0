// The wildcard matcher in its anchored, path and search modes, and the pattern test.
#include "core/limits.h"
#include "core/strings.h"
#include "settings/set.h"
#include <cctype>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char *pat, *str;
    int cs, opts, want;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << (c.pat ? c.pat : "null") << " ~ " << (c.str ? c.str : "null") << " cs=" << c.cs
        << " opts=" << c.opts;
}

class CoreMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CoreMatch, Result)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(qzmatch(c.pat, c.str, c.cs, c.opts), c.want)
        << "pattern " << (c.pat ? c.pat : "null") << " string " << (c.str ? c.str : "null")
        << " cs " << c.cs << " opts " << c.opts;
}

INSTANTIATE_TEST_SUITE_P(Anchored, CoreMatch, ::testing::Values(
    MatchCase{"*.txt", "a.txt", 1, 1, 1},
    MatchCase{"*.txt", "a.TXT", 1, 1, 0},
    MatchCase{"*.txt", "a.TXT", 0, 1, 1},
    MatchCase{"", "", 1, 0, 1},
    MatchCase{nullptr, "abc", 1, 0, 1},
    MatchCase{"*", "", 1, 0, 0},            // a non-empty pattern never matches ""
    MatchCase{"a*", "a", 1, 0, 1},
    MatchCase{"a**", "a", 1, 0, 1},
    MatchCase{"abc", "abc", 1, 0, 1},
    MatchCase{"abc", "abcd", 1, 0, 0},
    MatchCase{"ab?", "abcd", 1, 0, 0},
    MatchCase{"a?c", "abc", 1, 0, 1},
    MatchCase{"*a?c", "aabc", 1, 0, 1},     // the star gives the first a back
    MatchCase{"\\a", "ba", 1, 0, 0},
    MatchCase{"a\\*", "a*", 1, 0, 1},
    MatchCase{"a\\*", "ab", 1, 0, 0},
    MatchCase{"*.~[0-9]*~", "f.c.~12~", 1, 0, 1},
    MatchCase{"*.~[0-9]*~", "f.c~", 1, 0, 0},
    MatchCase{"*b*c", "abxc", 1, 0, 1},
    MatchCase{"*c", "abcbc", 1, 0, 1},
    // whatever follows a star, a dead end makes the star take one more character
    MatchCase{"*x?", "xaxb", 1, 0, 1},
    MatchCase{"*x[ab]", "xaxb", 1, 0, 1},
    MatchCase{"*a*x[ab]", "xaxaxb", 1, 0, 1},
    MatchCase{"*x\\?", "x?x?", 1, 0, 1},
    MatchCase{"*ab?", "abab", 1, 0, 0}
));

INSTANTIATE_TEST_SUITE_P(Sets, CoreMatch, ::testing::Values(
    MatchCase{"[a-c]x", "Bx", 0, 0, 1},
    MatchCase{"[a-c]x", "Bx", 1, 0, 0},
    MatchCase{"[-a]", "-", 1, 0, 0},        // a leading dash is no member
    MatchCase{"[-a]", "a", 1, 0, 1},
    MatchCase{"[\\-a]", "-", 1, 0, 1},
    MatchCase{"[a-]", "-", 1, 0, 0},
    MatchCase{"[!a]", "!", 1, 0, 1},        // no negation
    MatchCase{"[]", "a", 1, 0, 0},
    MatchCase{"[ab", "a", 1, 0, 0},         // not closed
    MatchCase{"*[ch]", "a.b.c", 1, 0, 1},
    MatchCase{"*.[ch]", "a.b.c", 1, 0, 1},  // the set retries from the star
    MatchCase{"*.[ch]", "a.b.x", 1, 0, 0},
    MatchCase{"x[c-a]", "xb", 1, 0, 0},     // inverted: only its ends
    MatchCase{"x[c-a]", "xa", 1, 0, 1}
));

INSTANTIATE_TEST_SUITE_P(Alternatives, CoreMatch, ::testing::Values(
    MatchCase{"{*.Z,*.gz,*.zip,*.ZIP}", "f.gz", 1, 1, 2},   // where ".gz" starts
    MatchCase{"{*.Z,*.gz,*.zip,*.ZIP}", "f.gzx", 1, 1, 0},
    MatchCase{"{*.Z,*.gz,*.zip,*.ZIP}", "f.ZIP", 1, 1, 2},
    MatchCase{"abc{d,e}f", "abcef", 1, 0, 1},
    MatchCase{"abc{d,e}f", "abcxabcdf", 1, 0, 0},   // anchored stays anchored
    MatchCase{"*.{c,h}", "x.h", 1, 2, 1},           // path mode: no dot-file trouble mid-name
    MatchCase{"{a,,b}", "b", 1, 0, 1},              // empty alternatives are ignored
    MatchCase{"{a\\,b,c}", "a,b", 1, 0, 1},
    MatchCase{"{x{y,z},w}", "xz", 1, 0, 1},
    MatchCase{"{a,b", "a", 1, 0, 0},                // unbalanced
    MatchCase{"{*[q]z,*b}", "ab", 1, 0, 2},         // a dead end in one alternative is not final
    MatchCase{"x?{a,b}", "x[b", 1, 0, 1}            // matched text is taken literally
));

INSTANTIATE_TEST_SUITE_P(Search, CoreMatch, ::testing::Values(
    MatchCase{"b?d", "abcde", 1, 4, 2},
    MatchCase{"^b", "abc", 1, 4, 0},
    MatchCase{"^a", "abc", 1, 4, 1},
    MatchCase{"c$", "abc", 1, 4, 3},
    MatchCase{"b$", "abc", 1, 4, 0},
    MatchCase{"x", "abc", 1, 4, 0},
    MatchCase{"^abc$", "abc", 1, 4, 1},
    MatchCase{"^abc$", "abcd", 1, 4, 0},
    MatchCase{"*.{jpg,jpeg,gif}$", "a.b.jpeg", 1, 4, 1},
    MatchCase{"*.{jpg,jpeg,gif}$", "a.jpg.txt", 1, 4, 0},
    MatchCase{"B", "abcb", 0, 4, 2},
    MatchCase{"x[ab]", "xcxa", 1, 4, 3},            // where the found text starts
    MatchCase{"^ab{c,d}", "abxabc", 1, 4, 0}
));

INSTANTIATE_TEST_SUITE_P(Paths, CoreMatch, ::testing::Values(
    MatchCase{"*", ".profile", 1, 2, 0},            // leading-dot rule
    MatchCase{"*", ".profile", 1, 3, 1},
    MatchCase{".*", ".profile", 1, 2, 1},
    MatchCase{"[.]*", ".profile", 1, 2, 1},
    MatchCase{"*", ".profile", 1, 0, 1},            // the rule is for path mode only
    MatchCase{"a*", "a/b", 1, 2, 0},
    MatchCase{"a*", "a/b", 1, 0, 1},
    MatchCase{"a/*", "a/b", 1, 2, 1},
    MatchCase{"*/b", "a/b", 1, 2, 1}
));

TEST(CoreMatchDot, TheSettingIsNotTheMatchersOwn)
{
    // The dot-file setting reaches the matcher only as the caller's option bit.
    int saved = matchdot;
    matchdot = 1;
    EXPECT_EQ(qzmatch("*", ".profile", 1, QZM_PATH), 0);
    EXPECT_EQ(qzmatch("*", ".profile", 1, QZM_PATH | QZM_DOTOK), 1);
    matchdot = saved;
}

TEST(CoreMatchLong, PatternsWithManyStarsAnswerWithoutCrashing)
{
    // As long as a command can hold: a star nests one call, a text nests none.
    std::string pat, str(20000, 'a');
    for (int i = 0; i < 16000; i++)
        pat += "*?";
    pat += "b";
    EXPECT_EQ(qzmatch(pat.c_str(), str.c_str(), 1, 0), 0);
    EXPECT_EQ(qzmatch("*?*?*?*?*?*?*?*?b", str.c_str(), 1, 0), 0);   // runs out fast
    str.back() = 'b';
    EXPECT_EQ(qzmatch("*?*?*?*?*?*?*?*?b", str.c_str(), 1, 0), 1);
}

TEST(CoreMatchLong, ASetAfterAStarIsRetriedAlongAnyLength)
{
    // The set fails once per "xa" pair before the "xb" at the end; each failure retries.
    for (int reps : {900, 1100, 50000}) {
        std::string str;
        for (int i = 0; i < reps; i++)
            str += "xa";
        str += "xb";
        EXPECT_EQ(qzmatch("x[b]", str.c_str(), 1, QZM_SEARCH), 2 * reps + 1) << reps;
        EXPECT_EQ(qzmatch("*x[b]", str.c_str(), 1, 0), 1) << reps;
        EXPECT_EQ(qzmatch("*x[c]", str.c_str(), 1, 0), 0) << reps;
    }
}

TEST(CoreMatchLong, AlternativesNestedPastTheLimitDoNotMatch)
{
    auto nested = [](int n) { return std::string(n, '{') + "a" + std::string(n, '}'); };
    EXPECT_EQ(qzmatch(nested(50).c_str(), "a", 1, 0), 1);
    EXPECT_EQ(qzmatch(nested(QZ_MATCHDEPTH + 5).c_str(), "a", 1, 0), 0);
}

// A pattern of more groups than the matcher may try in all their combinations: those
// whose start cannot begin the string are ruled out as a whole, so the one that fits is
// reached (it is the last combination in order) and a name that fits none is refused.
TEST(CoreMatchLong, ManyGroupsReachTheCombinationThatFits)
{
    std::string pat;
    for (int i = 0; i < 17; i++)
        pat += "{a,b}";
    ASSERT_GT(1 << 17, QZ_MATCHTRIES);
    for (int opts : {0, QZM_PATH}) {
        EXPECT_EQ(qzmatch(pat.c_str(), std::string(17, 'b').c_str(), 1, opts), 1) << opts;
        EXPECT_EQ(qzmatch(pat.c_str(), (std::string(16, 'b') + "a").c_str(), 1, opts), 1) << opts;
        EXPECT_EQ(qzmatch(pat.c_str(), (std::string(16, 'b') + "c").c_str(), 1, opts), 0) << opts;
        EXPECT_EQ(qzmatch(pat.c_str(), std::string(17, 'B').c_str(), 0, opts), 1) << opts;
    }
}

// ---- Against fnmatch(3) over generated patterns and strings.
//
// Patterns are made of literals, escaped pattern characters, "?", stars, sets and ranges,
// and sets led by "!" or "^" (members here: fnmatch gets them with that member moved to
// the end). Sets never hold "." or "/", so where this matcher lets a set begin a dot
// name and fnmatch does not, no set can take the dot anyway.
struct Gen {
    std::mt19937 rng;
    bool upper;        // letters of both cases
    bool slashes;      // "/" in literals and strings
    explicit Gen(unsigned seed, bool up = false, bool sl = false) : rng(seed), upper(up), slashes(sl) {}
    int pick(int n) { return (int)(rng() % (unsigned)n); }
    char letter() { return "abx"[pick(3)] - (upper && pick(2) ? 32 : 0); }
    char strchar()
    {
        int k = pick(slashes ? 9 : 8);
        return k < 5 ? letter() : ".!*/"[k - 5];
    }
    // One set, and its spelling for fnmatch: its "!" and "^" members go last there.
    void set(std::string &ours, std::string &ref)
    {
        std::vector<std::string> units;
        if (!pick(4))
            units.push_back(pick(2) ? "!" : "^");
        bool plain = false;   // a letter or a range: the set is more than "!" and "^"
        for (int n = 1 + pick(3); n > 0 || !plain; n--) {
            int k = pick(3);
            if (k == 1) {
                units.push_back("!");
            } else if (k == 0) {
                units.push_back(std::string(1, letter()));
                plain = true;
            } else {
                const char *r[] = {"a-b", "a-x", "b-x"};
                std::string t = r[pick(3)];
                if (upper && pick(2))
                    for (char &c : t)
                        c = (char)toupper((unsigned char)c);
                units.push_back(t);
                plain = true;
            }
        }
        std::string body, marks;
        ours += "[";
        for (const std::string &u : units) {
            ours += u;
            (u == "!" || u == "^" ? marks : body) += u;
        }
        ours += "]";
        ref += "[" + body + marks + "]";
    }
    void pattern(std::string &ours, std::string &ref)
    {
        for (int n = 1 + pick(6); n > 0; n--) {
            int k = pick(10);
            if (k < 3) {
                ours += '*', ref += '*';
            } else if (k < 5) {
                ours += '?', ref += '?';
            } else if (k < 7) {
                set(ours, ref);
            } else if (k < 8) {
                const char *e[] = {"\\*", "\\?", "\\[", "\\a"};
                std::string t = e[pick(4)];
                ours += t, ref += t;
            } else {
                char c = pick(5) ? letter() : slashes && pick(2) ? '/' : '.';
                ours += c, ref += c;
            }
        }
    }
    // A string made to fit the pattern often, then perhaps spoiled by one change.
    std::string text(const std::string &pat)
    {
        std::string s;
        if (pick(3) == 0) {
            for (int n = 1 + pick(9); n > 0; n--)
                s += strchar();
            return s;
        }
        for (size_t i = 0; i < pat.size(); i++) {
            char c = pat[i];
            if (c == '*') {
                for (int n = pick(4); n > 0; n--)
                    s += strchar();
            } else if (c == '?') {
                s += strchar();
            } else if (c == '\\') {
                s += pat[++i];
            } else if (c == '[') {
                size_t e = pat.find(']', i);
                s += pat[i + 1 + pick((int)(e - i - 1))];   // a member, or a range's dash
                i = e;
            } else {
                s += c;
            }
        }
        if (!s.empty() && pick(3) == 0)
            s[pick((int)s.size())] = strchar();
        if (s.empty())
            s = "a";
        return s;
    }
};

std::string lowered(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

struct Mode {
    const char *name;
    int cs, opts, fnflags;
    bool upper, slashes;
};

void PrintTo(const Mode &m, std::ostream *os)
{
    *os << m.name;
}

class CoreMatchFnmatch : public ::testing::TestWithParam<Mode> {};

TEST_P(CoreMatchFnmatch, AgreesOverGeneratedTable)
{
    const Mode &m = GetParam();
    Gen g(20260101u + (unsigned)m.opts * 7 + (unsigned)m.cs, m.upper, m.slashes);
    int fits = 0, misses = 0, wrong = 0;
    for (int i = 0; i < 600 && wrong < 20; i++) {
        std::string pat, ref;
        g.pattern(pat, ref);
        for (int j = 0; j < 12; j++) {
            std::string s = g.text(pat);
            // Without case both sides are lowered for fnmatch: a member of either case
            // stands for both.
            bool want = m.cs ? fnmatch(ref.c_str(), s.c_str(), m.fnflags) == 0
                             : fnmatch(lowered(ref).c_str(), lowered(s).c_str(), m.fnflags) == 0;
            bool got = qzmatch(pat.c_str(), s.c_str(), m.cs, m.opts) != 0;
            (want ? fits : misses)++;
            if (got != want) {
                wrong++;
                ADD_FAILURE() << "pattern \"" << pat << "\" string \"" << s << "\": fnmatch says "
                              << want << " with \"" << ref << "\"";
            }
        }
    }
    // The table is worth something only if it holds plenty of both answers.
    EXPECT_GT(fits, 500);
    EXPECT_GT(misses, 500);
}

INSTANTIATE_TEST_SUITE_P(CoreMatch, CoreMatchFnmatch, ::testing::Values(
    Mode{"Anchored", 1, 0, 0, false, false},
    Mode{"AnchoredSlashes", 1, 0, 0, false, true},
    Mode{"NoCase", 0, 0, 0, true, false},
    Mode{"Path", 1, QZM_PATH, FNM_PATHNAME | FNM_PERIOD, false, true},
    Mode{"PathDotNames", 1, QZM_PATH | QZM_DOTOK, FNM_PATHNAME, false, true},
    Mode{"PathNoCase", 0, QZM_PATH, FNM_PATHNAME | FNM_PERIOD, true, true}),
    [](const auto &i) { return std::string(i.param.name); });

// Search mode finds the earliest place where the pattern fits, as trying fnmatch at
// each place in turn does.
TEST(CoreMatchFnmatchSearch, FindsTheEarliestPlace)
{
    Gen g(4242u);
    int wrong = 0, found = 0;
    for (int i = 0; i < 1500 && wrong < 20; i++) {
        std::string pat, ref;
        g.pattern(pat, ref);
        if (pat[0] == '*')
            continue;   // a leading star answers 1 wherever the match is
        std::string s = g.text(pat);
        s = std::string(g.pick(4), 'x') + s + std::string(g.pick(3), 'b');
        int want = 0;
        for (size_t at = 0; at < s.size() && !want; at++)
            if (fnmatch((ref + "*").c_str(), s.c_str() + at, 0) == 0)
                want = (int)at + 1;
        found += want > 0;
        int got = qzmatch(pat.c_str(), s.c_str(), 1, QZM_SEARCH);
        if (got != want) {
            wrong++;
            ADD_FAILURE() << "pattern \"" << pat << "\" in \"" << s << "\": at " << got
                          << ", fnmatch from " << want;
        }
    }
    EXPECT_GT(found, 300);
}

// Alternatives match as the patterns they stand for: each non-empty alternative in the
// group's place, any of them matching (fnmatch over the expansions).
TEST(CoreMatchFnmatchAlternatives, MatchAsTheirExpansions)
{
    for (const Mode &m : {Mode{"Anchored", 1, 0, 0, false, false},
                          Mode{"Path", 1, QZM_PATH, FNM_PATHNAME | FNM_PERIOD, false, true}}) {
        Gen g(777u + (unsigned)m.opts, false, m.slashes);
        int wrong = 0, fits = 0;
        for (int i = 0; i < 800 && wrong < 20; i++) {
            // head {a1,a2[,a3]} tail, an alternative sometimes empty
            std::string head, rhead, tail, rtail;
            std::vector<std::pair<std::string, std::string>> alts;
            if (g.pick(2))
                g.pattern(head, rhead);
            for (int n = 2 + g.pick(2); n > 0; n--) {
                std::string a, ra;
                if (g.pick(6))
                    g.pattern(a, ra);
                alts.emplace_back(a, ra);
            }
            if (g.pick(2))
                g.pattern(tail, rtail);
            std::string pat = head + "{";
            for (size_t k = 0; k < alts.size(); k++)
                pat += (k ? "," : "") + alts[k].first;
            pat += "}" + tail;
            for (int j = 0; j < 8; j++) {
                const auto &pick = alts[(size_t)g.pick((int)alts.size())];
                std::string s = g.text(head + pick.first + tail);
                bool want = false;
                for (const auto &a : alts)
                    want |= !a.first.empty() &&
                            fnmatch((rhead + a.second + rtail).c_str(), s.c_str(), m.fnflags) == 0;
                fits += want;
                bool got = qzmatch(pat.c_str(), s.c_str(), m.cs, m.opts) != 0;
                if (got != want) {
                    wrong++;
                    ADD_FAILURE() << m.name << " pattern \"" << pat << "\" string \"" << s
                                  << "\": expansions say " << want;
                }
            }
        }
        EXPECT_GT(fits, 500) << m.name;
    }
}

// Texts of 20,000 characters against patterns that make a matcher trying every way a
// star could split the text run for ever; the answers are known by construction.
TEST(CoreMatchLong, StarsOverLongTextsAnswer)
{
    const std::string as(20000, 'a');
    std::string xa, xab;
    for (int i = 0; i < 10000; i++)
        xa += "xa";
    xab = xa.substr(0, xa.size() - 1) + "b";   // ...xaxb
    struct Case {
        const char *pat;
        const std::string *str;
        int opts, want;
    };
    const Case cases[] = {
        {"*a*a*a*a*a*a*b", &as, 0, 0},
        {"*a*a*a*a*a*a*a", &as, 0, 1},
        {"*a*a*a*a*a*a*b", &as, QZM_PATH, 0},
        {"*?*?*?*?*?*?*[b]", &as, 0, 0},
        {"{*a*a*a*c,*a*a*a*b,*a*a*a*a}", &as, 0, 1},
        {"*x?", &xab, 0, 1},
        {"*x[ab]", &xab, 0, 1},
        {"*a*x[ab]", &xab, 0, 1},
        {"*x[c]", &xab, 0, 0},
        {"*x*x*x*x*xc", &xab, 0, 0},
        {"*x*a*x?", &xab, QZM_PATH, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qzmatch(c.pat, c.str->c_str(), 1, c.opts), c.want) << c.pat;
    EXPECT_EQ(qzmatch("x*[b]", xab.c_str(), 1, QZM_SEARCH), 1);
    EXPECT_EQ(qzmatch("xb", xab.c_str(), 1, QZM_SEARCH), (int)xab.size() - 1);
}

TEST(CoreIspattern, Cases)
{
    struct Case { const char *s; int want; };
    const Case cases[] = {
        {"abc\\*", 0}, {"a[b", 1}, {"abc$", 1}, {"^x", 1}, {"abc", 0}, {"a?", 1},
        {"a{b", 1}, {"a\\{b", 0}, {"a$b", 0}, {"a\\$", 0}, {"", 0}, {"a\\", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ispattern(c.s), c.want) << c.s;
}

}  // namespace
