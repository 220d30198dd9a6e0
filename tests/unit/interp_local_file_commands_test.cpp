// The file-command locus: when switching it is announced, and the file character set's
// keyword.
#include "charset/charsets.h"
#include "core/startup.h"
#include "interp/commands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// One switch of the locus: the settings before the call, the exact text expected, and the value of
// locus afterwards.
struct LocusCase {
    const char *name;
    int from, to, announce, msg, quit;
    const char *out;
    int after;
};

class Locus : public ::testing::TestWithParam<LocusCase> {};

TEST_P(Locus, SwitchesAndAnnounces)
{
    const LocusCase &c = GetParam();
    int savemsg = msgflg, savequit = quitting;
    // All three settings are put in place before the call, because a message needs announce and
    // msgflg on, quitting off and a real change. Going from 1 to 7 prints nothing, since any
    // non-zero value means local and is stored as 1.
    locus = c.from;
    msgflg = c.msg;
    quitting = c.quit;
    testing::internal::CaptureStdout();
    int rc = setlocus(c.to, c.announce);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(locus, c.after);
    // The return value is positive exactly when a message was printed, so a quiet switch returns
    // no positive value even though locus changed.
    EXPECT_EQ(rc > 0, *c.out != '\0');
    locus = 1;
    msgflg = savemsg;
    quitting = savequit;
}

INSTANTIATE_TEST_SUITE_P(
    FileCommands, Locus,
    ::testing::Values(
        LocusCase{"AlreadyLocal", 1, 1, 1, 1, 0, "", 1},
        LocusCase{"AnyNonZeroIsLocal", 1, 7, 1, 1, 0, "", 1},
        LocusCase{"ToRemote", 1, 0, 1, 1, 0,
                  "Switching LOCUS for file-management commands to REMOTE (HELP LOCUS for info).\n", 0},
        LocusCase{"ToLocal", 0, 1, 1, 1, 0,
                  "Switching LOCUS for file-management commands to LOCAL (HELP LOCUS for info).\n", 1},
        LocusCase{"Quietly", 1, 0, 0, 1, 0, "", 0},
        LocusCase{"MessagesOff", 1, 0, 1, 0, 0, "", 0},
        LocusCase{"WhileEnding", 1, 0, 1, 1, 1, "", 0}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(FileCommandsCharset, KeywordOfTheCurrentFileSet)
{
    int save = fcharset;
    fcharset = FC_UTF8;
    EXPECT_STREQ(getdcset(), "utf8");
    // A number that is no character set yields an empty string, not a null pointer.
    fcharset = -5;
    EXPECT_STREQ(getdcset(), "");
    fcharset = save;
}

}   // namespace
