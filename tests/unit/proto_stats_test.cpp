// Transfer statistics: a file that took no measurable time, and which figures a
// transaction of one file or of several reports.
#include <gtest/gtest.h>
#include "proto/protocol.h"
#include "sys/timers.h"

namespace {

TEST(Stats, NoMeasurableTimeCountsAsFiveMilliseconds)
{
    rftimer();
    ffc = 1000;
    fpfsecs = gftimer() + 10;   // the file "started" after now: less than no time
    fcps();
    EXPECT_DOUBLE_EQ(fpxfsecs, 0.005);
    EXPECT_EQ(filcps, 200000);
    EXPECT_EQ(xfsecs, 0);
    ffc = int64_t(1) << 40;
    fcps();
    EXPECT_EQ(filcps, 2147483647);   // held at the largest int
}

TEST(Stats, OneFileReportsItsOwnTimeSeveralTheTransactions)
{
    rftimer();
    rtimer();
    tfc = 0;
    ffc = 500;
    fpfsecs = gftimer() + 10;
    fcps();
    fstats();
    EXPECT_EQ(tfc, 500);
    filcnt = 1;
    filrej = 0;
    tstats();
    EXPECT_DOUBLE_EQ(fptsecs, fpxfsecs);
    EXPECT_EQ(tfcps, 100000);
    filcnt = 3;
    tstats();
    EXPECT_GE(fptsecs, 0.005);   // the transaction timer now
    filcnt = filrej = 0;
    tfc = ffc = 0;
}

} // namespace
