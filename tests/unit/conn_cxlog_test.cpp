// The connection-log record: its fields for a TCP connection, the elapsed time added at
// the end and the line appended to the log file, and the display of the record.
#include "conn/connections.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(ConnCxlog, TcpRecordWrittenWithElapsedTime)
{
    qztest::TempDir d;
    int ls = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(ls, (sockaddr *)&a, sizeof a), 0);
    listen(ls, 1);
    socklen_t l = sizeof a;
    getsockname(ls, (sockaddr *)&a, &l);
    int port = ntohs(a.sin_port);
    std::thread t([ls] {
        int s = accept(ls, nullptr, nullptr);
        if (s >= 0)
            close(s);
    });
    snprintf(ttname, TTNAMLEN + 1, "127.0.0.1:%d", port);
    int lcl = -1;
    nettype = 1;
    ttnproto = 8;
    ASSERT_EQ(ttopen(ttname, &lcl, -1, 0), 0);
    t.join();
    close(ls);
    std::string log = d.file("CX.LOG");
    makestr(&diafil, log.c_str());
    dialog = 1;
    dolognet();
    std::string p = std::to_string(port);
    std::regex rec("^[0-9]{8} [0-9]{2}:[0-9]{2}:[0-9]{2} [^ ]+ [0-9]+ T=TCP N=127\\.0\\.0\\.1:" +
                   p + " H=[^ ]* P=" + p + " $");
    EXPECT_TRUE(std::regex_match(cxlogbuf, rec)) << cxlogbuf;
    EXPECT_EQ(cx_active, 1);
    ttclos(0);
    dologend();
    EXPECT_EQ(cx_active, 0);
    std::string text = d.read("CX.LOG");
    EXPECT_TRUE(std::regex_match(text, std::regex("^[0-9]{8} .* P=" + p +
                                                  " E=00:00:0[0-9]\n$")))
        << text;
    dologend();   // a second end writes nothing more
    EXPECT_EQ(d.read("CX.LOG"), text);
    dialog = 0;
    makestr(&diafil, nullptr);
}

TEST(ConnCxlog, ElapsedTimeCountsAcrossMidnight)
{
    time_t then = time(nullptr) - 86400 - 90;
    struct tm tm {};
    localtime_r(&then, &tm);
    char date[32];
    strftime(date, sizeof date, "%Y%m%d %H:%M:%S", &tm);
    qzmakmsg(cxlogbuf, CXLOGBUFL + 1, date, " joe 1 T=SERIAL H=here D=/dev/ttyS0 ", nullptr,
             nullptr);
    cx_active = 1;
    dologend();
    EXPECT_GE(cx_prev, 86400 + 90);
    EXPECT_LE(cx_prev, 86400 + 92);
    EXPECT_NE(std::string(cxlogbuf).find("E="), std::string::npos);
    EXPECT_EQ(dologshow(0), cx_prev);   // an ended record gives the last elapsed time
}

}  // namespace
