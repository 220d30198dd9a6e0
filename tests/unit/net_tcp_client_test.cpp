// The TCP transport against loopback peers made here: bytes both ways in blocks, the
// close and its state, the names taken apart (credentials kept out of the line name),
// port rules, and the socket options applied to the open connection.
#include "net/tcp.h"
#include "core/service.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A listener on 127.0.0.1 that takes one caller and hands its socket to a function.
struct Listener {
    int fd = -1, port = 0;
    std::thread th;
    int peer = -1;
    Listener()
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, (sockaddr *)&a, sizeof a);
        listen(fd, 2);
        socklen_t l = sizeof a;
        getsockname(fd, (sockaddr *)&a, &l);
        port = ntohs(a.sin_port);
    }
    template <class F> void serve(F f)
    {
        th = std::thread([this, f] {
            peer = accept(fd, nullptr, nullptr);
            if (peer >= 0)
                f(peer);
        });
    }
    ~Listener()
    {
        if (th.joinable())
            th.join();
        if (peer >= 0)
            close(peer);
        close(fd);
    }
};

int openhost(char *name)
{
    int lcl = -1;
    return ttopen(name, &lcl, -1, 0);
}

TEST(NetTcpClient, RawBytesBothWaysThenClose)
{
    Listener l;
    std::string got;
    std::string big(200000, 'x');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (char)('a' + i % 26);
    l.serve([&](int s) {
        got = qztest::read_bytes(s, big.size());
        std::string r = "hello from the peer";
        (void)!write(s, r.data(), r.size());
    });
    char name[512] = "";
    snprintf(name, sizeof name, "127.0.0.1:%d", l.port);
    ttnproto = 8;
    ASSERT_EQ(openhost(name), 0);
    EXPECT_EQ(ttnet, 1);
    EXPECT_STREQ(ipaddr, "127.0.0.1");
    EXPECT_STREQ(myipaddr, "127.0.0.1");
    EXPECT_EQ(gettcpport(), l.port);
    EXPECT_EQ(ttnproto, 8);
    ASSERT_EQ(ttol((const unsigned char *)big.data(), (int)big.size()), (int)big.size());
    unsigned char buf[64] = {};
    std::string back;
    for (int i = 0; i < 50 && back.size() < 19; i++) {
        if (ttwait(ttyfd, 1) && ttchk() > 0) {
            int n = ttxin(ttchk(), buf);
            if (n > 0)
                back.append((char *)buf, (size_t)n);
        }
    }
    EXPECT_EQ(back, "hello from the peer");
    l.th.join();
    EXPECT_EQ(got, big);
    ttclos(0);
    EXPECT_EQ(ttyfd, -1);
    EXPECT_EQ(ipaddr[0], '\0');
    EXPECT_EQ(tcp_incoming, 0);
    EXPECT_EQ(netclos(), 0);   // a second close changes nothing
}

TEST(NetTcpClient, UrlCredentialsLeaveTheLineName)
{
    Listener l;
    l.serve([](int) {});
    char name[512] = "";
    snprintf(name, sizeof name, "telnet://joe:s3cret@127.0.0.1:%d/some/path", l.port);
    ttnproto = 255;
    uidbuf[0] = '\0';
    ASSERT_EQ(openhost(name), 0);
    EXPECT_STREQ(uidbuf, "joe");
    EXPECT_STREQ(pwbuf, "s3cret");
    EXPECT_EQ(pwflg, 1);
    EXPECT_EQ(std::string(name).find("s3cret"), std::string::npos) << name;
    EXPECT_EQ(std::string(name).find("joe"), std::string::npos) << name;
    EXPECT_EQ(std::string(ttnmsv).find("s3cret"), std::string::npos);
    EXPECT_EQ(gettcpport(), l.port);
    ttclos(0);
    pwbuf[0] = '\0';
}

TEST(NetTcpClient, SocketOptionsAppliedAtOpenAndDuring)
{
    Listener l;
    l.serve([](int) {});
    int sv_nodelay = tcp_nodelay, sv_ka = tcp_keepalive;
    ASSERT_EQ(no_delay(-1, 1), 1);   // recorded only: no socket yet
    ASSERT_EQ(keepalive(-1, 0), 1);
    char name[512] = "";
    snprintf(name, sizeof name, "127.0.0.1:%d", l.port);
    ttnproto = 8;
    ASSERT_EQ(openhost(name), 0);
    int v = -1;
    socklen_t len = sizeof v;
    ASSERT_EQ(getsockopt(ttyfd, IPPROTO_TCP, TCP_NODELAY, &v, &len), 0);
    EXPECT_EQ(v != 0, true);
    ASSERT_EQ(getsockopt(ttyfd, SOL_SOCKET, SO_KEEPALIVE, &v, &len), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(keepalive(ttyfd, 1), 1);   // changed on the open socket
    ASSERT_EQ(getsockopt(ttyfd, SOL_SOCKET, SO_KEEPALIVE, &v, &len), 0);
    EXPECT_EQ(v != 0, true);
    EXPECT_EQ(tcp_keepalive, 1);
    ttclos(0);
    no_delay(-1, sv_nodelay);
    keepalive(-1, sv_ka);
}

struct ProtoCase {
    const char *text;
    int proto;
};
class NetSetnproto : public ::testing::TestWithParam<ProtoCase> {};
TEST_P(NetSetnproto, ProtocolOfPortOrService)
{
    ttnproto = 255;
    setnproto(GetParam().text);
    EXPECT_EQ(ttnproto, GetParam().proto);
}
INSTANTIATE_TEST_SUITE_P(
    Table, NetSetnproto,
    ::testing::Values(ProtoCase{"23", 1}, ProtoCase{"80", 8}, ProtoCase{"513", 6},
                      ProtoCase{"1649", 7}, ProtoCase{"2323", 0}, ProtoCase{"quenzo", 7},
                      ProtoCase{"telnet", 1}, ProtoCase{"http", 8}, ProtoCase{"login", 6},
                      ProtoCase{"Telnet", 0}),
    [](const auto &i) { return qztest::case_name(i.index, i.param.text); });

TEST(NetTcpClient, ServicePorts)
{
    EXPECT_EQ(ntohs((uint16_t)qzgetservice("h", "2323", nullptr, 0)), 2323);
    EXPECT_EQ(ntohs((uint16_t)qzgetservice("h", "telnet", nullptr, 0)), 23);
    EXPECT_EQ(ntohs((uint16_t)qzgetservice("h", "QUENZO", nullptr, 0)), 1649);
    EXPECT_LT(qzgetservice("h", "no-such-service-here", nullptr, 0), 0);
    EXPECT_LT(qzgetservice("h", "99999", nullptr, 0), 0);
}

}  // namespace
