// Telnet negotiation inside the program: the option slots and the reset rules, the loop
// check and repeat suppression of requests, subnegotiation collection from a peer that
// cannot be trusted, the NEW-ENVIRONMENT answers, the results readers act on, and data
// that arrives during start-up given back in order (from the scripted peer and from
// the system's Telnet server).
#include "net/telnet.h"
#include "conn/connections.h"
#include "core/startup.h"
#include "net/tcp.h"
#include "settings/set.h"
#include "sys/line.h"
#include "sys/sysinit.h"
#include "sys/timers.h"
#include "tests/support/harness.h"
#include "tests/support/telnet_peer.h"
#include "tests/unit/net_telnet_line.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The bytes a reader hands tn_doop and tn_sb; -2 once they are used up.
std::string feed;
size_t fed = 0;
int feeder(int)
{
    // The cast makes the byte 255 come out as 255 and not as -1, so no data byte can be taken for
    // a negative result.
    return fed < feed.size() ? (unsigned char)feed[fed++] : -2;
}
// Starting fed again at 0 lets a test read it afterwards as the number of bytes taken from this
// feed.
void set_feed(const std::string &s)
{
    feed = s;
    fed = 0;
}
// Bytes are appended one by one, so zeros in the list are kept; a C string would end at the first
// one.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += (char)c;
    return s;
}

// High option numbers have slots out of step with the number (139 is in slot 52, 200 in slot 54),
// while numbers without a record, such as 60 and 255, share one slot. Table lookups therefore have
// to go through telopt_index.
TEST(TelnetSlots, NumbersToRecords)
{
    EXPECT_EQ(telopt_index(139), 52);
    EXPECT_STREQ(telopts[telopt_index(139)], "sspi-logon");
    EXPECT_EQ(telopt_index(200), 54);
    EXPECT_EQ(telopt_index(60), TELOPT_UNKNOWN_SLOT);
    EXPECT_EQ(telopt_index(255), TELOPT_UNKNOWN_SLOT);
    EXPECT_FALSE(telopt_known(60));
    EXPECT_STREQ(telopt_name(60), "UNKNOWN");
    EXPECT_STREQ(telcmd_name(246), "AYT");
    EXPECT_STREQ(telcmd_name(200), "SAK");
    EXPECT_STREQ(telcmd_name(12), "UNKNOWN");
}

// With no location and tn_env_flg at 0, option 39 is refused in both directions after one reset,
// but option 23 takes two, because the first reset still puts the earlier default in force.
TEST_F(TelnetLine, ResetRulesForEnvironmentAndLocation)
{
    int s_env = tn_env_flg;
    char *s_loc = tn_loc;
    tn_loc = nullptr;
    tn_env_flg = 0;
    tn_set_modes();
    tn_reset();
    EXPECT_EQ(telopt(39).me_mode, TN_REFUSED);
    EXPECT_EQ(telopt(39).u_mode, TN_REFUSED);
    // The default is refused from now on; the mode in force changes at the next reset.
    EXPECT_EQ(telopt(23).client_me_mode, TN_REFUSED);
    EXPECT_EQ(telopt(23).me_mode, TN_REQUESTED);
    // No tn_set_modes comes between the two resets, so the refusal can only come from the default
    // the first one left behind.
    tn_reset();
    EXPECT_EQ(telopt(23).me_mode, TN_REFUSED);
    tn_env_flg = s_env;
    tn_loc = s_loc;
    // TearDown calls only tn_reset, so the defaults have to be worked out here from the restored
    // settings, or later tests would inherit the refusals.
    tn_set_modes();
}

// Having agreed to option 44 is not enough: istncomport also looks at local at each call, so the
// answer changes without a new negotiation.
TEST_F(TelnetLine, ComPortControlOnlyInLocalMode)
{
    telopt(44).me = 1;
    EXPECT_EQ(istncomport(), 1);
    local = 0;
    EXPECT_EQ(istncomport(), 0);
}

TEST_F(TelnetLine, LoopCheckDropsTheSixthRequestInARow)
{
    tn_infinite = 1;
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(tn_sopt(TN_WILL, 24), 1) << i;
        telopt(24).unanswered_will = 0;   // as if answered, so only the loop check counts
    }
    EXPECT_EQ(tn_sopt(TN_WILL, 24), 0);
    // Five requests of three bytes each (IAC, verb, option) make 15, so the sixth wrote nothing.
    EXPECT_EQ(sent().size(), 15u);
    EXPECT_EQ(tn_sopt(TN_WONT, 24), 1);
    // The WONT in between ended the run of equal requests, so WILL for the same option goes out
    // again.
    EXPECT_EQ(tn_sopt(TN_WILL, 24), 1);
}

TEST_F(TelnetLine, PendingRequestSuppressesOnlyItsOwnVerb)
{
    telopt(5).unanswered_wont = 1;
    EXPECT_EQ(tn_sopt(TN_WONT, 5), 0);
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(tn_sopt(TN_DONT, 5), 1);
    EXPECT_EQ(sent(), bytes({255, 254, 5}));
    // A DO for a refused option while our WONT is pending: nothing more goes out.
    set_feed(bytes({253, 5}));
    // The tests that expect tn_doop to act on commands set both flags first, as they would stand
    // once negotiations are under way.
    tn_begun = tn_init = 1;
    EXPECT_EQ(tn_doop(255, 1, feeder), 0);
    EXPECT_EQ(sent(), "");
    ttnproto = 8;
    // On a line with ttnproto 8 the result is -1, which a caller can tell from the 0 of a request
    // held back as a repeat.
    EXPECT_EQ(tn_sopt(TN_WILL, 0), -1);
}

// One subnegotiation as it follows the option number. The stored bytes are compared only when the
// result is 1; consumed is checked in each case and shows where the reader was left.
struct SbCase {
    const char *name;
    std::string in;
    int result;
    std::string stored;   // the first len bytes of sb
    size_t consumed;
};

class TelnetSb : public TelnetLine, public ::testing::WithParamInterface<SbCase> {};

TEST_P(TelnetSb, CollectedWithinItsBuffer)
{
    const SbCase &c = GetParam();
    set_feed(c.in);
    // The start value -1 can't match a stored size, so a success that leaves len unset fails
    // below.
    int len = -1;
    EXPECT_EQ(tn_sb(24, &len, feeder), c.result);
    if (c.result == 1) {
        ASSERT_EQ(len, (int)c.stored.size());
        EXPECT_EQ(std::string((const char *)sb, (size_t)len), c.stored);
    }
    EXPECT_EQ(fed, c.consumed);
}

// Doubled IACs shrink to one but the closing pair is stored too: 1 255 255 2 255 240 is six bytes
// read and five kept. IAC DONT ends the data just as IAC SE does, while IAC WILL gives it up with
// the x still unread. Collection stops after 1024 bytes: with 1023 letters the IAC is number 1024,
// and the 240 stays with the reader. The reader's -2 is handed on unchanged.
INSTANTIATE_TEST_SUITE_P(
    Telnet, TelnetSb,
    ::testing::Values(SbCase{"IacUndoubled", bytes({1, 255, 255, 2, 255, 240}), 1, bytes({1, 255, 2, 255, 240}), 6},
                      SbCase{"EndedByDont", bytes({1, 255, 254}), 1, bytes({1, 255, 254}), 3},
                      SbCase{"BrokenByAnotherCommand", bytes({1, 255, 251, 'x'}), 0, "", 3},
                      SbCase{"LongerThanTheBuffer", std::string(1030, 'a'), 0, "", 1024},
                      SbCase{"FullBufferEndingInIac", std::string(1023, 'a') + bytes({255, 240}), 0, "", 1024},
                      SbCase{"PeerClosed", bytes({1, 2}), -2, "", 2}),
    [](const auto &i) { return std::string(i.param.name); });

// The echo field is the second argument of tn_doop, and reply is everything the call may write to
// the line, so an empty reply also asserts silence.
struct DoopCase {
    const char *name;
    std::string in;   // after the IAC
    int echo;
    int result;
    std::string reply;
};

class TelnetDoop : public TelnetLine, public ::testing::WithParamInterface<DoopCase> {};

TEST_P(TelnetDoop, ResultsForTheReader)
{
    const DoopCase &c = GetParam();
    tn_begun = tn_init = 1;
    // A WONT ECHO only changes something if the peer was echoing before, so that state is set for
    // this one input and cleared for the others.
    telopt(1).u = c.in == bytes({252, 1});   // the peer was echoing
    set_feed(c.in);
    EXPECT_EQ(tn_doop(255, c.echo, feeder), c.result);
    EXPECT_EQ(sent(), c.reply);
}

// Result 3 means the 255 is data, 2 that the peer starts echoing while we still do, and 1 that it
// stops while we don't echo; 0 leaves the reader nothing to do. With echo already off, WILL ECHO
// is accepted on the line but returns 0. DO BINARY gets a WILL only, with no DO for the other
// direction.
INSTANTIATE_TEST_SUITE_P(
    Telnet, TelnetDoop,
    ::testing::Values(DoopCase{"IacIacIsData", bytes({255}), 1, 3, ""},
                      DoopCase{"AreYouThere", bytes({246}), 1, 0, "[Yes]\r\n"},
                      DoopCase{"UnknownCommandByte", bytes({12}), 1, 0, ""},
                      DoopCase{"PeerWillEchoWhileWeEcho", bytes({251, 1}), 1, 2, bytes({255, 253, 1})},
                      DoopCase{"PeerWillEchoWhileWeDoNot", bytes({251, 1}), 0, 0, bytes({255, 253, 1})},
                      DoopCase{"WontEchoWithoutLocalEcho", bytes({252, 1}), 0, 1, bytes({255, 254, 1})},
                      DoopCase{"DoBinaryNoDoBackWhenOnlyAccepted", bytes({253, 0}), 1, 0, bytes({255, 251, 0})},
                      DoopCase{"SbForOptionNeverAgreedIgnored", bytes({250, 31, 0, 80, 0, 24, 255, 240}), 1, 0, ""},
                      DoopCase{"ReaderFails", "", 1, -2, ""}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(TelnetLine, LogoutClosesTheLine)
{
    tn_begun = tn_init = 1;
    set_feed(bytes({253, 18}));
    EXPECT_EQ(tn_doop(255, 1, feeder), 6);
    // tn_doop closed the descriptor itself. TearDown compares ttyfd with fds[0] for this reason,
    // so that it isn't closed twice.
    EXPECT_EQ(ttyfd, -1);
}

TEST_F(TelnetLine, RawSocketReadsNothing)
{
    ttnproto = 8;
    set_feed(bytes({253, 18}));
    EXPECT_EQ(tn_doop(255, 1, feeder), 3);
    // The result is the same 3 as for a doubled IAC, but here the 255 stands alone: 253 and 18
    // stay unread and reach the caller as ordinary data.
    EXPECT_EQ(fed, 0u);
}

struct EnvCase {
    const char *name;
    std::string list;   // after SEND
    int result;
    std::string body;   // what follows IAC SB 39 0, "" when nothing is sent
};

class TelnetEnv : public TelnetLine, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(TelnetEnv, AnswersFromTheSettings)
{
    const EnvCase &c = GetParam();
    // The fixture doesn't save these settings, so the test does. Its checks are EXPECTs, which go
    // on after a failure and so reach the restoring lines at the end.
    char s_uid[UIDBUFLEN], s_job[TNENVL], s_sys[TNENVL];
    std::memcpy(s_uid, uidbuf, sizeof s_uid);
    std::memcpy(s_job, tn_env_job, sizeof s_job);
    std::memcpy(s_sys, tn_env_sys, sizeof s_sys);
    char *s_loc = tn_loc;
    int s_sfu = tn_sfu;
    std::snprintf(uidbuf, sizeof uidbuf, "joe");
    std::snprintf(tn_env_job, sizeof tn_env_job, "j1");
    tn_env_sys[0] = '\0';
    static char loc[] = "Room 5";
    tn_loc = loc;
    // The name of the case is the switch: one containing Sfu runs with tn_sfu set, so renaming a
    // case can change what it tests.
    tn_sfu = std::string(c.name).find("Sfu") != std::string::npos;
    // The list is followed by an IAC that the length passed leaves out, as in a collected
    // subnegotiation.
    std::string l = c.list + bytes({255});
    EXPECT_EQ(tn_snenv((const unsigned char *)l.data(), (int)c.list.size()), c.result);
    // An empty body has two meanings: with result 0 nothing at all is sent, with result 1 an empty
    // answer, 255 250 39 0 255 240, still goes out.
    std::string want = c.body.empty() && c.result == 0 ? "" : bytes({255, 250, 39, 0}) + c.body + bytes({255, 240});
    EXPECT_EQ(sent(), want);
    std::memcpy(uidbuf, s_uid, sizeof s_uid);
    std::memcpy(tn_env_job, s_job, sizeof s_job);
    std::memcpy(tn_env_sys, s_sys, sizeof s_sys);
    tn_loc = s_loc;
    tn_sfu = s_sfu;
}

// In these lists 0 starts a variable, 3 a user variable and 1 a value. A bare 3 asks for all user
// variables, and an empty list for both kinds. Names are matched by case, and an unmatched one
// leaves the answer empty, while a value inside SEND makes the whole request fail.
INSTANTIATE_TEST_SUITE_P(
    Telnet, TelnetEnv,
    ::testing::Values(
        EnvCase{"VarUser", bytes({0}) + "USER", 1, bytes({0}) + "USER" + bytes({1}) + "joe"},
        EnvCase{"UservarLocation", bytes({3}) + "LOCATION", 1, bytes({3}) + "LOCATION" + bytes({1}) + "Room 5"},
        EnvCase{"EmptyListEverything", "", 1,
                bytes({0}) + "USER" + bytes({1}) + "joe" + bytes({0}) + "JOB" + bytes({1}) + "j1" + bytes({3}) +
                    "LOCATION" + bytes({1}) + "Room 5"},
        EnvCase{"LowerCaseNameNotAnswered", bytes({0}) + "user", 1, ""},
        EnvCase{"ValueInSendRefused", bytes({0}) + "USER" + bytes({1}) + "x", 0, ""},
        EnvCase{"SfuUservarsBeforeLocation", bytes({3}), 1,
                bytes({3}) + "SFUTLNTVER" + bytes({1}) + "2" + bytes({3}) + "SFUTLNTMODE" + bytes({1}) +
                    "console" + bytes({3}) + "LOCATION" + bytes({1}) + "Room 5"},
        EnvCase{"OverlongNameCut", bytes({0}) + std::string(40, 'U'), 1, ""}),
    [](const auto &i) { return std::string(i.param.name); });

TEST_F(TelnetLine, ServerTakesTheUserNameFromIs)
{
    char s_uid[UIDBUFLEN];
    std::memcpy(s_uid, uidbuf, sizeof s_uid);
    uidbuf[0] = '\0';
    std::string b = bytes({3}) + "user" + bytes({1}) + "no" + bytes({0}) + "USER" + bytes({1}) + "alice" + bytes({255});
    // The length stops short of the final 255. The user variable named in lower case is passed
    // over, and only USER of type 0 sets uidbuf.
    EXPECT_EQ(tn_rnenv((const unsigned char *)b.data(), (int)b.size() - 1), 0);
    EXPECT_STREQ(uidbuf, "alice");
    std::string big = bytes({0}) + "USER" + bytes({1}) + std::string(300, 'z') + bytes({255});
    EXPECT_EQ(tn_rnenv((const unsigned char *)big.data(), (int)big.size() - 1), 0);
    // Of the 300 letters 64 are kept, and the call still returns 0.
    EXPECT_EQ(std::string(uidbuf), std::string(64, 'z'));
    std::memcpy(uidbuf, s_uid, sizeof s_uid);
}

TEST_F(TelnetLine, WindowSizeSentOnceWithIacDoubled)
{
    int r = tt_rows, c = tt_cols;
    telopt(31).me = 1;
    tt_rows = 24;
    tt_cols = 255;
    EXPECT_EQ(tn_snaws(), 0);
    // The 255 columns are the bytes 0 255, with the 255 doubled, then 0 24 for the rows. A second
    // call with the size unchanged also returns 0 but writes nothing.
    EXPECT_EQ(sent(), bytes({255, 250, 31, 0, 255, 255, 0, 24, 255, 240}));
    EXPECT_EQ(tn_snaws(), 0);
    EXPECT_EQ(sent(), "");
    // a width past 16 bits is the largest there is, not what is left of it in 16 bits
    tt_cols = 65536 + 80;
    EXPECT_EQ(tn_snaws(), 0);
    // The width goes out as 65535, bytes 255 255, each doubled: hence four 255s before the rows.
    EXPECT_EQ(sent(), bytes({255, 250, 31, 255, 255, 255, 255, 0, 24, 255, 240}));
    tt_rows = r;
    tt_cols = c;
}

// The rlogin window message has 16 bits for each number too.
TEST_F(TelnetLine, RloginWindowMessageCarriesTheLargestSize)
{
    int r = tt_rows, c = tt_cols, proto = ttnproto;
    ttnproto = 6;
    telopt(31).me = 1;
    tt_rows = 24;
    tt_cols = 65536 + 80;
    EXPECT_EQ(rlog_naws(), 0);
    // Unlike the Telnet form, rows come before columns and a 255 in a number is not doubled.
    EXPECT_EQ(sent(), bytes({255, 255, 's', 's', 0, 24, 255, 255, 0, 0, 0, 0}));
    tt_rows = r;
    tt_cols = c;
    ttnproto = proto;
}

// A real connection: what the peer sends before answering arrives after start-up, in
// order, its doubled IAC as one data byte.
TEST(TelnetStartup, DataDuringNegotiationsKeptInOrder)
{
    qztest::TelnetPeer peer;
    ASSERT_GT(peer.port(), 0);
    peer.hold = true;
    std::string banner = "login: " + bytes({255, 255}) + "!";
    peer.greeting = banner;
    // ttopen negotiates in the main thread and returns only afterwards, so the peer has to be
    // driven from a second one. The text is released in two parts, at different points of the
    // negotiation.
    std::thread rel([&] {
        peer.wait_cmd("WILL 24");
        peer.release();
        peer.wait_cmd("WILL 47");
        peer.send(" more");
    });
    char name[64];
    std::snprintf(name, sizeof name, "127.0.0.1:%d", peer.port());
    int lcl = -1;
    tn_set_modes();
    ttnproto = 1;
    ASSERT_EQ(ttopen(name, &lcl, -1, 0), 0);
    rel.join();
    std::string got;
    // The expected text has 14 bytes: 7 for the prompt, one 255, the exclamation mark and 5 for
    // the last part.
    for (int i = 0; i < 20 && got.size() < 14; i++) {
        int c = ttinc(5);
        if (c < 0)
            break;
        got += (char)c;
    }
    EXPECT_EQ(got, "login: " + bytes({255}) + "! more");
    ttclos(0);
}

TEST(TelnetStartup, SystemServerSendsItsBannerBinaryClean)
{
    if (access("/usr/sbin/telnetd", X_OK) != 0 || access("/usr/bin/socat", X_OK) != 0)
        GTEST_SKIP() << "no telnetd";
    qztest::TempDir dir;
    // The octal 377 prints the byte 255, and the sleep keeps the session open while the banner is
    // read.
    dir.write("banner.sh", "#!/bin/sh\nprintf 'BANNER\\377X\\n'\nsleep 2\n");
    std::string script = dir.file("banner.sh");
    chmod(script.c_str(), 0755);
    int port = qztest::free_port();
    qztest::Proc socat;
    qztest::RunOptions o;
    o.program = "/usr/bin/socat";
    // With fork, socat goes on listening after a connection, so it has to be killed at the end.
    o.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
              "EXEC:/usr/sbin/telnetd -h -E " + script};
    ASSERT_TRUE(socat.start(o));
    ASSERT_TRUE(qztest::wait_listening(port));
    char name[64];
    std::snprintf(name, sizeof name, "127.0.0.1:%d", port);
    int lcl = -1;
    tn_set_modes();
    ttnproto = 1;
    ASSERT_EQ(ttopen(name, &lcl, -1, 0), 0);
    std::string got;
    for (int i = 0; i < 400 && got.find("X") == std::string::npos; i++) {
        int c = ttinc(5);
        if (c < 0)
            break;
        // Here the 255 comes through ttinc as it is, so the loop does a reader's work: tn_doop
        // takes the rest of the command from ttinc, and only result 3 adds a 255 to the text.
        if (c == 255) {
            int r = tn_doop(c, duplex, ttinc);
            if (r == 3)
                got += (char)255;
            else if (r < 0)
                break;
            continue;
        }
        got += (char)c;
    }
    EXPECT_NE(got.find("BANNER" + bytes({255}) + "X"), std::string::npos) << got;
    EXPECT_EQ(telopt(24).me, 1);   // the server asked for the terminal type
    ttclos(0);
    socat.kill_now();
}

}  // namespace
