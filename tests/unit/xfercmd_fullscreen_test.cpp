// The full-screen form on a pseudo-terminal: names that do not fit, the percent bar
// as it moves, sizes that are unknown or too large, and what a fresh form shows.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "conn/connections.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/proto_table.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/timers.h"
#include "tests/support/harness.h"
#include "xfercmd/display.h"

namespace {

struct Call {
    int object, c;
    int64_t n;
    const char *text;
    int64_t ffc = 0;   // bytes of the file so far when the call is made
};

// Curses is started once for the process, on the standard output it finds then: the
// first test puts a pty there for that moment, and every test reads the pty.
struct FormFixture : ::testing::Test {
    static int master;
    static bool started;   // curses came up on the pty
    std::string raw;
    int s_what, s_binary, s_thermo, s_xfrint, s_protocol, s_fdispla;

    static void SetUpTestSuite()
    {
        if (master >= 0)
            return;
        int slave = -1;
        winsize ws{};
        ws.ws_row = 24;
        ws.ws_col = 80;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        fcntl(master, F_SETFL, O_NONBLOCK);
        setenv("TERM", "vt100", 1);
        unsetenv("LINES");
        unsetenv("COLUMNS");
        fflush(stdout);
        int saved = dup(1);
        dup2(slave, 1);
        close(slave);
        int style = fdispla;
        fdispla = 2;             // a failed start marks the display line style
        screenc(17, 0, 0, "");   // starts curses on the pty
        started = fdispla == 2;
        fdispla = style;
        dup2(saved, 1);
        close(saved);
        screenc(SCR_CW, 0, 0, "");
    }
    void SetUp() override
    {
        s_what = what, s_binary = binary, s_thermo = thermometer, s_xfrint = xfrint;
        s_protocol = protocol, s_fdispla = fdispla;
        fdispla = 2;   // whatever style an earlier SET left
        what = W_SEND, binary = 1, thermometer = 1, xfrint = 1, protocol = 0;
        ffc = 0, sendstart = 0, rs_len = 0, spackets = rpackets = 0, streaming = 0;
        cxseen = czseen = discard = 0, rttdelay = 0, rcvtimo = 5;
        ASSERT_TRUE(started) << "curses did not start on the pty";
        drain();
        raw.clear();
    }
    void TearDown() override
    {
        screenc(SCR_CW, 0, 0, "");
        what = s_what, binary = s_binary, thermometer = s_thermo, xfrint = s_xfrint;
        protocol = s_protocol, fdispla = s_fdispla;
        drain();
    }
    void drain()
    {
        char b[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                return;
            ssize_t k = read(master, b, sizeof b);
            if (k <= 0)
                return;
            raw.append(b, static_cast<size_t>(k));
        }
    }
    // The screen after the calls, one string per row.
    std::vector<std::string> show(const std::vector<Call> &calls)
    {
        for (const Call &k : calls) {
            ffc = k.ffc;
            screenc(k.object, k.c, k.n, k.text);
        }
        drain();
        std::vector<std::string> scr = qztest::render(raw, 80, 24);
        scr.resize(24);
        return scr;
    }
};
int FormFixture::master = -1;
bool FormFixture::started = false;

const std::string name57(57, 'n');
const std::string name58 = name57 + "x";

TEST_F(FormFixture, FreshFormHasItsLabelsAndKeyHints)
{
    auto s = show({{7, 'S', 0, ""}});
    EXPECT_EQ(s[6], "         RTT/Timeout: 00 / 05");
    EXPECT_EQ(s[8], "           File Type:");
    EXPECT_EQ(s[10], "        Percent Done:");
    EXPECT_EQ(s[11], "                          ...10...20...30...40...50...60...70...80...90..100");
    EXPECT_EQ(s[12], " Estimated Time Left:");
    EXPECT_EQ(s[15], "         Packet Type: S");
    EXPECT_EQ(s[22], "X to cancel file, Z to cancel group, <CR> to resend last packet,");
    EXPECT_EQ(s[23], "E to send Error packet, ^C to quit immediately, ^L to refresh screen.");
}

TEST_F(FormFixture, ExternalProtocolAndNoInterruption)
{
    protocol = 1, xfrint = 0, what = W_RECV;
    auto s = show({{17, 0, 0, "hello"}});
    EXPECT_EQ(s[10], "        Bytes So Far:");
    EXPECT_EQ(s[14], "        Window Slots: N/A");
    EXPECT_EQ(s[15], "         Packet Type: N/A");
    EXPECT_EQ(s[16], "           I/O Count:");
    EXPECT_EQ(s[20], "        Last Message: hello");
    EXPECT_EQ(s[22], "(Transfer interruption is disabled)");
    EXPECT_EQ(s[23], "");
}

struct NameCase {
    const char *name;
    std::vector<Call> calls;
    std::string row7;
};
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

const NameCase name_cases[] = {
    {"exactly_57_whole", {{1, 0, 0, name57.c_str()}}, "             SENDING: " + name57},
    {"58_cut_to_55", {{1, 0, 0, name58.c_str()}}, "             SENDING: " + name57.substr(0, 55) + ".."},
    {"as_name_follows", {{1, 0, 0, "a.txt"}, {2, 0, 0, "A.TXT"}}, "             SENDING: a.txt => A.TXT"},
    // 22 + 40 + 4 + 20 passes column 75: the as-name starts the row again.
    {"as_name_wraps",
     {{1, 0, 0, "0123456789012345678901234567890123456789"}, {2, 0, 0, "ABCDEFGHIJKLMNOPQRST"}},
     "             SENDING:  => ABCDEFGHIJKLMNOPQRST"},
};

class FormNames : public FormFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FormNames, NameRow)
{
    auto s = show(GetParam().calls);
    EXPECT_EQ(s[7], GetParam().row7);
}

INSTANTIATE_TEST_SUITE_P(Names, FormNames, ::testing::ValuesIn(name_cases),
                         [](const auto &info) { return std::string(info.param.name); });

std::string bar(int slashes, bool dash) { return std::string(slashes, '/') + (dash ? "-" : ""); }

struct BarCase {
    const char *name;
    int64_t size;
    std::vector<int64_t> positions;   // one data packet at each
    bool eof;                         // then the end of the file
    std::string row10;
};
void PrintTo(const BarCase &c, std::ostream *os) { *os << c.name; }

const BarCase bar_cases[] = {
    {"98_to_100", 1000, {980, 1000}, false, "        Percent Done: 100 " + bar(50, false)},
    {"51_to_53", 1000, {510, 530}, false, "        Percent Done: 53  " + bar(26, true)},
    {"lower_redraws", 1000, {600, 300}, false, "        Percent Done: 30  " + bar(15, false)},
    {"small_file_none_yet", 99, {50, 98}, false, "        Percent Done:"},
    {"small_file_eof", 99, {50, 98}, true, "        Percent Done: 100 " + bar(50, false)},
};

class FormBar : public FormFixture, public ::testing::WithParamInterface<BarCase> {};

TEST_P(FormBar, PercentAndBar)
{
    const BarCase &c = GetParam();
    std::vector<Call> calls = {{1, 0, 0, "f"}, {3, 0, c.size, ""}};
    for (int64_t p : c.positions)
        calls.push_back({7, 'D', 0, "", p});
    if (c.eof)
        calls.push_back({7, 'Z', 0, "", c.size});
    auto s = show(calls);
    EXPECT_EQ(s[10], c.row10);
}

INSTANTIATE_TEST_SUITE_P(Bars, FormBar, ::testing::ValuesIn(bar_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormFixture, SizeBeyondTheLimitCountsBytes)
{
    auto s = show({{1, 0, 0, "f"}, {3, 0, -2, ""}, {7, 'D', 0, "", 4096}});
    EXPECT_EQ(s[9], "           File Size: POSSIBLY EXCEEDS LOCAL FILE SIZE LIMIT");
    EXPECT_EQ(s[10], "        Bytes So Far: 4096");
}

TEST_F(FormFixture, NoRateYetLeavesTimeUnknown)
{
    auto s = show({{1, 0, 0, "f"}, {3, 0, 100000, ""}, {7, 'D', 0, "", 0}});
    EXPECT_EQ(s[12], " Estimated Time Left: (unknown)");
}

TEST_F(FormFixture, OutcomesAndMessages)
{
    auto s = show({{1, 0, 0, "f"}, {5, 3, 5, ""}, {7, 'q', 0, "50% done"}});
    EXPECT_EQ(s[19], "          Last Error: File skipped (Name collision)");
    EXPECT_EQ(s[20], "        Last Message: 50% done");
    s = show({{5, 5, 0, ""}, {9, 0, 0, "disk full"}});
    EXPECT_EQ(s[19], "          Last Error: FAILURE: disk full");
    s = show({{99, 0, 0, ""}});
    EXPECT_EQ(s[19], "          Last Error: *** screen() called with bad function code ***");
}

// The value of a form row after its label ("" when it has none), for values that
// depend on the clock.
std::string value_of(const std::string &row)
{
    return row.size() > 22 ? row.substr(22) : "";
}
bool all_digits(const std::string &v)
{
    return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
}

// With window 1 a data packet and its acknowledgement come in turn; when every data
// packet falls inside the redraw gap that the acknowledgement before it opened, the
// percent, the bar and the rate must still move.
TEST_F(FormFixture, DataPacketsInsideTheRedrawGapStillMoveTheFields)
{
    rftimer();
    fsecs = 0;
    spackets = rpackets = 10;   // past the first packets, where every call redraws
    std::vector<Call> calls = {{1, 0, 0, "f"}, {3, 0, 100000, ""}};
    for (int k = 1; k <= 9; k++) {
        calls.push_back({7, 'Y', 0, "", 10000 * (k - 1)});
        calls.push_back({7, 'D', 0, "", 10000 * k});
    }
    auto s = show(calls);
    EXPECT_EQ(s[10], "        Percent Done: 90  " + bar(45, false));
    EXPECT_TRUE(all_digits(value_of(s[13]))) << s[13];
    EXPECT_FALSE(value_of(s[12]).empty()) << s[12];
}

// The rate timer starts again with every transaction: a transfer cut short (the window
// closed without the closing display) must not hold the next one's rate back.
TEST_F(FormFixture, RateAfterATransferCutShort)
{
    show({{1, 0, 0, "first"}, {3, 0, 100000, ""}, {7, 'D', 0, "", 1000}, {7, 'D', 0, "", 2000}});
    screenc(SCR_CW, 0, 0, "");
    rftimer();
    fsecs = 0;
    raw.clear();
    auto s = show({{1, 0, 0, "second"}, {3, 0, 100000, ""}, {7, 'D', 0, "", 5000}});
    EXPECT_TRUE(all_digits(value_of(s[13]))) << s[13];
    EXPECT_NE(value_of(s[13]), "0") << s[13];
}

// A refresh key redraws the screen without losing a field.
TEST_F(FormFixture, RepaintKeepsTheFields)
{
    show({{1, 0, 0, "kept.bin"}, {3, 0, 5000, ""}});
    raw.clear();
    repaint = 1;
    auto s = show({{7, 'Y', 0, ""}});
    EXPECT_EQ(repaint, 0);
    EXPECT_EQ(s[7], "             SENDING: kept.bin");
    EXPECT_EQ(s[9], "           File Size: 5000");
}

}  // namespace
