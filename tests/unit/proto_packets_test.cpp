// Packets on the wire: building each form and block check byte for byte, reading
// them back, every way a packet is refused, parity, and the packet log.
#include <gtest/gtest.h>
#include <cstring>
#include <regex>
#include <string>
#include <vector>
#include "conn/connections.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "xfercmd/display.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "tests/support/harness.h"
#include "sys/files.h"
#include "xfercmd/xfer.h"

namespace {

using bytes = std::string;

// A fresh transaction: one slot each way in small buffers, type-1 checks, no parity.
void fresh(int slots = 1, int size = 20000)
{
    // A failed ASSERT here leaves only fresh(), not the test that called it. The buffers must
    // exist before window() shares them out into slots.
    ASSERT_EQ(inibufs(size, size), 0);
    ASSERT_EQ(window(slots), 0);
    bctu = bctl = 1;
    mystch = stchr = 1;
    seol = eol = 13;
    parity = 0;
    local = 0;
    network = 0;
    sndtyp = 0;
    nakstate = 0;
    streaming = 0;
    timint = 0;
    // Lets spack() build a packet in its slot without writing it to a line; tests that want the
    // write attempted set this back to 0.
    dontsend = 1;
    npad = 0;
    pktlog = 0;
    retrans = 0;
    // Empties the collected packet, which rpack() would otherwise take in place of reading the
    // line.
    qsbuf[0] = 0;
}

// Sets the check type and its length together, since the two differ for type 4: it takes two
// characters, while types 1 to 3 take as many as their number.
void settype(int t)
{
    bctu = t;
    bctl = t == 4 ? 2 : t;
}

// Builds a packet without writing it and returns its bytes, end of line included.
bytes build(int type, int seq, const bytes &d)
{
    EXPECT_EQ(getsbuf(seq), seq);
    int n = spack(type, seq, static_cast<int>(d.size()),
                  reinterpret_cast<unsigned char *>(const_cast<char *>(d.data())));
    EXPECT_GT(n, 0);
    // The slot is found through the sequence table, and its bytes are copied out before freesbuf()
    // gives the slot back.
    const pktinfo &p = s_pkt[sseqtbl[seq]];
    bytes out(reinterpret_cast<char *>(p.pk_adr), n);
    freesbuf(seq);
    sndtyp = 0;   // so that reading the packet back is not taken for its echo
    return out;
}

// Reads the bytes as if they had come off the line into a free receive slot.
int readpkt(const bytes &b)
{
    // With no free slot the negative code goes back to the caller. After a good packet the slot
    // stays held until freerpkt(rsn), so a test with one slot must free it before the next read.
    int k = getrbuf();
    if (k < 0)
        return k;
    int n = static_cast<int>(b.size());
    // Input longer than the slot is cut, leaving its last byte unused, so the copy cannot overrun
    // even when a test feeds an oversized packet.
    if (n > r_pkt[k].bf_len - 1)
        n = r_pkt[k].bf_len - 1;
    memcpy(r_pkt[k].bf_adr, b.data(), n);
    return rpkchk(k, n);
}

// Takes the length from rln, so NULs in the data are kept. Both globals describe the latest packet
// read, so call it before the next read.
bytes rdata() { return bytes(reinterpret_cast<char *>(rdatap), rln); }

struct known {
    int check, type, seq;
    const char *data, *wire;
};
// For the first packet "&" is 38 - 32 = 6: sequence, type, three data bytes and one check. The
// bytes from "&" to "c" add up to 433; bits 6 and 7 give 2, and (433 + 2) & 63 is 51, sent as 32 +
// 51, "S". With type 2 the sum is 434, split into 6 and 50 and sent as "&" and "R"; type 4 sends
// each one higher, "'" and "S", so neither can be a blank.
constexpr known knowns[] = {
    {1, 'D', 1, "abc", "\x01&!DabcS\r"},
    {2, 'D', 1, "abc", "\x01'!Dabc&R\r"},
    {3, 'D', 1, "abc", "\x01(!Dabc/-?\r"},
    {4, 'D', 1, "abc", "\x01'!Dabc'S\r"},
    {1, 'Y', 0, "", "\x01# Y>\r"},
    {1, 'N', 5, "", "\x01#%N8\r"},
};

TEST(ProtoPackets, KnownPacketsByteForByteAndBack)
{
    for (const known &k : knowns) {
        SCOPED_TRACE(k.wire + 1);
        fresh();
        settype(k.check);
        EXPECT_EQ(build(k.type, k.seq, k.data), k.wire);
        EXPECT_EQ(readpkt(k.wire), k.type);
        EXPECT_EQ(rsn, k.seq);
        EXPECT_EQ(rdata(), k.data);
        EXPECT_EQ(rdatap[rln], 0) << "data ends in a NUL";
    }
}

TEST(ProtoPackets, CrcOfTheCheckString)
{
    // The array has a tenth byte, its NUL, which the length of 9 leaves out. The empty string
    // giving 0 shows that the CRC starts from 0.
    const unsigned char s[] = "123456789";
    EXPECT_EQ(chk3(s, 9), 0x2189u);
    EXPECT_EQ(chk3(s, 0), 0u);
}

TEST(ProtoPackets, NormalFormUpTo92ExtendedFrom93)
{
    for (int t = 1; t <= 4; t++) {
        SCOPED_TRACE(t);
        fresh();
        settype(t);
        // LEN counts sequence, type, data and check, so 92 bytes of data plus check make 94, sent
        // as "~", the highest printable character. One more would need 95, so LEN becomes a blank
        // and the length of data plus check follows as two base-95 digits: 93 is 0 and 93.
        bytes d92(92 - bctl, 'x'), d93(93 - bctl, 'y');
        bytes a = build('D', 3, d92), b = build('D', 4, d93);
        EXPECT_EQ(a[1], '~');
        EXPECT_EQ(a.size(), 4 + d92.size() + bctl + 1);
        EXPECT_EQ(b[1], ' ');
        EXPECT_EQ(b[4], 32 + 93 / 95);
        EXPECT_EQ(b[5], 32 + 93 % 95);
        EXPECT_EQ(b.size(), 7 + d93.size() + bctl + 1);
        EXPECT_EQ(readpkt(a), 'D');
        EXPECT_EQ(rdata(), d92);
        // There is only one receive slot, so the first packet must release it before the second
        // can be read.
        freerpkt(rsn);
        EXPECT_EQ(readpkt(b), 'D');
        EXPECT_EQ(rdata(), d93);
    }
}

TEST(ProtoPackets, LongestPacketsRoundTrip)
{
    for (int t = 1; t <= 4; t++) {
        fresh();
        settype(t);
        bytes d;
        // Two base-95 digits reach at most 94 * 95 + 94 = 9024 for data plus check, so the longest
        // data shrinks as the check grows. Sequence 63 is likewise the highest there is.
        for (int i = 0; i < 9024 - bctl; i++)
            d += static_cast<char>(33 + i % 90);
        bytes w = build('D', 63, d);
        EXPECT_EQ(w.size(), 7 + d.size() + bctl + 1);
        EXPECT_EQ(readpkt(w), 'D') << "check type " << t;
        EXPECT_EQ(rsn, 63);
        EXPECT_EQ(rdata(), d);
    }
}

// Every refusal, each shown by the smallest packet that has the fault.
struct refusal {
    const char *name;
    int check;           // block check in force
    bytes wire;
    int result;
    const char *log;     // the packet-log event written for it
};

// Works on its own copy, so the good packet can be reused. Positions count from the mark at 0: in
// good1, 7 is the check character.
bytes corrupt(bytes w, size_t at, char c)
{
    w[at] = c;
    return w;
}

TEST(ProtoPackets, RefusedPacketsAndTheirCodes)
{
    const bytes good1 = "\x01&!DabcS\r";
    const bytes good3 = "\x01(!Dabc/-?\r";
    // With its check the length is 121, which takes the extended form. Position 6 is then the
    // header check, and cutting the packet to 60 bytes leaves the header whole but the data short.
    const bytes ext = [] {
        fresh();
        return build('D', 2, bytes(120, 'q'));
    }();
    // Most rows spoil one thing and leave the rest valid, so that the logged event names the test
    // that refused it. The checks of the "T" and "x" packets are right, for example, so only the
    // type can be the reason.
    const refusal cases[] = {
        {"too short to hold a header", 1, "\x01#!", 'Q', "<crunched:len>"},
        {"LEN below 3", 1, "\x01\"!DS\r", 'Q', "<crunched:len>"},
        {"LEN claims more than was read", 1, "\x01/!DabcS\r", 'Q', "<crunched:len>"},
        {"LEN is a control byte", 1, "\x01\x05!DabcS\r", 'Q', "<crunched:len>"},
        {"extended header check wrong", 1, corrupt(ext, 6, '!'), 'Q', "<crunched:hdr>"},
        {"extended length claims more than was read", 1, ext.substr(0, 60), 'Q', "<crunched:len>"},
        {"extended length below the check", 3, "\x01 !D!\"" + bytes(1, static_cast<char>(32 + chk1(reinterpret_cast<const unsigned char *>(" !D!\""), 5))) + "abc\r", 'Q', "<crunched:len>"},
        {"sequence above 63", 1, "\x01&\x7f" "DabcS\r", 'Q', "<crunched:seq>"},
        {"type-1 check wrong", 1, corrupt(good1, 7, 'T'), 'Q', "<crunched:chk1>"},
        {"type-2 check wrong", 2, "\x01'!Dabc&S\r", 'Q', "<crunched:chk2>"},
        {"type-3 check wrong", 3, corrupt(good3, 8, '.'), 'Q', "<crunched:chk3>"},
        {"type-B check wrong", 4, "\x01'!Dabc'T\r", 'Q', "<crunched:chkb>"},
        {"NAK with a four-character check", 1, "\x01&%Nabcd\r", 'Q', "<crunched:chkx>"},
        {"data flipped in transit", 3, corrupt(good3, 5, 'B'), 'Q', "<crunched:chk3>"},
        // Found by fuzzing: a good packet whose type is the reader's own code for damage
        // kept its slot while the caller took it for refused.
        {"type Q", 1, "\x01) Q\xfe*~* @-", 'Q', "<crunched:type>"},
        {"type T", 1, "\x01#!T:\r", 'Q', "<crunched:type>"},
        {"lower-case type, a start letter of the machine", 1, "\x01# x]\r", 'Q', "<crunched:type>"},
    };
    qztest::TempDir dir;
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        settype(c.check);
        ASSERT_EQ(zopeno(ZPFILE, dir.file("packet.log").c_str(), nullptr, nullptr), 1);
        pktlog = 1;
        EXPECT_EQ(readpkt(c.wire), c.result);
        // The log is closed before it is read back, so that buffered lines have reached the file.
        zclose(ZPFILE);
        pktlog = 0;
        EXPECT_EQ(rbufnum, 1) << "the slot is given back";
        // A sequence number still pointing at the freed slot would make a later packet of that
        // number look like a second copy.
        for (int s = 0; s < 64; s++)
            ASSERT_EQ(rseqtbl[s], -1);
        std::string log = dir.read("packet.log");
        EXPECT_NE(log.find(std::string("-") + c.log + "\n"), std::string::npos) << log;
    }
}

TEST(ProtoPackets, LengthBeyondTheSlotIsRefused)
{
    // 60-byte slots: a header claiming a 500-byte packet must not be followed.
    fresh(1, 80);
    ASSERT_LT(r_pkt[0].bf_len, 500);
    // The two length digits are 5 and 25, so the header claims 5 * 95 + 25 = 500 bytes. Its own
    // check is computed correctly below, so the refusal must come from the length and not from a
    // damaged header.
    unsigned char hdr[5] = {' ', '!', 'D', static_cast<unsigned char>(32 + 5), static_cast<unsigned char>(32 + 25)};
    bytes w = "\x01 !D" + bytes(1, static_cast<char>(hdr[3])) + bytes(1, static_cast<char>(hdr[4])) +
              bytes(1, static_cast<char>(32 + chk1(hdr, 5))) + bytes(70, 'z');
    EXPECT_EQ(readpkt(w), 'Q');
    EXPECT_EQ(rbufnum, 1);
}

TEST(ProtoPackets, EchoesAreDiscarded)
{
    fresh();
    sndtyp = 'D';
    EXPECT_EQ(readpkt("\x01&!DabcS\r"), 'e');
    sndtyp = 'Y';
    // The last type sent is now "Y", so the NAK does not match it; with nakstate set it is taken
    // for an echo all the same. This read also needs the one slot, so the first echo must have
    // given it back.
    nakstate = 1;
    EXPECT_EQ(readpkt("\x01#%N8\r"), 'e');
    EXPECT_EQ(rbufnum, 1);
}

TEST(ProtoPackets, ChecksThatDifferFromTheAgreedOne)
{
    fresh();
    // Parameters always come with a one-character check.
    const bytes s1 = [] { bctu = bctl = 1; return build('S', 0, "~* @-#Y3~"); }();
    // The packet was built with a type-1 check; only the reader is switched to type 3. Read by the
    // agreed type, its last two data characters would be lost to the check.
    settype(3);
    EXPECT_EQ(readpkt(s1), 'S');
    EXPECT_EQ(rdata(), "~* @-#Y3~");
    freerpkt(rsn);
    // A NAK carries no data, so its length tells its check.
    EXPECT_EQ(readpkt("\x01#%N8\r"), 'N');
    EXPECT_EQ(rln, 0);
    freerpkt(rsn);
    // An error packet from a peer that fell back to a one-character check.
    const bytes e1 = [] { bctu = bctl = 1; return build('E', 7, "Disk full"); }();
    settype(3);
    EXPECT_EQ(readpkt(e1), 'E');
    // Had three characters been taken as the check, the data would have lost its last two letters.
    EXPECT_EQ(rdata(), "Disk full");
    freerpkt(rsn);
    settype(2);
    EXPECT_EQ(readpkt(e1), 'E');
    EXPECT_EQ(rdata(), "Disk full");
    freerpkt(rsn);
    // Only error packets get that second chance.
    const bytes d1 = [] { bctu = bctl = 1; return build('D', 8, "Disk full"); }();
    settype(3);
    EXPECT_EQ(readpkt(d1), 'Q');
}

TEST(ProtoPackets, SecondCopyReplacesTheFirst)
{
    // Four slots, because the second copy is read into a slot of its own while the first is still
    // held.
    fresh(4);
    const bytes w = build('D', 5, "hello");
    EXPECT_EQ(readpkt(w), 'D');
    int first = rseqtbl[5];
    EXPECT_EQ(r_pkt[first].pk_rtr, 0);
    EXPECT_EQ(readpkt(w), 'D');
    int second = rseqtbl[5];
    // The table now points at the newer copy, which carries the retry count; the older slot is
    // released, so three of the four are free.
    EXPECT_NE(second, first);
    EXPECT_EQ(r_pkt[second].pk_rtr, 1);
    EXPECT_EQ(retrans, 1);
    EXPECT_EQ(rbufuse[first], 0);
    EXPECT_EQ(rbufnum, 3);
}

TEST(ProtoPackets, ReadTakesACollectedPacketAndNeedsAFreeSlot)
{
    fresh();
    // Ten bytes are the nine of the packet and the NUL that ends it. With this in place rpack()
    // needs no line to read from.
    memcpy(qsbuf, "\x01&!DabcS\r", 10);
    EXPECT_EQ(rpack(), 'D');
    EXPECT_EQ(rdata(), "abc");
    EXPECT_EQ(qsbuf[0], 0) << "the collected packet is used once";
    EXPECT_EQ(rpack(), -1) << "the only receive slot is still held";
}

TEST(ProtoPackets, ParityOnTheWire)
{
    // The mark 0x01 has one bit set and "Y", 0x59, has four. Even parity thus sets bit 7 on the
    // mark alone and odd parity on the "Y" alone, while mark parity sets it on both and space
    // parity on neither.
    struct { int par; unsigned char mark, y; } cases[] = {
        {'e', 0x81, 0x59}, {'o', 0x01, 0xD9}, {'m', 0x81, 0xD9}, {'s', 0x01, 0x59},
    };
    for (auto &c : cases) {
        fresh();
        parity = c.par;
        bytes w = build('Y', 0, "");
        EXPECT_EQ(static_cast<unsigned char>(w[0]), c.mark) << static_cast<char>(c.par);
        EXPECT_EQ(static_cast<unsigned char>(w[3]), c.y) << static_cast<char>(c.par);
        EXPECT_EQ(dopar('Y'), c.y);
        // Space parity leaves bit 7 clear everywhere, which looks the same as no parity, so 0 is
        // the answer for it.
        EXPECT_EQ(parchk(reinterpret_cast<const unsigned char *>(w.data()), 1,
                         static_cast<int>(w.size())), c.par == 's' ? 0 : c.par);
    }
    // In the mixed packet 0x81 has two bits set, which is even, but 0x23 has three, which is odd,
    // so no single parity fits.
    const unsigned char none[] = "\x01# Y>\r", mixed[] = {0x81, 0x23, 0x20, 0x59, 0x3E};
    EXPECT_EQ(parchk(none, 1, 6), 0);
    EXPECT_EQ(parchk(mixed, 1, 5), -1) << "neither even nor odd";
    EXPECT_EQ(parchk(none, 2, 6), -1) << "not a packet";
    EXPECT_EQ(parchk(none, 1, 4), -1) << "too short";
    parity = 0;
    EXPECT_EQ(dopar(0xC1), 0xC1);
    // Telnet in binary mode, or serving Telnet, carries all eight bits untouched.
    parity = 'e';
    // Bit 7 is worked out afresh from the low seven: 0x41 has two bits set, so even parity clears
    // the bit that was there.
    EXPECT_EQ(dopar(0xC1), 0x41);
    network = 1;
    ttnproto = 1;
    telopt_states[TELOPT_BINARY].me = 1;
    EXPECT_EQ(dopar(0xC1), 0xC1);
    // fresh() resets neither the Telnet option states nor sstelnet, so they must be put back here
    // or later tests would see their parity ignored.
    telopt_states[TELOPT_BINARY].me = 0;
    network = 0;
    sstelnet = 1;
    EXPECT_EQ(dopar(0xC1), 0xC1);
    sstelnet = 0;
    parity = 0;
}

TEST(ProtoPackets, LogLineLayout)
{
    char line[64];
    const auto u = [](const char *s) { return reinterpret_cast<const unsigned char *>(s); };
    // Captures the two time characters, which change from run to run, so that they can replace
    // "TT" in the expected text. The tail uses [\s\S] because a dot does not match the newline.
    const std::regex timefield(".-..-(..)-[\\s\\S]*");
    // A length of 0 means the text runs to its NUL, and any other length cuts it, as "abcdef" with
    // 3 gives "abc". A sequence of -1 prints as "xx". Byte 0x81 becomes "~" for bit 7 and then
    // "^A".
    struct { int dir, seq; const char *text; int len; const char *want; } cases[] = {
        {'s', 5, "\x01&!DabcS", 8, "s-05-TT-^A&!DabcS\n"},
        {'r', -1, "<timeout>", 0, "r-xx-TT-<timeout>\n"},
        {'#', 12, "\x81" "x", 2, "#-12-TT-~^Ax\n"},
        {'S', 7, "abcdef", 3, "S-07-TT-abc\n"},
        {'r', 0, "\x7f" "q", 2, "r-00-TT-\x7f" "q\n"},   // DEL is no C0 or C1 control
        {'r', 3, "\r", 1, "r-03-TT-^M\n"},
    };
    for (auto &c : cases) {
        ASSERT_GT(pktlogline(line, sizeof line, c.dir, c.seq, u(c.text), c.len), 0);
        std::string got = line, want = c.want;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(got, m, timefield)) << got;
        want.replace(5, 2, m[1].str());
        EXPECT_EQ(got, want);
    }
    // The fixed part up to the text takes 8 of the 12 bytes, so the 18 characters cannot fit and
    // the call fails.
    EXPECT_EQ(pktlogline(line, 12, 's', 1, u("a long packet text"), 0), -1) << "never past the buffer";
}

TEST(ProtoPackets, PacketLogRecordsWhatWasRead)
{
    qztest::TempDir dir;
    fresh();
    ASSERT_EQ(zopeno(ZPFILE, dir.file("packet.log").c_str(), nullptr, nullptr), 1);
    pktlog = 1;
    readpkt("\x01&!DabcS\r");
    // Without this the only slot would stay held and the next read would not reach the packet
    // checks.
    freerpkt(rsn);
    readpkt("\x01\"!DS\r");
    sndtyp = 'D';
    readpkt("\x01&!DabcS\r");
    zclose(ZPFILE);
    pktlog = 0;
    std::string log = dir.read("packet.log");
    // The refused packet is logged without a sequence number, as "xx". The echo gets two lines:
    // first the packet as it was read, then a "#" line for the event.
    std::regex want("r-01-..-\\^A&!DabcS\n"
                    "r-xx-..-<crunched:len>\n"
                    "r-01-..-\\^A&!DabcS\n"
                    "#-01-..-<echo:ignored>\n");
    EXPECT_TRUE(std::regex_match(log, want)) << log;
}

} // namespace

namespace {

TEST(ProtoPackets, TelnetNewlineAfterTheEndOfLine)
{
    // The binary flag chooses which of the two modes applies, and the other is set to a different
    // value so that a wrong choice shows. Mode 0 adds nothing to the CR, 1 adds a NUL and 2 adds
    // LF. The NUL tail needs its explicit length, or it would end after the CR.
    struct { int nlm, bnlm, binary; bytes tail; } cases[] = {
        {0, 1, 0, "\r"}, {1, 0, 0, bytes("\r\0", 2)}, {2, 0, 0, "\r\n"},
        {2, 0, 1, "\r"}, {0, 2, 1, "\r\n"},
    };
    for (auto &c : cases) {
        fresh();
        dontsend = 0;
        network = 1;
        ttnproto = 1;
        tn_nlm = c.nlm;
        tn_b_nlm = c.bnlm;
        telopt_states[TELOPT_BINARY].me = static_cast<unsigned char>(c.binary);
        ASSERT_EQ(getsbuf(0), 0);
        spack('Y', 0, 0, data);   // there is no line, so the write itself fails
        EXPECT_EQ(bytes(reinterpret_cast<char *>(s_pkt[sseqtbl[0]].pk_adr), spktl), "\x01# Y>" + c.tail)
            << c.nlm << c.bnlm << c.binary;
    }
    telopt_states[TELOPT_BINARY].me = 0;
    network = 0;
}

TEST(ProtoPackets, LostConnectionWhileSendingFailsTheTransaction)
{
    fresh();
    dontsend = 0;
    local = 1;
    fdispla = 0;
    // Cleared first, so that the values checked below can only come from this call.
    fatalio = epktsent = 0;
    epktmsg[0] = 0;
    ASSERT_EQ(getsbuf(1), 1);
    // A failed write gives a code below -1, which keeps it apart from the -1 for a packet that
    // does not fit its slot.
    EXPECT_LT(spack('D', 1, 3, reinterpret_cast<unsigned char *>(const_cast<char *>("abc"))), -1);
    EXPECT_EQ(fatalio, 1);
    EXPECT_EQ(epktsent, 1);
    EXPECT_STREQ(epktmsg, "Connection lost");
    local = 0;
    fdispla = 2;
}

TEST(ProtoPackets, PacketThatCannotFitItsSlotIsNotBuilt)
{
    fresh(32, 2000);   // slots of about 60 bytes
    ASSERT_EQ(getsbuf(9), 9);
    bytes big(200, 'x');
    EXPECT_EQ(spack('D', 9, 200, reinterpret_cast<unsigned char *>(big.data())), -1);
}

} // namespace

namespace {

// The checks, bit by bit as defined, over buffers of every length up to a few words.
TEST(ProtoPackets, ChecksAgreeWithTheirDefinitions)
{
    // Must hold the highest offset plus the longest length used below, 3 + 9031 = 9034. The fill
    // comes from a fixed seed, so a failure can be repeated.
    std::vector<unsigned char> buf(9100);
    unsigned seed = 12345;
    for (auto &b : buf)
        b = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 16);
    buf[100] = buf[101] = 0xFF;
    // The reference CRC, one bit at a time with the low bit first. It takes the running value as
    // an argument, so it can also check crcupd() continuing from an earlier block.
    auto bitwise = [&](unsigned crc, int from, int len) {
        for (int i = from; i < from + len; i++) {
            crc ^= buf[i];
            for (int k = 0; k < 8; k++)
                crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
        }
        return crc;
    };
    // Long blocks are folded 64 bytes at a time: lengths and offsets around those steps,
    // and a running CRC carried in.
    for (int len : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 128, 129, 143, 144, 191, 192, 255, 256, 257, 600,
                    9024, 9031}) {
        unsigned sum = 0;
        for (int i = 0; i < len; i++)
            sum += buf[i];
        EXPECT_EQ(chk3(buf.data(), len), bitwise(0, 0, len)) << len;
        // Odd offsets make the block start off any word boundary.
        for (int from : {1, 3})
            for (unsigned init : {1u, 0x1234u, 0xFFFFu})
                EXPECT_EQ(crcupd(init, buf.data() + from, len), bitwise(init, from, len)) << len << " " << init;
        EXPECT_EQ(chk2(buf.data(), len), static_cast<int>(sum & 0xFFF)) << len;
        EXPECT_EQ(chk1(buf.data(), len), static_cast<int>((sum + ((sum & 0xC0) >> 6)) & 0x3F)) << len;
    }
    std::vector<unsigned char> ff(9024 * 3, 0xFF);   // sums that exceed 16 bits per lane
    // The sum is 255 * 27072 = 6903360, of which the low 12 bits, 1600, are the check.
    EXPECT_EQ(chk2(ff.data(), static_cast<int>(ff.size())), static_cast<int>((255u * ff.size()) & 0xFFF));
}

} // namespace

namespace {

// A relay that flips one bit anywhere from LEN through the check: never taken as good.
TEST(ProtoPackets, EveryFlippedBitIsCaught)
{
    for (int t = 1; t <= 4; t++) {
        fresh();
        settype(t);
        // The first string gives the normal form and the second the extended one, so flips also
        // land in the length digits and the header check.
        for (const bytes &d : {bytes("hello, world"), bytes(300, 'k')}) {
            const bytes w = build('D', 9, d);
            // Leaves out the mark at 0 and the final CR, which no check covers.
            for (size_t at = 1; at + 1 < w.size(); at++)
                for (int bit = 0; bit < 8; bit++) {
                    bytes f = w;
                    f[at] = static_cast<char>(f[at] ^ (1 << bit));
                    int r = readpkt(f);
                    // For type 1 this rests on adding bits 6 and 7 back into the sum: a flip of
                    // either changes it by 64 or 128, which the low six bits alone would not show.
                    EXPECT_EQ(r, 'Q') << "check " << t << " byte " << at << " bit " << bit;
                    // Frees a packet wrongly accepted, so that one failure does not leave every
                    // later read without a slot.
                    if (r != 'Q')
                        freerpkt(rsn);
                }
        }
    }
}

} // namespace
