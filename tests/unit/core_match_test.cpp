// The wildcard matcher in its anchored, path and search modes, and the pattern test.
#include "core/limits.h"
#include "core/strings.h"
#include "settings/set.h"
#include <gtest/gtest.h>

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
