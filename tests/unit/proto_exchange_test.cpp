// The packet exchange's arithmetic: the send-packet length after a failure and
// after a success, the adaptive time-out, and the time-out fitted to the line; and
// the receiving side's window, fed packets through a socket that stands in for the line.
#include "conn/connections.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/line.h"
#include "xfercmd/display.h"
#include "xfercmd/xfer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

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

// The receiving side of a transaction on a socket pair: this side reads line[0],
// the test plays the sender on line[1].
struct ReceivingWindow : testing::Test {
    int line[2] = {-1, -1};
    int o_ttyfd = ttyfd, o_ttmdm = ttmdm, o_nettype = nettype, o_network = network, o_local = local,
        o_fdispla = fdispla, o_what = what, o_nakstate = nakstate, o_winlo = winlo, o_wslotn = wslotn,
        o_timint = timint, o_rcvtimo = rcvtimo, o_streaming = streaming, o_maxtry = maxtry,
        o_rttflg = rttflg, o_pktlog = pktlog, o_parity = parity, o_npad = npad;
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, line), 0);
        ttyfd = line[0], ttmdm = -1, nettype = 0, network = 0;
        local = 0, fdispla = 0, what = W_RECV, nakstate = 1, streaming = 0, maxtry = 10;
        rttflg = 0, pktlog = 0, parity = 0, npad = 0, dontsend = 0, sstate = 0;
        bctu = bctl = 1;
        mystch = stchr = 1;
        seol = eol = 13;
        sndtyp = 0;
        timint = rcvtimo = 1;
    }
    void TearDown() override
    {
        ttyfd = o_ttyfd, ttmdm = o_ttmdm, nettype = o_nettype, network = o_network, local = o_local;
        fdispla = o_fdispla, what = o_what, nakstate = o_nakstate, winlo = o_winlo, wslotn = o_wslotn;
        timint = o_timint, rcvtimo = o_rcvtimo, streaming = o_streaming, maxtry = o_maxtry;
        rttflg = o_rttflg, pktlog = o_pktlog, parity = o_parity, npad = o_npad;
        window(1);
        close(line[0]);
        close(line[1]);
    }
    void slots(int n, int lo)
    {
        ASSERT_EQ(inibufs(20000, 20000), 0);
        ASSERT_EQ(window(n), 0);
        wslotn = n;
        winlo = lo;
        pktnum = lo;
    }
    // A packet as the sender would write it: normal form, type-1 check.
    static std::string pkt(int type, int seq, const std::string &d)
    {
        std::string p = "\x01";
        p += static_cast<char>(tochar(static_cast<int>(d.size()) + 3));
        p += static_cast<char>(tochar(seq));
        p += static_cast<char>(type);
        p += d;
        p += static_cast<char>(
            tochar(chk1(reinterpret_cast<const unsigned char *>(p.data()) + 1, static_cast<int>(p.size()) - 1)));
        return p + "\r";
    }
    void says(const std::string &p) { ASSERT_EQ(write(line[1], p.data(), p.size()), static_cast<ssize_t>(p.size())); }
    // Everything this side has written so far.
    std::string answers()
    {
        std::string got;
        char b[512];
        pollfd w{line[1], POLLIN, 0};
        while (poll(&w, 1, 0) > 0) {
            ssize_t n = read(line[1], b, sizeof b);
            if (n <= 0)
                break;
            got.append(b, static_cast<size_t>(n));
        }
        return got;
    }
    std::string field() const { return std::string(reinterpret_cast<char *>(rdatap), static_cast<size_t>(rln)); }
};

// A packet that arrives ahead of the one awaited waits in its slot; taken up later it
// still has every byte, NULs and all, as sent with control prefixing off.
TEST_F(ReceivingWindow, APacketHeldInTheWindowKeepsEveryByte)
{
    slots(4, 5);
    const std::string held("a\0b\0\0c", 6), late("xy");
    says(pkt('D', 6, held));   // packet 5 was damaged on the way
    says(pkt('D', 5, late));   // and comes again after the NAK
    ASSERT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 5);
    EXPECT_EQ(field(), late);
    ASSERT_EQ(ack(), 0);
    ASSERT_EQ(input(), 'D');
    EXPECT_EQ(rsn, 6);
    EXPECT_EQ(field(), held);
    ASSERT_EQ(ack(), 0);
    std::string said = answers();
    EXPECT_NE(said.find(pkt('N', 5, "")), std::string::npos) << said;
    EXPECT_NE(said.find(pkt('Y', 6, "")), std::string::npos) << said;
}

// The acknowledgement of packet 6 was lost and this side's NAK for 7 holds the one
// send slot of a one-slot window: the copy of 6 that comes again is acknowledged
// again all the same, so that the sender can go on to 7. The same when every slot
// of a larger window waits on a NAK.
TEST_F(ReceivingWindow, ADuplicateIsAcknowledgedWhileEverySlotWaitsOnANak)
{
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        slots(n, 7);
        for (int i = 0; i < n; i++)
            ASSERT_GT(nack(7 + i), 0);
        answers();
        says(pkt('D', 6, "old"));
        says(pkt('D', 7, "new"));
        ASSERT_EQ(input(), 'D');
        EXPECT_EQ(rsn, 7);
        EXPECT_EQ(answers(), pkt('Y', 6, ""));
        ASSERT_EQ(ack(), 0);
        EXPECT_EQ(answers(), pkt('Y', 7, ""));
    }
}

}  // namespace
