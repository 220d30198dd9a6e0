// The parser state stack: 64 levels, and a half-parsed command that goes on from the
// same field after a nested one ran.
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/loop.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Checks the parser's state stack and cmsecret, which decides whether a command line carries a
// password. The stack tests work on the parser's global state: each sets the parser up anew,
// pushes levels and pops back to the top level, so the next test does not start inside a nested
// command. The password test needs no such state and simply compares a table of command lines with
// the expected answers.
TEST(StateStack, SixtyFourLevelsThenFull)
{
    ASSERT_EQ(cmsetup(), 0);
    cmini(0);
    int pushed = 0;
    // The bound of 70 ends the loop even if cmpush never reports a full stack.
    while (pushed < 70 && cmpush() == 0)
        pushed++;
    EXPECT_EQ(pushed, 64);
    EXPECT_EQ(cmpush(), -1);
    int depth = 0;
    while ((depth = cmpop()) >= 0) {
    }
    EXPECT_EQ(cmpop(), -1);
}

TEST(StateStack, InterruptedCommandContinuesFromItsField)
{
    ASSERT_EQ(cmsetup(), 0);
    int saved = xcmdsrc;
    xcmdsrc = 1;   // a command file: the buffer is the text
    cmini(0);
    qzstrncpy(cmdbuf, "first second third", CMDBL);
    char *s = nullptr;
    ASSERT_GE(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "first");
    ASSERT_EQ(cmpush(), 0);
    // This text replaces the buffer only for the pushed level; reading "second" after the pop
    // proves that the outer text and position survived.
    qzstrncpy(cmdbuf, "other", CMDBL);
    ASSERT_GE(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "other");
    EXPECT_EQ(cmpop(), -1);   // back at the top level
    ASSERT_GE(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "second");
    xcmdsrc = saved;
}

}   // namespace

namespace {

struct Secret {
    const char *command;
    bool secret;
};

// Abbreviated keywords count too: "rem l joe pw" is secret. In a URL, olga:pw@ is secret, but
// olga:@ has an empty password and is not.
const Secret secret_cases[] = {
    {"login joe pw", true},           {"remote login joe pw", true},
    {"ftp user joe pw", true},        {"http /password:pw get x", true},
    {"http /passw=pw get x", true},   {"set auth k4 password x", true},
    {"echo hello", false},            {"echo logbook", false},
    {"send /pa x", false},          {"copy a b c d login", false},
    {"rem l joe pw", true},           {"remote log joe pw", true},
    {"remote delete l", false},
    {"set login userid olga", false},  {"set login u olga", false},
    {"set login prompt {Password:}", false}, {"SET LOGIN PR http://a:b@c", false},
    {"set login", false},             {"set login password pw", true},
    {"set login pa pw", true},        {"set login p pw", true},
    {"set login \\%a pw", true},       {"set server login olga pw", true},
    {"http get http://olga:pw@host/x", true}, {"ftp open ftp://olga:pw@host", true},
    {"http get http://olga@host/x", false},   {"http get http://host/a:b@c", true},
    {"http get http://olga:@host/x", false},  {"echo a:b@c", false},
};

TEST(Secrets, CommandsThatCarryAPassword)
{
    for (const Secret &c : secret_cases)
        EXPECT_EQ(cmsecret(c.command), c.secret) << c.command;
}

}   // namespace
