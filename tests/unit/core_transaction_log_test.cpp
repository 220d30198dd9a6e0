// The transaction log: verbose records of each type, the brief comma-separated line
// parsed back field by field, and the limits that must not overflow or divide by zero.
#include "core/logs.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Logs records to a file in a temporary directory, then reads that file back and checks its lines.
// SetUp opens the log and turns it on, the tests write through dotlog (verbose) or doxlog (brief),
// and lines() closes the log before reading it, so it comes after the last record. The format and
// the transfer time are globals, which TearDown resets for the next test.
struct TransactionLog : ::testing::Test {
    qztest::TempDir dir;
    // If the open fails, the ASSERT keeps the test body from running, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_EQ(zopeno(ZTFILE, dir.file("t.log").c_str(), nullptr, nullptr), 1);
        tralog = 1;
    }
    void TearDown() override
    {
        zclose(ZTFILE);
        tralog = 0;
        tlogfmt = 1;
        fpxfsecs = 0;
    }
    std::vector<std::string> lines()
    {
        zclose(ZTFILE);
        return qztest::lines(dir.read("t.log"));
    }
};

// Splits a brief line at the separator outside doublequotes.
std::vector<std::string> csv(const std::string &s)
{
    // Starts with one empty field, so a comma always opens the next one and empty fields are kept.
    // The quotes themselves are dropped.
    std::vector<std::string> f(1);
    bool q = false;
    for (char c : s) {
        if (c == '"')
            q = !q;
        else if (c == ',' && !q)
            f.emplace_back();
        else
            f.back() += c;
    }
    return f;
}

TEST_F(TransactionLog, VerboseRecordTypes)
{
    dotlog(0, "a", "b", 7);
    dotlog(1, "", "", 42);
    dotlog(2, "", "name\n", 0);
    // The types differ in which arguments they print; this one brackets the second text and adds
    // the number.
    dotlog(3, "", "x", -5);
    dotlog(4, "plain text", "", 0);
    dotlog(5, "size", "", 12);
    dotlog(6, "Sending", ": f.txt", 0);
    dotlog(7, "Rate", "now", 3);
    dotlog(9, "", "", 0);
    // Text that is too long is replaced by a message, not cut, so ten calls still give ten lines.
    dotlog(2, "", std::string(300, 'x').c_str(), 0);
    auto l = lines();
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], "a 7 b");
    EXPECT_EQ(l[1], " 42");
    EXPECT_EQ(l[2], "[name]");
    EXPECT_EQ(l[3], "[x] -5");
    EXPECT_EQ(l[4], "plain text");
    EXPECT_EQ(l[5], "size: 12");
    EXPECT_EQ(l[6], "Sending: f.txt");
    EXPECT_EQ(l[7], "Rate now: 3");
    EXPECT_EQ(l[8], "?Invalid format for tlog() - 9");
    EXPECT_EQ(l[9], "?String too long");
}

TEST_F(TransactionLog, BriefLineParsesBack)
{
    tlogfmt = 0;
    // 2048 bytes in 0.512 seconds make the 4000cps expected below.
    fpxfsecs = 0.512;
    doxlog(2, "my,file", 2048, 1, 0, "");
    // With no time measured the rate is the byte count itself, 10cps for 10 bytes.
    fpxfsecs = 0;   // too quick to time: no division by zero
    doxlog(4, "in.txt", 10, 0, 0, "");
    doxlog(4, "bad.txt", 0, 0, 1, "Refused");
    doxlog(128, "ftp.txt", 1, 0, 0, "");   // FTP without a direction: nothing
    auto l = lines();
    ASSERT_EQ(l.size(), 3u);
    auto f = csv(l[0]);
    // The comma in "my,file" would make nine fields if the name were not quoted.
    ASSERT_EQ(f.size(), 8u) << l[0];
    EXPECT_EQ(f[0].size(), 8u);
    EXPECT_EQ(f[1].size(), 8u);
    EXPECT_EQ(f[2], "SEND");
    EXPECT_EQ(f[3], "my,file");
    EXPECT_EQ(f[4], "2048");
    EXPECT_EQ(f[6], "OK");
    EXPECT_EQ(f[7], "0.512sec 4000cps");
    f = csv(l[1]);
    ASSERT_EQ(f.size(), 8u) << l[1];
    EXPECT_EQ(f[2], "RECV");
    EXPECT_EQ(f[7], "0.000sec 10cps");
    f = csv(l[2]);
    ASSERT_EQ(f.size(), 8u) << l[2];
    EXPECT_EQ(f[6], "FAILED");
    EXPECT_EQ(f[7], "Refused");
}

TEST_F(TransactionLog, OverlongBriefLineIsCutNotFatal)
{
    tlogfmt = 0;
    // The name alone is longer than the bound checked below, so passing means the record was cut,
    // yet still written as one line.
    std::string name(6000, 'n');
    doxlog(2, name.c_str(), 1, 0, 0, "");
    auto l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_LT(l[0].size(), 4352u);
}

}   // namespace
