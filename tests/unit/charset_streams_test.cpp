// The translating streams as the protocol engine uses them: received bytes into a file's
// set through xpnbyte, file bytes for the packet encoder through xgnbyte.
#include "charset/charsets.h"
#include "charset/unicode.h"
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string sunk;
int sink(char c)
{
    sunk += c;
    return 0;
}

std::string src;
size_t srcpos;
int source() { return srcpos < src.size() ? (unsigned char)src[srcpos++] : -1; }

struct Streams : ::testing::Test {
    int save_what = what, save_order = ucsorder, save_feol = feol;
    void SetUp() override
    {
        sunk.clear();
        utf8_reset();
        (void)xpnbyte(-1, 0, 0, nullptr);
    }
    void TearDown() override
    {
        what = save_what;
        ucsorder = save_order;
        feol = save_feol;
        eofmethod = 0;
    }
    // Receives the bytes with transfer set tcs into file set fcs.
    std::string receive(const std::string &in, int tcs, int fcs)
    {
        what = 4;   // receiving
        setxlatype(tcs, fcs);
        for (unsigned char c : in)
            EXPECT_GE(xpnbyte(c, tcs, fcs, sink), 0);
        return sunk;
    }
    // Sends a file of set fcs with transfer set tcs: what the packet encoder is given.
    std::string send(const std::string &in, int tcs, int fcs)
    {
        what = 2;   // sending
        setxlatype(tcs, fcs);
        src = in;
        srcpos = 0;
        ffc = 0;
        std::string out;
        for (int c; (c = xgnbyte(cseqtab[tcs], fcs, source)) >= 0;)
            out += (char)c;
        return out;
    }
};

// Received EUC: a lead byte whose next byte cannot end its character is one U+FFFD,
// and that next byte starts a character of its own.
TEST_F(Streams, ReceivedEucBrokenPairKeepsTheNextCharacter)
{
    struct {
        std::string in, out;
    } cases[] = {
        {"\xb0" "A", "\xef\xbf\xbd" "A"},
        {"\x8e" "A", "\xef\xbf\xbd" "A"},
        {"\xb0\x8e\xb1", "\xef\xbf\xbd\xef\xbd\xb1"},
        {"\x8f\xb0\xa1", "\xef\xbf\xbd\xe4\xba\x9c"},
    };
    for (const auto &c : cases) {
        sunk.clear();
        (void)xpnbyte(-1, 0, 0, nullptr);
        EXPECT_EQ(receive(c.in, TC_JEUC, FC_UTF8), c.out) << c.in;
    }
}

TEST_F(Streams, ReceivedIntoUcs2HasMarkInEitherOrder)
{
    ucsorder = 0;
    EXPECT_EQ(receive("A\xc3\xa9", 10, 45), std::string("\xfe\xff\0A\0\xe9", 6));
    sunk.clear();
    (void)xpnbyte(-1, 0, 0, nullptr);
    ucsorder = 1;
    EXPECT_EQ(receive("A\xc3\xa9", 10, 45), std::string("\xff\xfe" "A\0\xe9\0", 6));
}

TEST_F(Streams, ReceivedLineEndsBecomeTheLocalOne)
{
    feol = 10;
    EXPECT_EQ(receive(std::string("\0a\0\r\0\n", 6), 9, 14), "a\n");
}

TEST_F(Streams, ReceivedBrokenUtf8IsMarked)
{
    EXPECT_EQ(receive("\xfe\x80" "A", 10, 46), "\xef\xbf\xbd\xef\xbf\xbd" "A");
}

TEST_F(Streams, ByteSetIntoByteSetIsNoStreamJob)
{
    EXPECT_EQ(xpnbyte('A', 2, 14, sink), -1);
}

TEST_F(Streams, SentThroughTheTransferSet)
{
    feol = 10;
    EXPECT_EQ(send("\xc3\xa9\xe6\x97\xa5\n", 2, 46), "\xe9?\n");   // UTF-8 file as Latin-1
    EXPECT_EQ(send("\xe9", 10, 14), "\xc3\xa9");                    // Latin-1 file as UTF-8
}

TEST_F(Streams, CtrlZEndsTextOnlyWhenAsked)
{
    ucsorder = fileorder = 0;
    src = std::string("\0A\0\x1a\0B", 6);
    what = 0;
    initxlate(45, 46);
    eofmethod = 1;
    binary = 0;
    srcpos = 0;
    ffc = 0;
    std::string out;
    for (int c; (c = xgnbyte(45, 45, source)) >= 0;)
        out += (char)c;
    EXPECT_EQ(out, std::string("\0A", 2));
    eofmethod = 0;
}

TEST_F(Streams, Jis7OutputShiftsOnlyWhenNeeded)
{
    what = 0;
    initxlate(45, 28);
    for (unsigned char c : std::string("\x4e\x9c\0A", 4))
        EXPECT_GE(xpnbyte(c, 9, 28, sink), 0);
    EXPECT_EQ(sunk, "\x1b$B0!\x1b(JA");
}

}   // namespace
