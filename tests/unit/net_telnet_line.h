// A Telnet line for unit tests: the line is one end of a socket pair, the test reads
// (and writes the peer's side on) the other.
#pragma once
#include "conn/connections.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "sys/line.h"
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The line is one end of a socket pair that speaks Telnet; the test reads the other.
class TelnetLine : public ::testing::Test {
protected:
    int fds[2] = {-1, -1};
    int s_ttyfd, s_ttnet, s_ttnproto, s_netconn, s_xlocal, s_local, s_sstelnet, s_infinite;
    void SetUp() override
    {
        s_ttyfd = ttyfd, s_ttnet = ttnet, s_ttnproto = ttnproto, s_netconn = netconn;
        s_xlocal = xlocal, s_local = local, s_sstelnet = sstelnet, s_infinite = tn_infinite;
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ttyfd = fds[0];
        ttnet = 1;
        ttnproto = 1;
        netconn = 1;
        xlocal = local = 1;
        sstelnet = 0;
        tn_set_modes();
        tn_reset();
        le_init();
    }
    void TearDown() override
    {
        if (ttyfd == fds[0])
            close(fds[0]);
        close(fds[1]);
        ttyfd = s_ttyfd, ttnet = s_ttnet, ttnproto = s_ttnproto, netconn = s_netconn;
        xlocal = s_xlocal, local = s_local, sstelnet = s_sstelnet, tn_infinite = s_infinite;
        tn_reset();
        tn_init = 0;
    }
    // What the program wrote so far.
    std::string sent()
    {
        std::string s;
        char buf[4096];
        struct pollfd p = {fds[1], POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            ssize_t n = read(fds[1], buf, sizeof buf);
            if (n <= 0)
                break;
            s.append(buf, (size_t)n);
        }
        return s;
    }
};

}  // namespace
