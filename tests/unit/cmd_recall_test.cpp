// The parser state stack: 64 levels, and a half-parsed command that goes on from the
// same field after a nested one ran.
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/loop.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

TEST(StateStack, SixtyFourLevelsThenFull)
{
    ASSERT_EQ(cmsetup(), 0);
    cmini(0);
    int pushed = 0;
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
    qzstrncpy(cmdbuf, "other", CMDBL);
    ASSERT_GE(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "other");
    EXPECT_EQ(cmpop(), -1);   // back at the top level
    ASSERT_GE(cmfld("", "", &s, nullptr), 0);
    EXPECT_STREQ(s, "second");
    xcmdsrc = saved;
}

}   // namespace
