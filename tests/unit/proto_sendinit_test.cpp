// Send-Init parameters: this side's string, and the values settled from the peer's.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "conn/connections.h"
#include "core/startup.h"
#include "net/telnet.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/line.h"

namespace {

// Settings as compiled, negotiation reset as at the start of a transaction.
void defaults()
{
    // The receive length of 4095 is why the own-string tests expect "K)" in the long-length field:
    // 43 * 95 + 9 = 4094.
    rpsiz = urpsiz = 4095;
    spsiz = spsizr = spmax = 90;
    spsizf = 0;
    slostart = 1;
    // Two separate time-outs: a peer that sends no TIME field leaves timint at the 8 set here,
    // while the 15 is what this side announces, as '/' (47 - 32).
    rtimo = 8, pkttim = 15, timef = 0, timint = 8;
    mypadn = mypadc = 0;
    eol = seol = 13;
    myctlq = ctlq = '#';
    sq = 'Y', rqf = -1, ebq = '&', ebqflg = 0, ebqsent = 0, q8flag = 0;
    bctr = 3, bctu = bctl = 1;
    rptena = 1, myrptq = rptq = '~', rptflg = 0;
    atcapr = lpcapr = swcapr = rscapr = lscapr = 1;
    atcapu = lpcapu = swcapu = rscapu = lscapu = 0;
    wslotr = 30, wslotn = 1, maxtry = 10;
    streamrq = clearrq = reliable = 2;
    streamok = streaming = urclear = cleared = 0;
    whoareu[0] = 0;
    sysindex = -1;
    wearealike = 0;
    rprmlen = sprmlen = -1;
    xfermode = 0;
    fnrpath = 4, autopath = 0;
    // Large enough not to interfere: even 32 slots leave 290015 / 32 - 6 = 9056 bytes each, above
    // the 9024 ceiling. A row that wants the buffer to cut the length must shrink this itself.
    bigsbsiz = 290015;
    // The settled values depend on this type. With 'Y', an acknowledgement, a repeat prefix counts
    // only if it equals the one this side offered.
    rcvtyp = 'S';
    local = network = 0;
    nettype = 1, ttnproto = 255;
    parity = ttprty = 0;
    server = binary = 0;
    fncnv = 1;
    recursive = 0;
    inserver = 0;
}

int settle(const std::string &peer)
{
    // spar() takes no length argument and reads the field's size from rln, so this has to be set
    // before the call.
    rln = static_cast<int>(peer.size());
    return spar(reinterpret_cast<const unsigned char *>(peer.data()));
}

// What a peer's parameters settle, field by field.
struct settled {
    const char *name;
    std::string peer;
    // Runs after defaults() and before the peer's string is settled, so it changes only what the
    // row needs; nullptr keeps the defaults.
    void (*setup)();
    // spsiz is the length in use now, spmax the one it may grow to. They differ under slow start,
    // where a peer offering 4000 gives 244 and 4000.
    int spsiz, spmax, timint, seol, ctlq, ebqflg, ebq, bctr, rptflg, rptq;
    int atcapu, lpcapu, swcapu, wslotn, streamok;
    const char *whoareu;
};

// A typical peer: long packets of 4000, 20 slots, attributes, streaming offered, id U1.
const std::string full = "~* @-#Y3~.4J*0___J\"U1@";

// Numbers in the peer strings are single characters less 32: '~' is 94, '*' is 10. The capability
// character '.' is 14, that is 8 (attributes) + 4 (windows) + 2 (long packets). A long length
// takes two characters in base 95, so "J*" is 42 * 95 + 10 = 4000. In the row where slots cut the
// length, '?' offers 31 slots, we want 30, and 40000 / 30 - 6 gives 1327.
const settled cases[] = {
    {"only MAXL", "~", nullptr, 94, 94, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"MAXL of 9 or less", ")", nullptr, 80, 80, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"nothing at all", "", nullptr, 80, 80, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"forced length stays below the peer's", "~", [] { spsizf = 1; },
     90, 90, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"forced length gives way to a shorter one", "P", [] { spsizf = 1; },
     48, 48, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    // A length of 9 or less leaves no room for data, forced or not.
    {"forced length and a MAXL of 9 or less", "%", [] { spsizf = 1; },
     80, 80, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"forced short length and a MAXL of 0", " ", [] { spsizf = 1; spsizr = 40; },
     40, 40, 8, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"typical peer, streaming agreed", full, nullptr,
     4000, 4000, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 1, "U1"},
    {"typical peer, no streaming: slow start", full, [] { streamrq = 0; },
     244, 4000, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, "U1"},
    {"fixed time-out", full, [] { timef = 1; rtimo = 25; streamrq = 0; slostart = 0; },
     4000, 4000, 25, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, "U1"},
    {"long length above 9024 is cut", "~* @-#Y3~.4\x7f\x7f", [] { slostart = 0; },
     9024, 9024, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, ""},
    {"forced length bounds a long one", "~* @-#Y3~.4J*", [] { spsizf = 1; spsizr = 500; },
     244, 500, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, ""},
    {"long length of 9 or less", "~* @-#Y3~.4  ", nullptr,
     80, 80, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, ""},
    {"long packets not wanted", "~* @-#Y3~.4J*", [] { lpcapr = 0; },
     94, 94, 10, 13, '#', 0, '&', 3, 1, '~', 1, 0, 1, 20, 0, ""},
    {"WINDO 0 gives one slot", "~* @-#Y3~. ", nullptr,
     94, 94, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 0, 1, 0, ""},
    {"WINDO 40 gives what we want, at most 32", "~* @-#Y3~.H", nullptr,
     94, 94, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 30, 0, ""},
    {"windows not wanted", "~* @-#Y3~.H", [] { swcapr = 0; },
     94, 94, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 0, 1, 0, ""},
    {"slots cut the length to fit the buffer", "~* @-#Y3~.?J*", [] { bigsbsiz = 40000; slostart = 0; },
     1327, 1327, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 30, 0, ""},
    {"peer asks for 8th-bit prefix &", "~* @-#&1", nullptr,
     94, 94, 10, 13, '#', 1, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"peer willing, line with parity", "~* @-#Y1", [] { parity = 'e'; },
     94, 94, 10, 13, '#', 1, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"peer willing, no parity", "~* @-#Y1", nullptr,
     94, 94, 10, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"peer refuses 8th-bit prefixing", "~* @-#N1", [] { parity = 'e'; },
     94, 94, 10, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"locking shifts forced", "~* @-#&1", [] { lscapu = 2; },
     94, 94, 10, 13, '#', 0, 'N', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"odd prefixes and block check", "~* @\x20" "AYB*", nullptr,
     94, 94, 10, 13, '#', 0, '&', 4, 1, '*', 0, 0, 0, 1, 0, ""},
    {"end of line LF, check 5 is none", "~* @*#Y5 ", nullptr,
     94, 94, 10, 10, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"repeat prefix in an ACK must be ours", "~* @-#Y3*", [] { rcvtyp = 'Y'; },
     94, 94, 10, 13, '#', 0, '&', 3, 0, '~', 0, 0, 0, 1, 0, ""},
    {"repeat prefix in an ACK that is ours", "~* @-#Y3~", [] { rcvtyp = 'Y'; },
     94, 94, 10, 13, '#', 0, '&', 3, 1, '~', 0, 0, 0, 1, 0, ""},
    {"repeat counts not allowed", "~* @-#Y3~", [] { rptena = 0; },
     94, 94, 10, 13, '#', 0, '&', 3, 0, '~', 0, 0, 0, 1, 0, ""},
    {"read no further than allowed", full, [] { rprmlen = 5; },
     94, 94, 10, 13, '#', 0, '&', 1, 0, '~', 0, 0, 0, 1, 0, ""},
    {"system id longer than what came", "~* @-#Y3~.4J*0___J/U1", [] { streamrq = 0; slostart = 0; },
     4000, 4000, 10, 13, '#', 0, '&', 3, 1, '~', 1, 1, 1, 20, 0, ""},
};

TEST(ProtoSendInit, PeerParametersSettle)
{
    for (const settled &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before setup, which it would otherwise overwrite, and in each round, since
        // settling one row changes globals that the next row starts from.
        defaults();
        if (c.setup)
            c.setup();
        EXPECT_EQ(settle(c.peer), 0);
        EXPECT_EQ(spsiz, c.spsiz);
        EXPECT_EQ(spmax, c.spmax);
        EXPECT_EQ(timint, c.timint);
        EXPECT_EQ(seol, c.seol);
        EXPECT_EQ(ctlq, c.ctlq);
        EXPECT_EQ(ebqflg, c.ebqflg);
        EXPECT_EQ(ebq, c.ebq);
        EXPECT_EQ(bctr, c.bctr);
        EXPECT_EQ(rptflg, c.rptflg);
        EXPECT_EQ(rptq, c.rptq);
        EXPECT_EQ(atcapu, c.atcapu);
        EXPECT_EQ(lpcapu, c.lpcapu);
        EXPECT_EQ(swcapu, c.swcapu);
        EXPECT_EQ(wslotn, c.wslotn);
        EXPECT_EQ(streamok, c.streamok);
        // defaults() does not touch streamed, so a row expecting 0 after one that agreed on
        // streaming shows that spar() itself clears it.
        EXPECT_EQ(streamed, c.streamok);
        EXPECT_STREQ(whoareu, c.whoareu);
    }
    parity = ttprty = 0;
}

TEST(ProtoSendInit, PeerParameterSideEffects)
{
    defaults();
    settle(full);
    // The default of 10 is raised to one more than the 20 slots agreed.
    EXPECT_EQ(maxtry, 21) << "more retries than slots";
    EXPECT_EQ(slostart, 0) << "streaming turns slow start off";
    // 'J' is 74 - 32 = 42 and the closing '@' is 64 - 32 = 32.
    EXPECT_EQ(whatru, 42);
    EXPECT_EQ(whatru2, 32);

    defaults();
    // '(' asks for 8 pad bytes, and 'Q' is the control character 81 ^ 64 = 17 in printable form.
    settle("~*(Q-#&1");
    EXPECT_EQ(npad, 8);
    EXPECT_EQ(padch, 17);
    EXPECT_EQ(padbuf[7], 17);
    EXPECT_EQ(parity, 's') << "a line without parity goes to space parity for the prefix";
    EXPECT_EQ(ttprty, 's');

    defaults();
    parity = 'm';
    // 0x7f decodes to 95, one more than the 94 accepted.
    settle("~*\x7f" "Q-#");
    EXPECT_EQ(npad, 94) << "never more pad bytes than the buffer holds";
    EXPECT_EQ(padbuf[0], 0x11 | 0x80) << "pad bytes carry the parity";

    // A clear channel on a TCP Telnet connection, and relative paths asked for.
    defaults();
    network = 1;
    ttnproto = 1;
    // 'Z' is 58, the 'J' of the typical peer plus 16, which offers the clear channel. 'B' is 34,
    // the usual '@' plus 2, which asks for relative paths.
    settle("~* @-#Y3~.4J*0___Z\"U1B");
    EXPECT_EQ(urclear, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(fnrpath, 1);
    EXPECT_EQ(autopath, 1);
    defaults();
    ttnproto = 6;   // rlogin
    network = 1;
    // Same string as for Telnet above, so only the protocol can make the difference.
    settle("~* @-#Y3~.4J*0___Z\"U1B");
    EXPECT_EQ(urclear, 0);
    defaults();
    server = 1;
    settle("~* @-#Y3~.4J*0___J\"U1A");
    EXPECT_EQ(xfermode, 1) << "a server takes the client's manual mode";
    defaults();
}

TEST(ProtoSendInit, OwnParameterString)
{
    defaults();
    // '^' is 62, all five capability bits (32 + 16 + 8 + 4 + 2), and '>' is 30 window slots.
    EXPECT_STREQ(rpar(), "~/ @-#Y3~^>K)0___L\"U1@");
    EXPECT_STREQ(myinit, "~/ @-#Y3~^>K)0___L\"U1@");
    EXPECT_EQ(ebqsent, 'Y');
    EXPECT_EQ(rptq, '~');

    defaults();
    parity = 'e';
    server = 1;
    binary = 1;
    xfermode = 1;
    recursive = 1;
    urpsiz = 80;
    rpsiz = 80;
    pkttim = 200;
    lscapr = 0;
    // 'p' is a length of 80, repeated as " p" (0 * 95 + 80) in the long field. The time-out of 200
    // is held at 94, '~'. Without locking shifts the capabilities drop from 62 to 30, '>'. Parity
    // turns the willing 'Y' into a request for '&'.
    EXPECT_STREQ(rpar(), "p~ @-#&3~>> p0___O\"U1C");
    EXPECT_EQ(sq, '&');
    EXPECT_EQ(ebq, '&');

    defaults();
    lscapu = 2;
    rptena = 0;
    swcapr = 0;
    bctr = 4;
    std::string s = rpar();
    // From the seventh character on: 'N' as locking shifts are forced, 'B' for block check 4, a
    // blank for no repeat counts, 'Z' (58, that is 62 less the 4 for windows), and '!' for one
    // slot.
    EXPECT_EQ(s.substr(6, 5), "NB Z!") << s;
    defaults();
}

TEST(ProtoSendInit, FieldsLimitedByRoom)
{
    // Fields of several characters go in whole or not at all. Room 11 stops before the
    // two-character long length, 12 and 15 both stop after it at 13, and 16 brings in all of
    // "0___". The system id likewise waits for room 21, so 20 still gives 18.
    struct { int room; size_t len; } cases[] = {
        {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 11}, {11, 11}, {12, 13},
        {15, 13}, {16, 17}, {17, 18}, {20, 18}, {21, 21}, {22, 22}, {500, 22},
    };
    for (auto &c : cases) {
        defaults();
        sprmlen = c.room;
        EXPECT_EQ(strlen(rpar()), c.len) << c.room;
    }
    defaults();
    sprmlen = 5;
    rpar();
    // The string ends after the control prefix, so nothing was said about 8th-bit prefixing and
    // its state is cleared.
    EXPECT_EQ(rqf, 0);
    EXPECT_EQ(sq, 0);
    defaults();
    sprmlen = 6;
    rpar();
    // Seven characters leave out the block check, so the 3 wanted falls back to type 1, which
    // needs no agreement.
    EXPECT_EQ(bctr, 1);
    defaults();
    sprmlen = 10;
    rpar();
    // Windows are still announced but the long length is not, so this side falls back to a receive
    // length of 80.
    EXPECT_EQ(rpsiz, 80);

    // A packet with room for eight parameters announces no capabilities, no windows.
    defaults();
    spsiz = 14;
    // 14 less 5 bytes of overhead and a one-byte check.
    EXPECT_EQ(maxdata(), 8);
    EXPECT_EQ(strlen(rpar()), 9u);
    // rpar() clears the wanted capabilities themselves, not just the announcement, so later tests
    // need defaults() again.
    EXPECT_EQ(atcapr + lpcapr + swcapr + rscapr, 0);
    defaults();
}

TEST(ProtoSendInit, LargestDataField)
{
    // A normal packet costs 5 bytes plus the check: 97 - 5 - 3 = 89. Without long packets the data
    // stops at 92 less the check, however large spsiz is. A long packet costs 3 bytes more: 4000 -
    // 8 - 3 = 3989. A length too small for its overhead gives 10, and -1 gives the same 84 as a
    // length of 90.
    struct { int spsiz, bctl, lpcapu, want; } cases[] = {
        {90, 1, 0, 84}, {97, 3, 0, 89}, {98, 1, 0, 91}, {100, 3, 0, 89},
        {101, 1, 0, 91}, {4000, 3, 1, 3989}, {4000, 3, 0, 89}, {5, 3, 0, 10}, {-1, 1, 0, 84},
    };
    for (auto &c : cases) {
        spsiz = c.spsiz;
        bctl = c.bctl;
        lpcapu = c.lpcapu;
        EXPECT_EQ(maxdata(), c.want) << c.spsiz << " " << c.bctl;
    }
    defaults();
}

TEST(ProtoSendInit, PacketLengthFitsTheBuffer)
{
    // The length is cut only when a slot's share, less 6, is smaller: 290000 / 30 - 6 = 9660
    // leaves 4000 alone.
    EXPECT_EQ(adjpkl(4000, 30, 290000), 4000);
    EXPECT_EQ(adjpkl(9024, 32, 290000), 9024);
    EXPECT_EQ(adjpkl(9024, 32, 100000), 100000 / 32 - 6);
}

TEST(ProtoSendInit, SameKindOfPeer)
{
    // The digit after the letter does not matter for likeness. With xmode 1 a like peer still
    // turns name conversion off, but the binary setting stays as it was.
    struct { const char *id; int xmode, alike, fncnv, binary; } cases[] = {
        {"U1", 0, 1, 0, 1}, {"L3", 0, 1, 0, 1}, {"N3", 1, 1, 0, 0}, {"D7", 0, 0, 1, 0}, {"", 0, 0, 1, 0},
    };
    for (auto &c : cases) {
        defaults();
        snprintf(whoareu, sizeof whoareu, "%s", c.id);
        xfermode = c.xmode;
        // Both start at 0, so a 1 afterwards can only come from whoarewe(); gnf_binary is not
        // covered by defaults().
        binary = gnf_binary = 0;
        whoarewe();
        EXPECT_EQ(wearealike, c.alike) << c.id;
        EXPECT_EQ(fncnv, c.fncnv) << c.id;
        EXPECT_EQ(binary, c.binary) << c.id;
        EXPECT_EQ(gnf_binary, c.binary) << c.id;
    }
    defaults();
}

} // namespace

namespace {

// Two copies with the same settings: what one announces, the other settles.
TEST(ProtoSendInit, TwoCopiesAgree)
{
    defaults();
    std::string init = rpar();
    // One process plays both sides, so whatever rpar() changed for the first copy is wiped before
    // the second one settles.
    defaults();
    rcvtyp = 'S';
    settle(init);
    // The full length at once, without the slow start cut to 244, because streaming was agreed.
    EXPECT_EQ(spsiz, 4094);
    EXPECT_EQ(wslotn, 30);
    EXPECT_EQ(bctr, 3);
    EXPECT_EQ(rptflg, 1);
    EXPECT_EQ(atcapu + lpcapu + swcapu + rscapu, 4);
    EXPECT_EQ(lscapu, 0) << "locking shifts need 8th-bit prefixing";
    EXPECT_EQ(streamok, 1);
    EXPECT_STREQ(whoareu, "U1");
    EXPECT_EQ(timint, 15);

    // The answer goes back in the ACK, and the initiator settles it the same way.
    std::string ack = rpar();
    defaults();
    rcvtyp = 'Y';
    settle(ack);
    EXPECT_EQ(spsiz, 4094);
    EXPECT_EQ(wslotn, 30);
    EXPECT_EQ(rptflg, 1);
    EXPECT_EQ(streamok, 1);
    defaults();
}

} // namespace
