// The connection-log record: its fields for a TCP connection, the elapsed time added at
// the end and the line appended to the log file, and the display of the record.
#include "conn/connections.h"
#include "core/strings.h"
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "tests/support/harness.h"
#include "tests/unit/net_fixture.h"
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
    int port = 0;
    nettype = 1;
    ASSERT_EQ(open_loopback_line(ttname, TTNAMLEN + 1, &port), 0);
    std::string log = d.file("CX.LOG");
    qzstrncpy(diafil, log.c_str(), 4097);   // the name buffer LOG CX fills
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
    diafil[0] = '\0';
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
    EXPECT_LE(cx_prev, 86400 + 90 + 30);   // the seconds the test itself took, on a loaded machine
    EXPECT_NE(std::string(cxlogbuf).find("E="), std::string::npos);
    EXPECT_EQ(dologshow(0), cx_prev);   // an ended record gives the last elapsed time
}

}  // namespace
