// HELP: every command of the command table has its topic (or is one of the few
// without), the texts follow their form, and the paging of long texts.
#include "settings/help.h"
#include "interp/commands.h"
#include "interp/functions.h"
#include "sys/timers.h"
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>

namespace {

// Internal, alias and unfinished commands that have no help of their own.
const std::set<int> nohelp = {XXLOGIN, XXLNOUT, XXPTY,  XXUNDCL, XXELS,  XXCLS,  XXNPSH,
                              XXNLCL,  XXTERM,  XXDEBUG, XXRCDUP, XXSITE, XXPASV, XXMACRO};

TEST(HelpTopics, EveryCommandHasHelp)
{
    for (int i = 0; i < ncmd; i++) {
        const kwentry &k = cmdtab[i];
        bool internal = k.kwd[0] == '_' || nohelp.count(k.kwval);
        EXPECT_EQ(hlpavail(k.kwval), internal ? 0 : 1) << k.kwd;
    }
}

TEST(HelpTopics, TokensReachATopic)
{
    for (const char *t = "!#(.;:<@^"; *t; t++)
        EXPECT_EQ(hlpavail(tokcode(*t)), 1) << *t;
}

// HELP FUNCTION has a text for every function but the one the help leaves out.
TEST(HelpTopics, EveryFunctionHasHelp)
{
    for (int i = 0; i < nfuncs; i++)
        EXPECT_EQ(fnhashelp(fnctab[i].kwval), fnctab[i].kwval != FN_DIMENSION) << fnctab[i].kwd;
}

// A long text on a 24-line screen: no prompt when it ends at the limit. Standard
// input is not a terminal here, so the more prompt answers yes by itself; what is
// checked is that every line comes and the text ends with its empty line.
TEST(HelpPrinters, LongTextComesWhole)
{
    cmd_rows = 24;
    const char *text[] = {"one", "two\nthree", "four", ""};
    EXPECT_EQ(cmsetup(), 0);
    cmini(0);
    std::memcpy(cmdbuf, "\r", 2);
    cmres();
    testing::internal::CaptureStdout();
    EXPECT_EQ(hmsga(text), 0);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\none\ntwo\nthree\nfour\n\n");
}

}  // namespace
