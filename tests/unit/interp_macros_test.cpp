// The macro table and variables: case-insensitive names kept in order, unique
// abbreviations, associative elements, \%x variables, argument splitting and SHIFT.
#include "tests/unit/interp_fixture.h"
#include "core/strings.h"
#include "conn/connections.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Macros : public InterpStack {
protected:
    static std::string value(const char *name)
    {
        int x = mxlook(mactab, name, nmac);
        return x < 0 ? std::string("(none)") : std::string(mactab[x].value);
    }
};

TEST_F(Macros, NamesAreCaseInsensitiveAndSorted)
{
    ASSERT_GE(addmac("Zeta", "1"), 0);
    ASSERT_GE(addmac("alpha", "2"), 0);
    ASSERT_GE(addmac("Mid", "3"), 0);
    EXPECT_EQ(value("zeta"), "1");
    ASSERT_GE(addmac("ZETA", "4"), 0);   // replaces, no second row
    EXPECT_EQ(nmac, 3);
    EXPECT_EQ(value("Zeta"), "4");
    EXPECT_STREQ(mactab[0].name, "alpha");
    EXPECT_STREQ(mactab[1].name, "Mid");
    EXPECT_STREQ(mactab[2].name, "Zeta");
}

TEST_F(Macros, AbbreviationsAndAmbiguity)
{
    ASSERT_GE(addmac("fast", "a"), 0);
    ASSERT_GE(addmac("fatal", "b"), 0);
    ASSERT_GE(addmac("fatality", "c"), 0);
    EXPECT_EQ(mlook(mactab, "fa", nmac), -2);
    EXPECT_EQ(mlook(mactab, "fas", nmac), mxlook(mactab, "fast", nmac));
    EXPECT_EQ(mlook(mactab, "fatal", nmac), mxlook(mactab, "fatal", nmac));
    EXPECT_EQ(mlook(mactab, "fatali", nmac), mxlook(mactab, "fatality", nmac));
    EXPECT_EQ(mlook(mactab, "fx", nmac), -1);
    EXPECT_EQ(mlook(mactab, "", nmac), -3);
    EXPECT_EQ(mxlook(mactab, "fas", nmac), -1);
}

TEST_F(Macros, EmptyValueUndefines)
{
    EXPECT_EQ(addmac("nothing", ""), 0);
    EXPECT_EQ(nmac, 0);
    ASSERT_GE(addmac("gone", "x"), 0);
    EXPECT_EQ(addmac("gone", nullptr), 0);
    EXPECT_EQ(mxlook(mactab, "gone", nmac), -1);
    EXPECT_EQ(addmac("", "x"), -1);
    EXPECT_EQ(delmac("missing", 1), -1);
}

TEST_F(Macros, AssociativeElementsAreExact)
{
    ASSERT_GE(addmac("color<Red>", "1"), 0);
    ASSERT_GE(addmac("color<red>", "2"), 0);
    EXPECT_EQ(nmac, 2);
    EXPECT_EQ(isaa("color<red>"), 1);
    EXPECT_EQ(isaa("color"), 0);
    EXPECT_EQ(delmac("color<Red>", 0), 0);
    EXPECT_EQ(mxxlook(mactab, "color<red>", nmac), 0);
}

TEST_F(Macros, PercentVariablesFoldCase)
{
    ASSERT_EQ(addmac("%A", "upper"), 0);
    EXPECT_STREQ(g_var['a'], "upper");
    ASSERT_EQ(delmac("\\%a", 0), 0);
    EXPECT_EQ(g_var['a'], nullptr);
    EXPECT_EQ(addmac("%", "x"), -1);
}

TEST_F(Macros, DigitVariablesFollowTheArgumentVector)
{
    ASSERT_GE(addmac("m", "echo"), 0);
    char args[] = "a b";
    ASSERT_EQ(dodo(mxlook(mactab, "m", nmac), args, 0), 1);
    ASSERT_EQ(addmac("%3", "third"), 0);
    EXPECT_STREQ(m_arg[maclvl][3], "third");
    EXPECT_STREQ(m_xarg[maclvl][3], "third");
}

struct Split {
    const char *text;
    std::vector<std::string> words;
};

void PrintTo(const Split &s, std::ostream *os) { *os << s.text; }

class Words : public ::testing::TestWithParam<Split> {};

TEST_P(Words, SplitIntoArguments)
{
    std::vector<char> text(GetParam().text, GetParam().text + std::strlen(GetParam().text) + 1);
    char *list[11];
    int n = xwords(text.data(), 10, list, 0);
    std::vector<std::string> got;
    for (int i = 1; i <= n; i++)
        got.emplace_back(list[i]);
    EXPECT_EQ(got, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Words,
    ::testing::Values(Split{"one two  three", {"one", "two", "three"}},
                      Split{"{two words} third", {"two words", "third"}},
                      Split{"{a b}c d", {"{a b}c d"}},
                      Split{"x{a b}y z", {"x{a b}y", "z"}},
                      Split{"  \t ", {}},
                      Split{"\"quoted text\" next", {"quoted text", "next"}}));

TEST_F(Macros, ShiftMovesArgumentsDown)
{
    ASSERT_GE(addmac("m", "echo"), 0);
    char args[] = "a b c d";
    ASSERT_EQ(dodo(mxlook(mactab, "m", nmac), args, 0), 1);
    EXPECT_EQ(macargc[maclvl], 5);
    EXPECT_EQ(doshift(2), 1);
    EXPECT_STREQ(m_arg[maclvl][1], "c");
    EXPECT_STREQ(m_arg[maclvl][2], "d");
    EXPECT_EQ(m_arg[maclvl][3], nullptr);
    EXPECT_EQ(macargc[maclvl], 3);
    EXPECT_EQ(doshift(-1), 0);
    EXPECT_EQ(doshift(9), 1);   // more than there are: all of them
    EXPECT_EQ(macargc[maclvl], 1);
    EXPECT_EQ(m_arg[maclvl][1], nullptr);
}

}  // namespace

namespace {

TEST_F(Macros, LargeTableStaysSortedAndFindsEveryName)
{
    // Names given out of order, in mixed case, with "_" that sorts before letters.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; i++) {
        unsigned h = (unsigned)i * 2654435761u;
        std::string n = (h & 1 ? "M" : "m") + std::to_string(h % 100000) + (h & 2 ? "_x" : "y");
        names.push_back(n);
        ASSERT_GE(addmac(n.c_str(), n.c_str()), 0);
    }
    for (int i = 1; i < nmac; i++)
        ASSERT_LT(qzstrcmp(mactab[i - 1].name, mactab[i].name, -1, 0), 0) << i;
    for (const auto &n : names) {
        int x = mxlook(mactab, n.c_str(), nmac);
        ASSERT_GE(x, 0) << n;
        EXPECT_EQ(qzstrcmp(mactab[x].value, n.c_str(), -1, 0), 0);
        EXPECT_EQ(mlook(mactab, n.c_str(), nmac), x);
    }
    EXPECT_EQ(mxlook(mactab, "m", nmac), -1);
    EXPECT_EQ(mlook(mactab, "m", nmac), -2);
    EXPECT_EQ(mlook(mactab, "zzz", nmac), -1);
}

TEST_F(Macros, FullTableRefusesNewNamesOnly)
{
    char name[16];
    for (int i = 0; i < MAC_MAX; i++) {
        snprintf(name, sizeof name, "n%05d", i);   // ascending: each goes at the end
        ASSERT_GE(addmac(name, "v"), 0) << name;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(addmac("extra", "v"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "?Macro table overflow\n");
    EXPECT_EQ(nmac, MAC_MAX);
    EXPECT_GE(addmac("n00007", "changed"), 0);
    EXPECT_STREQ(mactab[mxlook(mactab, "N00007", nmac)].value, "changed");
}

}  // namespace

namespace {

TEST_F(Macros, CheckedHostCommandsCannotLeaveOnMacros)
{
    apcactive = 1;
    apcstatus = 0;
    EXPECT_EQ(addmac("on_exit", "run rm -rf x"), -1);
    EXPECT_EQ(addmac("ON_CLOSE", "x"), -1);
    EXPECT_GE(addmac("harmless", "x"), 0);
    apcstatus = 2;   // UNCHECKED: the user chose to give the host the wider rights
    EXPECT_GE(addmac("on_exit", "echo bye"), 0);
    apcactive = 0;
    apcstatus = 0;
    EXPECT_GE(addmac("on_close", "echo closed"), 0);
}

}  // namespace
