// User verification pieces that need no login: the refused-users file and the
// transfer-log record.
#include "conn/connections.h"
#include "core/options.h"
#include "core/service.h"
#include "core/strings.h"
#include "proto/protocol.h"
#include "sys/auth.h"
#include "sys/files.h"
#include "sys/timers.h"
#include <unistd.h>
#include "tests/support/harness.h"
#include <gtest/gtest.h>

using namespace qztest;

TEST(UserAuth, RefusedUsersFileRefusesByBeginning)
{
    TempDir d;
    d.write("ftpusers", "root\n#daemon\n daemon\n\nbin\n");
    makestr(&userfile, d.file("ftpusers").c_str());
    static const struct {
        const char *name;
        int refused;
    } cases[] = {{"root", 1}, {"ro", 1}, {"daemon", 0}, {"", 1}, {"bob", 0}, {"bin", 1}, {"bind", 0}};
    for (auto &c : cases)
        EXPECT_EQ(checkuser(c.name), c.refused) << c.name;
    makestr(&userfile, d.file("none").c_str());
    EXPECT_EQ(checkuser("root"), 0);   // no file refuses nobody
    makestr(&userfile, nullptr);
}

// A guest's record; a command's output is "(pipe)"; a line end in a name cannot make
// a second record.
TEST(UserAuth, TransferLogRecords)
{
    TempDir d;
    makestr(&xferfile, d.file("x.log").c_str());
    xferlog = 1;
    doiqlog();
    ASSERT_EQ(iqlogopen, 1);
    x_logged = 1;
    isguest = 1;
    qzstrncpy(guestpass, "anonymous:me@example.com", sizeof guestpass);
    qzstrncpy(clienthost, "client.example", sizeof clienthost);
    binary = 0;
    rtimer();
    ffc = 1234;
    qzstrncpy(fullname, "/pub/a.txt", sizeof fullname);
    iqlogrecord(ZIFILE);
    fullname[0] = '\0';
    iqlogrecord(ZOFILE);
    qzstrncpy(fullname, "/pub/b\nFri Jan  1 00:00:00 2027 0 x 1 /etc/passwd b _ o r root", sizeof fullname);
    iqlogrecord(ZIFILE);
    auto l = lines(d.read("x.log"));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].substr(24), " 0 client.example 1234 /pub/a.txt a _ o a anonymous:me@example.com iqs 0 *");
    EXPECT_EQ(l[1].substr(24), " 0 client.example 1234 (pipe) a _ i a anonymous:me@example.com iqs 0 *");
    EXPECT_NE(l[2].find("/pub/b_Fri"), std::string::npos);
    x_logged = isguest = 0;
    guestpass[0] = clienthost[0] = fullname[0] = '\0';
    ::close(xferlog);
    xferlog = iqlogopen = 0;
}
