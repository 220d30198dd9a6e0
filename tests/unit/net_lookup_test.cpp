// Host and address look-ups on this machine's own names: conversions both ways, empty
// texts answered without a look-up, the port suffix kept, and the peer of a connection;
// DNS SRV answers taken apart, in priority order, with every length checked.
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/unit/net_fixture.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(NetLookup, Conversions)
{
    EXPECT_STREQ(qzname2addr(""), "");
    EXPECT_STREQ(qzaddr2name(""), "");
    EXPECT_STREQ(qzname2addr("127.0.0.1"), "127.0.0.1");
    EXPECT_STREQ(qzname2addr("localhost"), "127.0.0.1");
    EXPECT_STREQ(qzname2addr("no-such-host.invalid"), "");
    EXPECT_STRNE(qzaddr2name("127.0.0.1"), "");
    std::string fq = qzgetfqhostname("localhost:23");
    EXPECT_EQ(fq.substr(0, 9), "localhost");
    EXPECT_EQ(fq.substr(fq.size() - 3), ":23");
    char buf[IPADDRL + 1];
    EXPECT_EQ(getlocalipaddrs(buf, sizeof buf, 64), -1);
}

TEST(NetLookup, PeerOfTheConnection)
{
    char name[512];
    ASSERT_EQ(open_loopback_line(name, sizeof name), 0);
    const char *p = qzgetpeer();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(std::string(p), "");
    EXPECT_EQ(peerxipaddr, 0x7f000001u);
    ttclos(0);
    EXPECT_EQ(qzgetpeer(), nullptr);
}

// A DNS answer to one SRV question, built byte by byte.
struct Answer {
    std::vector<unsigned char> b;
    void u16(unsigned v) { b.push_back((unsigned char)(v >> 8)); b.push_back((unsigned char)v); }
    void name(const std::string &dotted)
    {
        size_t i = 0;
        while (i < dotted.size()) {
            size_t j = dotted.find('.', i);
            if (j == std::string::npos)
                j = dotted.size();
            b.push_back((unsigned char)(j - i));
            b.insert(b.end(), dotted.begin() + (long)i, dotted.begin() + (long)j);
            i = j + 1;
        }
        b.push_back(0);
    }
    explicit Answer(unsigned count)
    {
        u16(1); u16(0x8180); u16(1); u16(count); u16(0); u16(0);
        name("_qz._tcp.example.test");
        u16(33); u16(1);
    }
    void record(unsigned type, const std::vector<unsigned char> &data)
    {
        u16(0xC00C); u16(type); u16(1); u16(0); u16(60); u16((unsigned)data.size());
        b.insert(b.end(), data.begin(), data.end());
    }
    void srv(unsigned prio, unsigned port, const std::string &target)
    {
        Answer d(0);
        d.b.clear();
        d.u16(prio); d.u16(7); d.u16(port); d.name(target);
        record(33, d.b);
    }
    bool parse(std::vector<srvtarget> &out) const { return srv_answer(b.data(), (int)b.size(), out); }
};

TEST(NetLookup, SrvRecordsInPriorityOrderEqualOnesAsAnswered)
{
    Answer a(4);
    a.srv(10, 1000, "c.example.test");
    a.record(1, {127, 0, 0, 1});   // an address record among them is passed over
    a.srv(5, 2000, "a.example.test");
    a.srv(5, 3000, "b.example.test");
    std::vector<srvtarget> t;
    ASSERT_TRUE(a.parse(t));
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].name, "a.example.test");
    EXPECT_EQ(t[0].port, 2000);
    EXPECT_EQ(t[0].weight, 7);
    EXPECT_EQ(t[1].name, "b.example.test");
    EXPECT_EQ(t[2].name, "c.example.test");
    EXPECT_EQ(t[2].prio, 10);
}

TEST(NetLookup, SrvAnswersThatRunPastTheirEndAreRefused)
{
    std::vector<srvtarget> t;
    Answer none(0);
    EXPECT_FALSE(none.parse(t)) << "no SRV record";
    EXPECT_FALSE(srv_answer(none.b.data(), 11, t)) << "no whole header";
    Answer whole(1);
    whole.srv(1, 23, "host.example.test");
    ASSERT_TRUE(whole.parse(t));
    for (size_t cut = 12; cut < whole.b.size(); cut++)
        EXPECT_FALSE(srv_answer(whole.b.data(), (int)cut, t)) << "cut at " << cut;
    Answer counted(2);   // claims a second record that is not there
    counted.srv(1, 23, "host.example.test");
    EXPECT_FALSE(counted.parse(t));
    Answer loop(1);      // a name that points at itself
    size_t at = loop.b.size() + 12 + 6;
    loop.record(33, {0, 1, 0, 1, 0, 23, (unsigned char)(0xC0 | at >> 8), (unsigned char)at});
    EXPECT_FALSE(loop.parse(t));
    Answer shortdata(1);   // data too short for priority, weight and port
    shortdata.record(33, {0, 1, 0, 1});
    EXPECT_FALSE(shortdata.parse(t));
}

}  // namespace
