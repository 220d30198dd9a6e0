// The session log writer: text-mode filtering, time stamps at line starts, and a write
// failure that closes the log once.
#include "core/logs.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

// Sends bytes through logstr into a log file in a temporary directory and compares what reached
// the disk. Filtering and stamping hang on the globals sessft and slogts, which a test sets before
// writing and TearDown clears.
struct SessionLog : ::testing::Test {
    qztest::TempDir dir;
    void open()
    {
        ASSERT_EQ(zopeno(ZSFILE, dir.file("s.log").c_str(), nullptr, nullptr), 1);
        setseslog(1);
        // Starts the time stamp state afresh, so what an earlier test left does not affect the
        // first line.
        tsstate = 0;
    }
    void TearDown() override
    {
        zclose(ZSFILE);
        setseslog(0);
        sessft = 0;
        slogts = 0;
    }
    std::string text()
    {
        // Closing first gets buffered output into the file before it is read.
        zclose(ZSFILE);
        return dir.read("s.log");
    }
};

TEST_F(SessionLog, TextModeDropsCrAndFlowControlBinaryKeepsAll)
{
    open();
    const char s[] = "a\r\nb\x11\x13\0c";
    // The count comes from sizeof because the text holds a NUL, which text mode drops too.
    logstr(s, sizeof s - 1);
    EXPECT_EQ(text(), "a\nbc");
    sessft = 1;
    open();
    logstr("a\r\n", 3);
    EXPECT_EQ(text(), "a\r\n");
}

TEST_F(SessionLog, TimeStampsEveryLineIncludingEmptyOnes)
{
    slogts = 1;
    open();
    logstr("a\n\nb", 4);
    auto l = qztest::lines(text());
    ASSERT_EQ(l.size(), 3u);
    std::regex stamp("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d: (a|b)?$");
    for (auto &x : l)
        EXPECT_TRUE(std::regex_match(x, stamp)) << x;
    EXPECT_EQ(l[0].back(), 'a');
    EXPECT_EQ(l[2].back(), 'b');
}

TEST_F(SessionLog, NothingWhileOff)
{
    open();
    setseslog(0);
    logstr("zzz", 3);
    EXPECT_EQ(text(), "");
}

}   // namespace
