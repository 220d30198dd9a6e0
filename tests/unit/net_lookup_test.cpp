// Host and address look-ups on this machine's own names: conversions both ways, empty
// texts answered without a look-up, the port suffix kept, and the peer of a connection.
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/unit/net_fixture.h"
#include <gtest/gtest.h>
#include <string>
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

}  // namespace
