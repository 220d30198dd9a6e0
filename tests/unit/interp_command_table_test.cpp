// The top-level command table: the order lookup relies on, no duplicate rows,
// abbreviation rows that stand for a later keyword, and a handler for every code.
#include "interp/commands.h"
#include <gtest/gtest.h>
#include <cctype>
#include <set>
#include <string>

namespace {

std::string lower(const char *s)
{
    std::string r(s);
    for (auto &c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

TEST(CommandTable, RowsInUseAndEndRow)
{
    EXPECT_EQ(ncmd, 330);
    EXPECT_STREQ(cmdtab[ncmd].kwd, "");
    EXPECT_EQ(cmdtab[ncmd].kwval, 0);
    EXPECT_EQ(cmdtab[ncmd].flgs, 0);
}

TEST(CommandTable, GroupedByLowerCasedFirstCharacter)
{
    for (int i = 1; i < ncmd; i++) {
        unsigned char a = (unsigned char)std::tolower((unsigned char)cmdtab[i - 1].kwd[0]);
        unsigned char b = (unsigned char)std::tolower((unsigned char)cmdtab[i].kwd[0]);
        EXPECT_LE(a, b) << cmdtab[i - 1].kwd << " before " << cmdtab[i].kwd;
    }
}

TEST(CommandTable, NoDuplicateKeywords)
{
    std::set<std::string> seen;
    for (int i = 0; i < ncmd; i++) {
        ASSERT_NE(cmdtab[i].kwd[0], '\0') << "empty row " << i;
        EXPECT_TRUE(seen.insert(lower(cmdtab[i].kwd)).second) << cmdtab[i].kwd;
    }
}

TEST(CommandTable, CodesInRange)
{
    for (int i = 0; i < ncmd; i++) {
        EXPECT_GE(cmdtab[i].kwval, 0) << cmdtab[i].kwd;
        EXPECT_LT(cmdtab[i].kwval, CMDCODES) << cmdtab[i].kwd;
    }
}

// An abbreviation row is written out as a later full row with the same code.
TEST(CommandTable, AbbreviationRowsStandForALaterKeyword)
{
    for (int i = 0; i < ncmd; i++) {
        if (!(cmdtab[i].flgs & KW_ABBREV))
            continue;
        bool found = false;
        for (int j = i + 1; j < ncmd && !found; j++)
            found = cmdtab[j].kwval == cmdtab[i].kwval && !(cmdtab[j].flgs & KW_ABBREV);
        EXPECT_TRUE(found) << cmdtab[i].kwd;
    }
}

// Every command row reaches a handler; a help-only topic that no command row
// shares reaches none.
TEST(CommandTable, EveryCommandRowDispatches)
{
    std::set<int> commandcodes;
    for (int i = 0; i < ncmd; i++) {
        const kwentry &k = cmdtab[i];
        if (!(k.flgs & KW_TOPIC)) {
            commandcodes.insert(k.kwval);
            EXPECT_TRUE(dispatchable(k.kwval)) << k.kwd;
        }
    }
    for (int i = 0; i < ncmd; i++) {
        if ((cmdtab[i].flgs & KW_TOPIC) && !commandcodes.count(cmdtab[i].kwval)) {
            EXPECT_FALSE(dispatchable(cmdtab[i].kwval)) << cmdtab[i].kwd;
        }
    }
    EXPECT_FALSE(dispatchable(-1));
    EXPECT_FALSE(dispatchable(CMDCODES));
}

// What the order of the rows makes of short words typed at the prompt.
struct Abbrev {
    const char *word;
    int code;   // or a lookup status
};

void PrintTo(const Abbrev &a, std::ostream *os) { *os << a.word; }

class CommandTableLookup : public ::testing::TestWithParam<Abbrev> {};

TEST_P(CommandTableLookup, ResolvesAsTheOrderDecides)
{
    int idx = -1;
    EXPECT_EQ(lookup(cmdtab, GetParam().word, ncmd, &idx), GetParam().code) << GetParam().word;
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandTableLookup,
    ::testing::Values(Abbrev{"c", XXCON}, Abbrev{"co", -2}, Abbrev{"cop", XXCPY},
                      Abbrev{"comment", XXCOM}, Abbrev{"connect", XXCON},
                      Abbrev{"e", XXEXI}, Abbrev{"ex", XXEXI}, Abbrev{"exi", XXEXI},
                      Abbrev{"ec", XXECH}, Abbrev{"ECHO", XXECH}, Abbrev{"q", XXQUI},
                      Abbrev{"qu", -2}, Abbrev{"qui", XXQUI}, Abbrev{"s", XXSEN},
                      Abbrev{"se", -2}, Abbrev{"sh", XXSHO}, Abbrev{"h", XXHLP},
                      Abbrev{"help", XXHLP}, Abbrev{"intro", XXINT}, Abbrev{"l", XXLOG},
                      Abbrev{"st", -2}, Abbrev{"sta", XXSTA}, Abbrev{"status", XXSTATUS},
                      Abbrev{"function", XXFUNC}, Abbrev{"wuenzo", XXQUENZO},
                      Abbrev{"zz", -1}, Abbrev{"exiting", -1}),
    [](const ::testing::TestParamInfo<Abbrev> &info) {
        std::string name;
        for (const char *p = info.param.word; *p; p++)
            name += std::isalnum((unsigned char)*p) ? *p : '_';
        return name + "_" + std::to_string(info.index);
    });

TEST(CommandTable, NamesForMessages)
{
    EXPECT_STREQ(cmdname(XXSHE), "PUSH");
    EXPECT_STREQ(cmdname(XXCPY), "COPY");
    EXPECT_STREQ(cmdname(XXTYP), "TYPE");
    EXPECT_STREQ(cmdname(XXCOM), "COMMENT");
}

}  // namespace

// The one token table: each token that has its own row in the command table stands
// for that row's command, so the loop, HELP and the flags the dispatcher reads agree.
TEST(CommandTable, TokensStandForTheirRows)
{
    for (const tokcmd &t : tokcmds) {
        char word[2] = {t.tok, '\0'};
        for (int i = 0; i < ncmd; i++) {
            if (std::string(cmdtab[i].kwd) == word) {
                EXPECT_EQ(cmdtab[i].kwval, t.code) << word;
            }
        }
        EXPECT_EQ(tokcode(t.tok), t.code) << word;
    }
    EXPECT_EQ(tokcode('x'), CM_INVALID);
}
