// SHOW through its topic table: the table itself, every row dispatched to a display,
// the one-line displays, service-mode refusals, and the value names.
#include "settings/show.h"
#include "settings/set.h"
#include "conn/connections.h"
#include "conn/dial.h"
#include "core/service.h"
#include "core/startup.h"
#include "interp/commands.h"
#include "interp/eval.h"
#include "interp/loop.h"
#include "proto/protocol.h"
#include "core/proto_table.h"
#include "core/strings.h"
#include "sys/line.h"
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>

namespace {

// The result of one run: rc is the parser's own code when that is negative, otherwise what doshow
// returned, and out is all that reached stdout from the parse onward.
struct ShowRun {
    int rc;
    std::string out;
};

// One SHOW command, as a command file line, parsed after its first word.
ShowRun runshow(const std::string &text)
{
    EXPECT_EQ(cmsetup(), 0);
    cmini(0);
    // The carriage return ends the command line, and copying size() + 1 bytes below takes the
    // terminating NUL along into cmdbuf.
    std::string t = text + "\r";
    std::memcpy(cmdbuf, t.data(), t.size() + 1);
    cmres();
    testing::internal::CaptureStdout();
    int x = cmkey(shotab, nsho, "", "parameters", xxstring);
    // A negative value from cmkey is passed back unchanged and doshow is not called; capture is
    // already on, so text printed during the parse is in the result as well.
    int rc = x < 0 ? x : doshow(x);
    fflush(stdout);
    return {rc, testing::internal::GetCapturedStdout()};
}

class ShowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Only xcmdsrc is saved for later. The other variables get fixed starting values, so each
        // test begins outside service mode, not as a guest, at command level 0 and with success
        // cleared.
        saved_src = xcmdsrc;
        xcmdsrc = CMD_TF;
        inserver = 0;
        isguest = 0;
        success = 0;
        cmdlvl = 0;
    }
    void TearDown() override
    {
        xcmdsrc = saved_src;
        // A test that turned service mode or guest access on must not leave it on for the tests
        // that follow.
        inserver = 0;
        isguest = 0;
    }
    int saved_src = 0;
};

TEST(ShowTable, SortedUniqueAndComplete)
{
    // The count is pinned, so adding or removing a keyword means changing this number too.
    EXPECT_EQ(nsho, 76);
    // One more row, with an empty keyword, follows the nsho counted ones, so index nsho can be
    // read.
    EXPECT_EQ(shotab[nsho].kwd[0], '\0');
    std::set<std::string> seen;
    for (int i = 0; i < nsho; i++) {
        ASSERT_TRUE(seen.insert(shotab[i].kwd).second) << shotab[i].kwd;
        if (i > 0) {
            // Strict byte order: a keyword that is a prefix of another comes first, as "k" before
            // "key".
            EXPECT_LT(std::strcmp(shotab[i - 1].kwd, shotab[i].kwd), 0) << shotab[i].kwd;
        }
    }
}

// Every row reaches a display of its own: none falls through to "Nothing to show".
TEST_F(ShowFixture, EveryRowDispatches)
{
    for (int i = 0; i < nsho; i++) {
        std::string kw = shotab[i].kwd;
        if (kw == "k" || kw == "key")   // reads a key from the console
            continue;
        // The keyword goes through the parser instead of handing kwval straight to doshow, so the
        // lookup of each row is exercised along with its display.
        ShowRun r = runshow(kw);
        EXPECT_NE(r.rc, -2) << kw;
        EXPECT_EQ(r.out.find("Nothing to show"), std::string::npos) << kw << ": " << r.out;
    }
}

struct Abbrev {
    const char *typed;
    const char *full;
};

TEST_F(ShowFixture, AbbreviationsSelectTheirRow)
{
    // The short forms are looked up with strcmp, not by the parser, so each must be a table row of
    // its own carrying the same kwval as the full word.
    const Abbrev cases[] = {{"tr", "transmit"}, {"d", "dial"}, {"k", "key"}, {"com", "communications"},
                            {"tel", "telnet"}, {"arg", "arguments"}, {"xfer", "transfer"}};
    for (const Abbrev &c : cases) {
        int a = -1, b = -1;
        for (int i = 0; i < nsho; i++) {
            if (!std::strcmp(shotab[i].kwd, c.typed))
                a = shotab[i].kwval;
            if (!std::strcmp(shotab[i].kwd, c.full))
                b = shotab[i].kwval;
        }
        EXPECT_EQ(a, b) << c.typed;
        // Two missing keywords would both stay at -1 and compare equal, so this check is what
        // proves that the rows exist.
        EXPECT_NE(a, -1) << c.typed;
    }
}

TEST_F(ShowFixture, OneLineDisplays)
{
    // An empty command still counts as success: SetUp left success at 0 and it must be 1
    // afterwards.
    ShowRun r = runshow("");
    EXPECT_EQ(r.out, "Show what?  (Type \"show ?\" for a list of possibilities.)\n");
    EXPECT_EQ(success, 1);

    // STATUS reports on the command before it, however often it is asked.
    success = 0;
    r = runshow("status");
    EXPECT_EQ(r.out, " FAILURE\n");
    // The second request shows that STATUS leaves success alone; had the first one set it to 1,
    // this would print SUCCESS.
    r = runshow("status");
    EXPECT_EQ(r.out, " FAILURE\n");
    success = 1;
    r = runshow("status");
    EXPECT_EQ(r.out, " SUCCESS\n");

    count[0] = 7;
    r = runshow("count");
    EXPECT_EQ(r.out, " 7\n");
    count[0] = 0;
}

TEST_F(ShowFixture, ServiceModeRefusals)
{
    inserver = 1;
    for (const char *kw : {"key", "modem", "terminal", "escape", "dial", "ftp"}) {
        // Set to 1 before each keyword, so that finding 0 afterwards proves the refusal itself
        // cleared it. The return code stays 0 all the same.
        success = 1;
        ShowRun r = runshow(kw);
        EXPECT_EQ(r.rc, 0) << kw;
        EXPECT_EQ(r.out, "Sorry, command disabled.\r\n") << kw;
        EXPECT_EQ(success, 0) << kw;
    }
    // The features of the build are not told to a service client, only the version.
    ShowRun f = runshow("features");
    EXPECT_EQ(f.out, std::string(versio) + "\r\n");   // network newlines in service mode
    // Mail, print, host commands and who are never served to a service client.
    ShowRun sv = runshow("server");
    EXPECT_NE(sv.out.find(" MAIL               Disabled\r\n"), std::string::npos) << sv.out;
    EXPECT_NE(sv.out.find(" REMOTE WHO         Disabled\r\n"), std::string::npos) << sv.out;
    EXPECT_NE(sv.out.find(" GET                Enabled\r\n"), std::string::npos) << sv.out;
    // A logged-in user sees the logs; a guest does not.
    ShowRun r = runshow("logs");
    EXPECT_NE(r.out, "Sorry, command disabled.\r\n");
    // From here on both inserver and isguest are set, so the iqsd check below also runs as a
    // guest.
    isguest = 1;
    r = runshow("logs");
    EXPECT_EQ(r.out, "Sorry, command disabled.\r\n");
    // Nor are the service's own settings.
    success = 1;
    r = runshow("iqsd");
    EXPECT_EQ(r.out, "?Command disabled\r\n");
    EXPECT_EQ(success, 0);
}

// The dial status line: a name for the statuses that have one, none above 34.
TEST_F(ShowFixture, DialStatusLine)
{
    struct Row {
        int status;
        const char *line;
    };
    // Three forms are covered: -1 gives "(none)", 50 prints the number alone, and 91 and 95 add
    // "Unknown error".
    const Row rows[] = {{-1, " Dial status:  -1 = (none)\n"}, {95, " Dial status:  95 = Unknown error\n"},
                        {50, " Dial status:  50\n"}, {91, " Dial status:  91 = Unknown error\n"}};
    int saved = dialsta;
    for (const Row &r : rows) {
        dialsta = r.status;
        testing::internal::CaptureStdout();
        doshodial();
        std::string out = testing::internal::GetCapturedStdout();
        // Only the first line is compared. If there were no newline, npos + 1 wraps to 0 and the
        // empty string fails the comparison.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), r.line) << r.status;
    }
    dialsta = saved;
}

TEST(ShowValueNames, Helpers)
{
    EXPECT_STREQ(showoff(5), "on");
    EXPECT_STREQ(showoff(0), "off");
    EXPECT_STREQ(showooa(2), "automatic");
    EXPECT_STREQ(showooa(9), "(unknown)");
    EXPECT_STREQ(showstring(nullptr), "(null)");
    EXPECT_STREQ(pathval(1), "relative");
    EXPECT_STREQ(pathval(4), "auto");
    // 3 lies between the named values 1 and 4 but has no name itself.
    EXPECT_STREQ(pathval(3), "unknown");
    // shoxm takes no argument and reads the global binary, which is therefore put back at the end.
    int saved = binary;
    binary = 1;
    EXPECT_STREQ(shoxm(), "binary");
    binary = 5;
    EXPECT_STREQ(shoxm(), "unknown");
    binary = saved;
}

TEST(ShowValueNames, StringDefinitions)
{
    testing::internal::CaptureStdout();
    // shods doubles a backslash, ends with a newline and prints "(none)" for an empty string;
    // shostrdef does none of the first two. Both write a carriage return as \{13}, and byte 0xff
    // must come out as 255, not as a negative number.
    shods("a\\b\r");
    shods("");
    shostrdef("a\\b\r\xff");
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\\\\b\\{13}\n(none)\na\\b\\{13}\\{255}");
}

TEST(ShowValueNames, KeyCodes)
{
    testing::internal::CaptureStdout();
    // A printable code is shown as character and number, while a control code such as 3 is shown
    // by number only.
    shokeycode('a');
    shokeycode(3);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Key code \\97 => Character: a \\97 (self, no translation)\n"
              " Key code \\3 => Character: \\3 (self, no translation)\n");
}

// STATISTICS of a transfer, from the figures the protocol engine leaves.
class StatFixture : public testing::Test {
protected:
    void SetUp() override
    {
        saved_stat = xferstat;
        saved_local = local;
        saved_speed = speed;
        saved_net = network;
        saved_mdm = mdmtyp;
    }
    void TearDown() override
    {
        xferstat = saved_stat;
        local = saved_local;
        speed = saved_speed;
        network = saved_net;
        mdmtyp = saved_mdm;
        // These are reset rather than restored, so that the rate, time or error text of one test
        // does not show up in the statistics of the next.
        lastxfer = 0;
        tfcps = 0;
        fptsecs = 0;
        *epktmsg = 0;
    }
    static std::string stat(int brief)
    {
        testing::internal::CaptureStdout();
        // EXPECT is needed here because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(dostat(brief), 1);
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    int saved_stat = 0, saved_local = 0, saved_net = 0, saved_mdm = 0;
    long saved_speed = 0;
};

TEST_F(StatFixture, NoTransferYet)
{
    // -1 stands for no transfer at all, as distinct from 0 for a failed one and 1 for a good one;
    // brief and full forms then print the same line.
    xferstat = -1;
    EXPECT_EQ(stat(1), " No file transfers yet.\n");
    EXPECT_EQ(stat(0), " No file transfers yet.\n");
}

TEST_F(StatFixture, BriefAfterASuccess)
{
    xferstat = 1;
    protocol = 0;
    lastxfer = 0;
    local = 0;
    std::string out = stat(1);
    // rfind with position 0 matches only at the very start, so this is a test for a prefix.
    EXPECT_EQ(out.rfind("\n protocol               : ", 0), 0u) << out;
    EXPECT_NE(out.find(" status                 : SUCCESS\n damaged packets rec'd  : "), std::string::npos) << out;
    EXPECT_EQ(out.find("crc-16"), std::string::npos) << out;
    EXPECT_NE(out.find("\nUse STATISTICS /VERBOSE for greater detail.\n\n"), std::string::npos) << out;
}

TEST_F(StatFixture, FailureShowsCrcAndReason)
{
    xferstat = 0;
    protocol = 0;
    lastxfer = 0;
    docrc = 1;
    crc16 = 1234;
    qzstrncpy(epktmsg, "Disk full", EPKTMSGSIZ);
    std::string out = stat(1);
    // Both lines are searched for as one string, so they must be adjacent and in this order.
    EXPECT_NE(out.find(" crc-16 of file(s)      : 1234\n reason                 : Disk full\n"), std::string::npos)
        << out;
}

TEST_F(StatFixture, EfficiencyOnASerialLine)
{
    xferstat = 1;
    protocol = 0;
    lastxfer = 0;
    // The percentage is expected for a local serial line without network or modem. At ten bits per
    // character 9600 bps carries 960 cps, so a tfcps of 960 is 100%.
    local = 1;
    network = 0;
    mdmtyp = 0;
    speed = 9600;
    tfcps = 960;
    std::string out = stat(0);
    EXPECT_NE(out.find(" transmission rate      : 9600 bps\n effective data rate    : 960 cps (100%)\n"),
              std::string::npos)
        << out;
    // The value 8880 is displayed as the split speed 75/1200, and no percentage follows the data
    // rate.
    speed = 8880;
    out = stat(0);
    EXPECT_NE(out.find(" transmission rate      : 75/1200 bps\n effective data rate    : 960 cps\n"),
              std::string::npos)
        << out;
}

TEST_F(StatFixture, FtpBriefIsShort)
{
    xferstat = 1;
    // This value in lastxfer makes the report name ftp; protocol is not set in this test.
    lastxfer = 0x80;
    tfcps = 500;
    std::string out = stat(1);
    EXPECT_NE(out.find(" protocol               : ftp\n status                 : SUCCESS\n elapsed time "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" effective data rate    : 500 cps\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("window slots"), std::string::npos) << out;
}

}  // namespace
