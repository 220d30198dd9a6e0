// The Telnet option names and mode names that traces and SHOW print.
#include "net/telnet.h"
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(TeloptNames, OneNamePerSlotThenTheEnd)
{
    for (int i = 0; i < NTELOPTS; i++) {
        ASSERT_NE(telopts[i], nullptr) << i;
        EXPECT_NE(std::string(telopts[i]), "") << i;
    }
    // The table has one entry more than NTELOPTS, a null, so that a walk over the names can stop
    // without knowing the count.
    EXPECT_EQ(telopts[NTELOPTS], nullptr);
    EXPECT_STREQ(telopts[TELOPT_BINARY], "BINARY");
    EXPECT_STREQ(telopts[39], "NEW-ENVIRONMENT");
    EXPECT_STREQ(telopts[TELOPT_QUENZO], "QUENZO");
    EXPECT_STREQ(telopts[50], "stderr");
    EXPECT_STREQ(telopts[51], "pragma-logon");   // option 138
    EXPECT_STREQ(telopts[54], "ibm-sak");        // option 200
    EXPECT_STREQ(telopts[55], "unknown");
}

// Modes 0 to 3 have names; the values just outside, -1 and 4, must give UNKNOWN and not index past
// the table.
TEST(TeloptNames, Modes)
{
    EXPECT_STREQ(telopt_mode_name(0), "REFUSED");
    EXPECT_STREQ(telopt_mode_name(3), "REQUIRED");
    EXPECT_STREQ(telopt_mode_name(4), "UNKNOWN");
    EXPECT_STREQ(telopt_mode_name(-1), "UNKNOWN");
}

}  // namespace
