// Keyword lookup: whole words, unique abbreviations, ambiguity, the last-row rule,
// narrowing on large tables, the cache, exact and reverse lookups.
#include "cmd/parser.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <climits>
#include <cctype>
#include <string>

namespace {

enum { XCD = 1, XCHK, XCOM, XCON, XCONT, XCOPY, XDEF, XDO, XECHO, XELSE, XEXIT, XIF, XSEND, XSET };

// Shaped like the command table around "c": the "co" abbreviation row stands after
// "continue", so it never makes "co" unique.
constexpr kwentry ctab[] = {
    {"c", XCON, KW_HIDDEN | KW_ABBREV},
    {"cd", XCD, 0},
    {"check", XCHK, 0},
    {"comment", XCOM, 0},
    {"connect", XCON, KW_CONNECT},
    {"continue", XCONT, 0},
    {"co", XCON, KW_HIDDEN | KW_ABBREV},
    {"cop", XCOPY, KW_HIDDEN | KW_ABBREV},
    {"copy", XCOPY, 0},
    {"def", XDEF, KW_HIDDEN | KW_ABBREV},
    {"define", XDEF, 0},
    {"do", XDO, 0},
    {"echo", XECHO, 0},
    {"else", XELSE, 0},
    {"exit", XEXIT, 0},
    {"if", XIF, 0},
    {"send", XSEND, 0},
    {"set", XSET, 0},
    {"", 0, 0},
};
constexpr int nctab = (int)(sizeof(ctab) / sizeof(ctab[0])) - 1;

struct Case {
    const char *word;
    int value;
    int index;   // -1: index must stay untouched
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << '"' << c.word << '"';
}

class Lookup : public testing::TestWithParam<Case> {};

TEST_P(Lookup, GivesValueAndIndex)
{
    const Case &c = GetParam();
    int idx = -77;
    EXPECT_EQ(lookup(ctab, c.word, nctab, &idx), c.value) << c.word;
    EXPECT_EQ(idx, c.index < 0 ? -77 : c.index) << c.word;
}

INSTANTIATE_TEST_SUITE_P(
    Words, Lookup,
    testing::Values(Case{"c", XCON, 0},          // its own abbreviation row
                    Case{"co", -2, 3},           // ambiguous, index of "comment"
                    Case{"cop", XCOPY, 7},       // through the "cop" row
                    Case{"comment", XCOM, 3}, Case{"COMMENT", XCOM, 3},
                    Case{"comm", XCOM, 3}, Case{"conn", XCON, 4},
                    Case{"cont", XCONT, 5},
                    Case{"copyx", -1, -1},       // longer than every row
                    Case{"se", -2, 16},          // send and set
                    Case{"sen", XSEND, 16},
                    Case{"s", -2, 16},
                    Case{"e", -2, 12},
                    Case{"ex", XEXIT, 14},
                    Case{"b", -1, -1}, Case{"zz", -1, -1}, Case{"/x", -1, -1},
                    Case{"", -3, -1}),
    [](const testing::TestParamInfo<Case> &i) { return qztest::case_name(i.index, i.param.word); });

TEST(LookupEdges, NullWordAndNoRowsGiveMinus3)
{
    int idx = 5;
    EXPECT_EQ(lookup(ctab, nullptr, nctab, &idx), -3);
    EXPECT_EQ(lookup(ctab, "cd", 0, &idx), -3);
    EXPECT_EQ(lookup(ctab, "cd", -1, &idx), -3);
    EXPECT_EQ(idx, 5);
    EXPECT_EQ(lookup(ctab, "cd", nctab, nullptr), XCD);   // null index is allowed
}

TEST(LookupEdges, LastCountedRowIsNeverAmbiguous)
{
    // "se" is ambiguous in the whole table but, counted up to "send" only, "s" and
    // "se" both reach the last row and match it; the rows beyond the count are unseen.
    int idx = -1;
    EXPECT_EQ(lookup(ctab, "se", 17, &idx), XSEND);
    EXPECT_EQ(idx, 16);
    EXPECT_EQ(lookup(ctab, "set", 17, &idx), -1);
}

TEST(LookupEdges, SmallTableWithoutNarrowing)
{
    constexpr kwentry t[] = {{"bar", 1, 0}, {"baz", 2, 0}, {"foo", 3, 0}, {"", 0, 0}};
    int before = xxhits;
    EXPECT_EQ(lookup(t, "f", 3, nullptr), 3);
    EXPECT_EQ(lookup(t, "ba", 3, nullptr), -2);
    EXPECT_EQ(lookup(t, "bar", 3, nullptr), 1);
    EXPECT_EQ(xxhits, before);
}

TEST(LookupEdges, NarrowingOnALargeTableFindsEveryRow)
{
    // One row per letter pair: narrowing must land on the first row of each letter.
    static kwentry big[26 * 3 + 1];
    static std::string names[26 * 3];
    int n = 0;
    for (char a = 'a'; a <= 'z'; a++) {
        for (char b : {'a', 'm', 'z'}) {
            names[n] = std::string(1, a) + b + "word";
            big[n] = {names[n].c_str(), n, 0};
            n++;
        }
    }
    big[n] = {"", 0, 0};
    for (int i = 0; i < n; i++) {
        int idx = -1;
        std::string upper = names[i];
        upper[0] = (char)std::toupper((unsigned char)upper[0]);
        EXPECT_EQ(lookup(big, upper.c_str(), n, &idx), i) << names[i];
        EXPECT_EQ(idx, i);
        EXPECT_EQ(lookup(big, names[i].substr(0, 2).c_str(), n, nullptr), i);
        EXPECT_EQ(lookup(big, names[i].substr(0, 1).c_str(), n, nullptr), -2);
    }
    EXPECT_GT(xxhits, 0);
}

// The lookup statistics of a long session stop at their largest value
// instead of overflowing.
TEST(LookupEdges, StatisticsStopAtTheirLimit)
{
    int saved[] = {lucalls, luhits, xxhits, luloop};
    lucalls = luhits = xxhits = luloop = INT_MAX;
    EXPECT_EQ(lookup(ctab, "if", nctab, nullptr), XIF);
    EXPECT_EQ(lucalls, INT_MAX);
    EXPECT_EQ(luloop, INT_MAX);
    lucalls = saved[0];
    luhits = saved[1];
    xxhits = saved[2];
    luloop = saved[3];
}

TEST(LookupCache, HitOnlyForTheExactCaseAndTable)
{
    int saved = lusize;
    ASSERT_EQ(luadd(ctab, nctab, "if"), 0);
    int hits = luhits;
    int idx = -1;
    EXPECT_EQ(lookup(ctab, "if", nctab, &idx), XIF);
    EXPECT_EQ(idx, 15);
    EXPECT_EQ(luhits, hits + 1);
    EXPECT_EQ(lookup(ctab, "IF", nctab, &idx), XIF);   // found by the scan instead
    EXPECT_EQ(idx, 15);
    EXPECT_EQ(luhits, hits + 1);
    constexpr kwentry other[] = {{"if", 99, 0}};
    EXPECT_EQ(lookup(other, "if", 1, nullptr), 99);   // another table misses the cache
    lusize = saved;
}

TEST(LookupCache, FillTakesTheHotWordsOfTheTablesThatExist)
{
    int saved = lusize;
    lusize = 0;
    luinit(ctab, nctab, nullptr, 0, nullptr, 0, nullptr, 0);
    // if goto incr def _assign echo do _getargs _putargs asg else: 11 command words.
    EXPECT_EQ(lusize, 11);
    EXPECT_STREQ(lucmd[0], "if");
    EXPECT_EQ(luval[0], XIF);
    EXPECT_EQ(luval[3], XDEF);   // "def" through its abbreviation row
    EXPECT_EQ(luidx[3], 9);
    EXPECT_EQ(luval[1], -1);     // "goto" is not in this table
    lusize = saved;
}

// Once a table is one of the fixed ones, results are remembered by word: a remembered
// result must still depend on the row count, keep an ambiguity's row and leave the
// caller's index alone on a miss, as the scan does.
TEST(LookupCache, RememberedResultsAreTheScansResults)
{
    int saved = lusize;
    lusize = 0;   // none of the words below is a hot word
    luinit(ctab, nctab, nullptr, 0, nullptr, 0, nullptr, 0);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round == 0 ? "first lookups" : "remembered");
        int idx = -1;
        EXPECT_EQ(lookup(ctab, "se", nctab, &idx), -2);
        EXPECT_EQ(idx, 16);
        EXPECT_EQ(lookup(ctab, "se", 17, &idx), XSEND);
        EXPECT_EQ(idx, 16);
        EXPECT_EQ(lookup(ctab, "set", 17, &idx), -1);
        idx = 77;
        EXPECT_EQ(lookup(ctab, "zzz", nctab, &idx), -1);
        EXPECT_EQ(idx, 77);
        EXPECT_EQ(lookup(ctab, "COP", nctab, &idx), XCOPY);
        EXPECT_EQ(idx, 7);
        EXPECT_EQ(lookup(ctab, "cop", nctab, &idx), XCOPY);
        EXPECT_EQ(idx, 7);
        EXPECT_EQ(lookup(ctab, "co", nctab, &idx), -2);
        EXPECT_EQ(idx, 3);
        // Longer than what is remembered: always scanned.
        EXPECT_EQ(lookup(ctab, "continuecontinuecontinue", nctab, &idx), -1);
    }
    lusize = saved;
}

TEST(XLookup, ExactWordsOnlyAndFoldsASingleCharacter)
{
    constexpr kwentry t[] = {{"set", 1, 0}, {"s", 2, 0}, {"Show", 3, 0}, {"", 0, 0}};
    char one[] = "S";
    int idx = -1;
    EXPECT_EQ(xlookup(t, one, 3, &idx), 2);
    EXPECT_STREQ(one, "s");
    EXPECT_EQ(idx, 1);
    char se[] = "se";
    EXPECT_EQ(xlookup(t, se, 3, &idx), -1);
    char show[] = "SHOW";
    EXPECT_EQ(xlookup(t, show, 3, &idx), 3);
    EXPECT_STREQ(show, "SHOW");
    char empty[] = "";
    EXPECT_EQ(xlookup(t, empty, 3, &idx), -3);
    EXPECT_EQ(xlookup(t, nullptr, 3, &idx), -3);
    EXPECT_EQ(xlookup(t, show, 0, &idx), -3);
}

TEST(RLookup, FirstRowWithTheValue)
{
    EXPECT_STREQ(rlookup(ctab, nctab, XCON), "c");
    EXPECT_STREQ(rlookup(ctab, nctab, XCOPY), "cop");
    EXPECT_STREQ(rlookup(ctab, nctab, XSET), "set");
    EXPECT_EQ(rlookup(ctab, nctab, 999), nullptr);
    EXPECT_EQ(rlookup(ctab, 0, XCD), nullptr);
}

// The walk every keyword table should pass: the first-letter order lookup relies on,
// no duplicate rows, and each abbreviation row standing for a full row of the table.
TEST(KeywordTable, WalkOfTheTestTable)
{
    for (int i = 0; i < nctab; i++) {
        ASSERT_NE(ctab[i].kwd, nullptr);
        ASSERT_NE(ctab[i].kwd[0], 0) << "empty row inside the count at " << i;
        if (i > 0) {
            int a = std::tolower((unsigned char)ctab[i - 1].kwd[0]);
            int b = std::tolower((unsigned char)ctab[i].kwd[0]);
            EXPECT_LE(a, b) << ctab[i].kwd;
        }
        for (int j = 0; j < i; j++)
            EXPECT_STRNE(ctab[i].kwd, ctab[j].kwd);
        if (ctab[i].flgs & KW_ABBREV) {
            bool found = false;
            for (int j = 0; j < nctab && !found; j++)
                found = ctab[j].kwval == ctab[i].kwval && !(ctab[j].flgs & (KW_ABBREV | KW_HIDDEN));
            EXPECT_TRUE(found) << ctab[i].kwd;
        }
    }
}

}  // namespace
