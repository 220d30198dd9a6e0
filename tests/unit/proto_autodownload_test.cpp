// Packet-start recognition: Send-Init and I packets seen in terminal data, the lines
// that are not accepted, the ZMODEM start, and the commands autodownload queues.
#include <gtest/gtest.h>
#include <string>
#include "conn/connections.h"
#include "conn/scripts.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "settings/set.h"

namespace {

// A packet as the other side writes it: MARK LEN SEQ TYPE data CHECK and a CR.
std::string packet(char type, int seq, const std::string &d)
{
    std::string p;
    p += '\1';
    // LEN counts SEQ, TYPE, the data and the check, but not the mark or itself: three data bytes
    // give 32 + 6 = 38.
    p += static_cast<char>(32 + 3 + d.size());
    p += static_cast<char>(32 + seq);
    p += type;
    p += d;
    // The check runs from LEN to the last data byte, so the mark is skipped at the front and taken
    // off the count.
    p += static_cast<char>(32 + chk1(reinterpret_cast<const unsigned char *>(p.data()) + 1,
                                     static_cast<int>(p.size()) - 1));
    p += '\r';
    return p;
}

// Only the result for the last character is returned, so the packet to be recognised has to end
// the string.
int feed(const std::string &s)
{
    int r = 0;
    for (char c : s)
        r = qstart(static_cast<unsigned char>(c));
    return r;
}

class Recognition : public ::testing::Test {
protected:
    void SetUp() override
    {
        stchr = 1;
        eol = 13;
        what = 0;
        inserver = 0;
    }
};

TEST_F(Recognition, SendInitAndServerInit)
{
    const std::string init = "~* @-#Y3~^>J)0___\"U1@";
    EXPECT_EQ(feed("login: " + packet('S', 0, init)), 1);
    EXPECT_EQ(feed(packet('I', 0, init)), -1);
    EXPECT_EQ(feed(packet('D', 0, "abc")), 0);
    EXPECT_EQ(feed(packet('S', 1, init)), 0);
    std::string bad = packet('S', 0, init);
    bad[bad.size() - 2] ^= 1;   // the check
    EXPECT_EQ(feed(bad), 0);
    // The last start character restarts the line.
    EXPECT_EQ(feed("\1garbage" + packet('S', 0, init)), 1);
}

TEST_F(Recognition, LineLimitAndLineFeedAtThePrompt)
{
    // Mark, LEN, SEQ, TYPE, check and CR add 6 to the 88 data bytes; one more data byte makes 95
    // and is refused.
    EXPECT_EQ(feed(packet('S', 0, std::string(88, 'x'))), 1);   // 94 bytes with the CR
    EXPECT_EQ(feed(packet('S', 0, std::string(89, 'x'))), 0);
    std::string p = packet('S', 0, "~*");
    p.back() = '\n';
    // A line feed in place of the CR ends a packet only while what is W_COMMAND.
    what = W_COMMAND;
    EXPECT_EQ(feed(p), 1);
    what = 2;
    EXPECT_EQ(feed(p), 0);
}

TEST_F(Recognition, CollectingHoldsBackTheReaderUntilAControl)
{
    qstart(1);
    EXPECT_EQ(qstartactive, 1);
    qstart('a');
    EXPECT_EQ(qstartactive, 1);
    qstart(7);
    EXPECT_EQ(qstartactive, 0);
    qstart('\r');
}

TEST_F(Recognition, ZmodemStart)
{
    auto run = [](const std::string &s) {
        int r = 0;
        for (char c : s)
            r = zstart(static_cast<unsigned char>(c));
        return r;
    };
    // The literal is split because B00 would otherwise be read as more hex digits of the escape.
    EXPECT_EQ(run("\x18" "B00"), 6);
    // A second \x18 in front spoils the start, though ordinary text before a single one does not.
    EXPECT_EQ(run("\x18\x18" "B00"), 0);
    EXPECT_EQ(run("x\x18" "B00"), 6);
    inserver = 1;
    EXPECT_EQ(run("\x18" "B00"), 0);
}

TEST_F(Recognition, AutodownloadQueuesTheAnsweringCommand)
{
    static char buf[APCBUFL];   // allocated by the command package at start-up
    char *savbuf = apcbuf;
    apcbuf = buf;
    int savproto = protocol;
    inautodl = 1;
    struct {
        int proto;
        char type;
        const char *cmd;
        int justone;
    } cases[] = {
        {0, 'S', "receive /protocol:quenzo", 0},
        {0, 'I', "server", 1},
        {1, 'I', "set proto quenzo,server,set proto xmodem", 1},
        {5, 'I', "set proto quenzo,server,set proto zmodem", 1},
    };
    for (auto &c : cases) {
        protocol = c.proto;
        // Cleared for each case, so that the 2 expected below can only come from this packet.
        apcactive = 0;
        for (char ch : packet(c.type, 0, "~*"))
            autodown(static_cast<unsigned char>(ch));
        EXPECT_EQ(apcactive, 2);
        EXPECT_STREQ(apcbuf, c.cmd);
        EXPECT_EQ(justone, c.justone);
    }
    protocol = 6;   // no command answers an I packet here
    apcactive = 0;
    for (char ch : packet('I', 0, "~*"))
        autodown(static_cast<unsigned char>(ch));
    EXPECT_EQ(apcactive, 0);
    // The command left by the case before is gone too, so nothing stale can be run.
    EXPECT_STREQ(apcbuf, "");
    for (char ch : std::string("\x18" "B00"))
        autodown(static_cast<unsigned char>(ch));
    // The protocol is still 6 here: a ZMODEM start names its own protocol in the command and
    // doesn't depend on the setting.
    EXPECT_STREQ(apcbuf, "receive /protocol:zmodem");
    inautodl = 0;
    apcactive = 0;
    justone = 0;
    protocol = savproto;
    apcbuf = savbuf;
}

} // namespace
