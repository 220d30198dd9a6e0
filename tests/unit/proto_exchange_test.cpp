// The packet exchange's arithmetic: the send-packet length after a failure and
// after a success, the adaptive time-out, and the time-out fitted to the line.
#include "proto/packets.h"
#include "proto/protocol.h"

#include <gtest/gtest.h>

namespace {

struct ExchangeState : testing::Test {
    int o_spsiz = spsiz, o_spmax = spmax, o_bestlen = bestlen, o_slostart = slostart,
        o_maxsend = maxsend, o_rpackets = rpackets, o_spackets = spackets, o_numerrs = numerrs,
        o_wslots = wslots, o_timint = timint, o_rttflg = rttflg, o_mintime = mintime,
        o_maxtime = maxtime, o_streaming = streaming, o_rcvtimo = rcvtimo;
    pktinfo slot{};
    void TearDown() override
    {
        spsiz = o_spsiz, spmax = o_spmax, bestlen = o_bestlen, slostart = o_slostart;
        maxsend = o_maxsend, rpackets = o_rpackets, spackets = o_spackets, numerrs = o_numerrs;
        wslots = o_wslots, timint = o_timint, rttflg = o_rttflg, mintime = o_mintime;
        maxtime = o_maxtime, streaming = o_streaming, rcvtimo = o_rcvtimo;
    }
    // A send slot of the given packet length, for the adaptation to look at.
    void useslot(int len, int retries)
    {
        static pktinfo table[MAXWS];
        table[0] = pktinfo{};
        table[0].pk_len = len;
        table[0].pk_rtr = retries;
        s_saved = s_pkt;
        s_pkt = table;
    }
    pktinfo *s_saved = nullptr;
    void unslot() { s_pkt = s_saved; }
};

TEST_F(ExchangeState, ACutHalvesThePacketButNeverBelowTwenty)
{
    struct {
        int len, want;
    } cases[] = {{1000, 504}, {100, 54}, {30, 20}, {10, 20}};
    for (auto &c : cases) {
        useslot(c.len, 0);
        pktadapt(0, 0);
        unslot();
        EXPECT_EQ(spsiz, c.want) << c.len;
    }
}

TEST_F(ExchangeState, GrowthDoublesInSlowStartAndStopsAtTheMaximum)
{
    spmax = 9024;
    spsiz = 90;
    bestlen = 0;
    slostart = 1;
    maxsend = 98;
    rpackets = 2;
    spackets = 3;
    numerrs = 0;
    wslots = 1;
    useslot(98, 0);
    pktadapt(0, 1);
    EXPECT_EQ(spsiz, 180);
    for (int i = 0; i < 10; i++)
        pktadapt(0, 1);
    unslot();
    EXPECT_EQ(spsiz, 9024);
    slostart = 0;
    spackets = 100;
    useslot(9000, 0);
    pktadapt(0, 1);
    unslot();
    EXPECT_LE(spsiz, spmax);
}

TEST_F(ExchangeState, TheAdaptiveTimeOutIsNeverZeroAndNeverDropsByOne)
{
    timint = 8;
    rttflg = 1;
    mintime = 0;
    maxtime = 0;
    spackets = 10;
    for (int i = 0; i < 64; i++)
        srttbl[i] = rrttbl[i] = 100;
    // Packets arriving in the same second: the shortest time-out there is.
    EXPECT_EQ(getrtt(0, 5), 0);
    EXPECT_GE(rcvtimo, 1);
    int prev = rcvtimo;
    for (int n = 6; n < 20; n++) {
        rrttbl[n] = 100 + (n % 3);
        srttbl[n] = 100;
        ASSERT_EQ(getrtt(0, n), 0);
        EXPECT_GE(rcvtimo, 1);
        EXPECT_NE(rcvtimo, prev - 1);
        prev = rcvtimo;
    }
    rrttbl[30] = -1;
    EXPECT_EQ(getrtt(0, 30), -1);   // no arrival time recorded
    timint = 0;
    EXPECT_EQ(getrtt(0, 6), 0);     // no time-outs at all
    EXPECT_EQ(rcvtimo, 0);
}

TEST_F(ExchangeState, StreamingHasNoPacketTimeOut)
{
    streaming = 1;
    EXPECT_EQ(chktimo(8, 0), 0);
    streaming = 0;
    EXPECT_EQ(chktimo(8, 1), 8);
}

}  // namespace
