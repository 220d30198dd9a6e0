// Data-field encoding and decoding: every prefixing combination round-trips all 256
// byte values, exact wire forms for runs, line ends and shifts, fields never pass their
// limit, the binary fast path, and damaged fields decoded without reading past them.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "charset/charsets.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include "xfercmd/xfer.h"

namespace {

using bytes = std::string;

// The source handed to the encoder: a function over a byte string.
bytes src;
size_t srcpos;
int srcbyte()
{
    return srcpos < src.size() ? static_cast<unsigned char>(src[srcpos++]) : -1;
}

// The sink of the decoder.
bytes got;
int gotbyte(char c)
{
    got.push_back(c);
    return 0;
}

struct params {
    const char *name;
    int level;      // 0 every control prefixed, 1 C0 and DEL only, 2 none but the prefixes,
                    // 3 those a network line keeps
    int rpt;        // repeat compression
    int ebq;        // 8th-bit prefixing
    int ls;         // locking shifts
    int bin;        // binary mode
    int len;        // send packet length
};

void setctlp(int level)
{
    for (int c = 0; c < 256; c++) {
        int c7 = c & 0x7F;
        bool ctl7 = c7 < 32 || c7 == 127;
        ctlp[c] = level == 0 ? ctl7 : level == 1 ? (c < 32 || c == 127) : 0;
    }
    if (level == 2)
        ctlp[13] = ctlp[1] = 1;   // the packet start and end of line stay prefixed
    if (level == 3)
        for (int c : {1, 13, 17, 19, 127, 129, 255})
            ctlp[c] = 1;
}

class Encoding : public ::testing::Test {
protected:
    void SetUp() override { fresh({"", 0, 1, 0, 0, 1, 94}); }
    void TearDown() override
    {
        funcstr = memstr = 0;
        lscapu = ebqflg = rptflg = 0;
        binary = 0;
        feol = 10;
        calibrate = 0;
        xflg = 0;
    }
    static void fresh(const params &p)
    {
        ASSERT_EQ(inibufs(20000, 20000), 0);
        ASSERT_EQ(window(1), 0);
        ASSERT_EQ(getsbuf(0), 0);
        bctu = bctl = 1;
        myctlq = ctlq = '#';
        rptq = '~';
        ebq = '&';
        rptflg = p.rpt;
        ebqflg = p.ebq;
        lscapu = p.ls;
        binary = p.bin;
        parity = 0;
        feol = 10;
        spsiz = p.len;
        lpcapu = p.len > 94;
        tcharset = fcharset = 0;
        cxseen = czseen = discard = 0;
        lsstate = lsquote = 0;
        setctlp(p.level);
    }
    // Encodes `in` from a function source into data fields, each checked against the limit.
    static std::vector<bytes> encode(const bytes &in)
    {
        src = in;
        srcpos = 0;
        funcstr = 1;
        memstr = 0;
        funcptr = srcbyte;
        first = 1;
        ffc = 0;
        std::vector<bytes> out;
        for (int guard = 0; guard < 100000; guard++) {
            int n = getpkt(spsiz, 0);
            if (n <= 0) {
                EXPECT_EQ(n, 0);
                break;
            }
            EXPECT_LE(n, maxdata() + (memstr ? ENCMAX : 0));
            EXPECT_EQ(data[n], 0);
            out.emplace_back(reinterpret_cast<char *>(data), n);
        }
        funcstr = 0;
        return out;
    }
    // Decodes fields in order into `got`; each field lies in a heap block of its own
    // size, so that a read past it is caught.
    static bytes decodeall(const std::vector<bytes> &fields)
    {
        got.clear();
        lsstate = lsquote = 0;
        for (const bytes &f : fields) {
            std::vector<unsigned char> buf(f.begin(), f.end());
            rln = static_cast<int>(buf.size());
            EXPECT_EQ(decode(buf.data(), gotbyte, 0), 0);
        }
        return got;
    }
    static bytes one(const bytes &in)
    {
        auto f = encode(in);
        bytes s;
        for (auto &x : f)
            s += x;
        return s;
    }
};

bytes allbytes()
{
    bytes s;
    for (int r = 1; r <= 4; r++)   // single bytes, pairs, triples, quadruples
        for (int c = 0; c < 256; c++)
            s.append(static_cast<size_t>(r), static_cast<char>(c));
    s.append(300, 'x');            // a run longer than one count
    s.append(200, '\x80');
    return s;
}

class RoundTrip : public Encoding, public ::testing::WithParamInterface<params> {};

TEST_P(RoundTrip, AllByteValuesSurvive)
{
    const params &p = GetParam();
    fresh(p);
    bytes in = allbytes();
    if (!p.bin) {
        // Text: CR goes away on receipt and LF is the line end, so leave CR out.
        bytes t;
        for (char c : in)
            if (c != '\r')
                t.push_back(c);
        in = t;
    }
    auto fields = encode(in);
    ASSERT_FALSE(fields.empty());
    for (const bytes &f : fields)
        for (unsigned char c : f) {
            if (p.ebq || p.ls) {
                ASSERT_LT(c, 0x80) << "an 8-bit byte on a 7-bit link";
            }
            if (p.level == 0) {
                ASSERT_FALSE((c & 0x7F) < 32 || (c & 0x7F) == 127) << "a control sent bare: " << int(c);
            }
        }
    EXPECT_EQ(decodeall(fields), in);
    if (p.bin) {
        EXPECT_EQ(ffc, static_cast<int64_t>(in.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RoundTrip,
    ::testing::Values(params{"all_prefixed", 0, 0, 0, 0, 1, 94},
                      params{"all_prefixed_repeats", 0, 1, 0, 0, 1, 94},
                      params{"cautious_repeats_long", 1, 1, 0, 0, 1, 4000},
                      params{"minimal_repeats", 2, 1, 0, 0, 1, 9024},
                      params{"eighth_bit", 0, 1, 1, 0, 1, 94},
                      params{"eighth_bit_no_repeats", 0, 0, 1, 0, 1, 300},
                      params{"locking_shifts", 0, 1, 0, 1, 1, 94},
                      params{"locking_shifts_eighth_bit", 0, 1, 1, 1, 1, 94},
                      params{"text_all_prefixed", 0, 1, 0, 0, 0, 94},
                      params{"text_locking_shifts_eighth_bit", 0, 1, 1, 1, 0, 200},
                      params{"tiny_packets", 0, 1, 1, 1, 1, 20}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Encoding, RunsAreCountedFromThreeAndSplitAt94)
{
    struct {
        bytes in, wire;
    } cases[] = {
        {"aa", "aa"},
        {"aaa", "~#a"},
        {bytes(200, 'a'), "~~a~~a~,a"},   // 94, 94 and 12
        {"a~b", "a#~b"},
        {"#&", "##&"},                    // 8th-bit prefixing is off: "&" goes bare
        {bytes("\x01\x01", 2), "#A#A"},
        {bytes("\x81", 1), "#\xc1"},      // no 8th-bit prefix: the byte goes with bit 7
    };
    for (auto &c : cases)
        EXPECT_EQ(one(c.in), c.wire) << c.in;
}

TEST_F(Encoding, TextLineEndsBecomeCrLfAndAreNeverCompressed)
{
    fresh({"", 0, 1, 0, 0, 0, 94});
    EXPECT_EQ(one("a\n\n\nb"), "a#M#J#M#J#M#Jb");
    feol = 0;   // no conversion
    EXPECT_EQ(one("\n\n\n"), "~##J");
}

TEST_F(Encoding, EighthBitPrefixAndLockingShifts)
{
    fresh({"", 0, 0, 1, 0, 1, 94});
    EXPECT_EQ(one("\xe1\x81&"), "&a&#A#&");
    fresh({"", 0, 0, 0, 1, 1, 94});
    // Shift out for the 8-bit run, back in for the 7-bit byte; SO itself is DLE-quoted.
    EXPECT_EQ(one("\xe1\xe2z\x0e"), "#Nab#Oz#P#N");
}

TEST_F(Encoding, ReceivedPrefixForms)
{
    fresh({"", 0, 1, 1, 0, 1, 94});
    struct {
        bytes wire, out;
    } cases[] = {
        {"~ a", "a"},                    // a count of 0 is one byte
        {"~#b", "bbb"},
        {"###&#~", "#&~"},
        {"#M#J", "\r\n"},
        {"&a&#A", "\xe1\x81"},
        {"~\"&#@", "\x80\x80"},
    };
    for (auto &c : cases)
        EXPECT_EQ(decodeall({c.wire}), c.out) << c.wire;

    fresh({"", 0, 0, 0, 0, 0, 94});   // text: CR LF is LF, a lone CR is dropped
    EXPECT_EQ(decodeall({"a#M#Jb#Mc"}), "a\nbc");

    fresh({"", 0, 0, 0, 1, 1, 94});   // locking shifts: a quoted SO is data
    EXPECT_EQ(decodeall({"#P#N"}), "\x0e");
    EXPECT_EQ(decodeall({"#N#P#Nab#Oc"}), "\x8e\xe1\xe2""c");
}

TEST_F(Encoding, DamagedFieldsAreDecodedWithinTheirBounds)
{
    fresh({"", 0, 1, 1, 1, 1, 94});
    for (const bytes &f : {bytes("~"), bytes("~a"), bytes("&"), bytes("#"), bytes("a~#"),
                           bytes("~~&#")})
        decodeall({f});   // must neither read past the field nor fail
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; i++) {
        bytes f(1 + rng() % 60, ' ');
        for (char &c : f)
            c = static_cast<char>(32 + rng() % 95);
        decodeall({f});
    }
}

TEST_F(Encoding, ServerCommandNeverPassesItsBuffer)
{
    // Repeat counts of 94 expand three bytes into 94: a field of them fills any buffer.
    fresh({"", 0, 1, 0, 0, 0, 94});
    bytes field;
    while (field.size() < 9000)
        field += "~~x";
    std::vector<unsigned char> buf(field.begin(), field.end());
    rln = static_cast<int>(buf.size());
    srvptr = srvcmd;
    EXPECT_EQ(decode(buf.data(), putsrv, 0), -1);
    EXPECT_EQ(srvptr, srvcmd + srvcmdlen);
    EXPECT_EQ(srvcmd[srvcmdlen], '\0');
    srvptr = srvcmd;
    bytes ok = "~~y";
    rln = 3;
    EXPECT_EQ(decode(reinterpret_cast<unsigned char *>(ok.data()), putsrv, 0), 0);
    EXPECT_EQ(bytes(reinterpret_cast<char *>(srvcmd)), bytes(94, 'y'));
    srvptr = srvcmd;   // an empty field: the command is empty, not the last one again
    rln = 0;
    EXPECT_EQ(decode(reinterpret_cast<unsigned char *>(ok.data()), putsrv, 0), 0);
    EXPECT_EQ(srvcmd[0], '\0');
}

TEST_F(Encoding, EncstrFitsOneFieldOrFails)
{
    fresh({"", 0, 1, 0, 0, 1, 94});
    EXPECT_EQ(encstr("hello"), 5);
    EXPECT_EQ(bytes(reinterpret_cast<char *>(data)), "hello");
    EXPECT_EQ(encstr(nullptr), 0);
    bytes exact(static_cast<size_t>(maxdata()), 'a');
    for (size_t i = 0; i < exact.size(); i += 2)
        exact[i] = 'b';
    EXPECT_EQ(encstr(exact.c_str()), maxdata());
    bytes longer = exact + "c";
    EXPECT_EQ(encstr(longer.c_str()), -1);
    // The previous source is left as it was.
    memstr = 1;
    unsigned char keep[] = "xyz";
    memptr = keep;
    EXPECT_EQ(encstr("abc"), 3);
    EXPECT_EQ(memstr, 1);
    EXPECT_EQ(memptr, keep);
    memstr = 0;
}

TEST_F(Encoding, EncodingIsNeverCutBetweenPackets)
{
    // A packet ends on whole encodings: each field decodes on its own.
    fresh({"", 0, 1, 1, 0, 1, 30});
    bytes in;
    std::mt19937 rng(3);
    for (int i = 0; i < 3000; i++)
        in.push_back(static_cast<char>(rng() % 4 == 0 ? 0x81 : rng()));
    auto fields = encode(in);
    bytes joined;
    for (auto &f : fields) {
        joined += decodeall({f});
        EXPECT_LE(static_cast<int>(f.size()), maxdata());
    }
    EXPECT_EQ(joined, in);
}

TEST_F(Encoding, EmptySourceGivesNoPacket)
{
    EXPECT_TRUE(encode("").empty());
    EXPECT_EQ(first, -1);
    EXPECT_EQ(getpkt(spsiz, 0), 0);
}

// ---- The binary fast path and the file decoder, through real files ----

class FastPath : public Encoding {
protected:
    void SetUp() override
    {
        Encoding::SetUp();
        ASSERT_EQ(zbufalloc(), 0);
    }
    void TearDown() override
    {
        zclose(ZIFILE);
        zclose(ZOFILE);
        Encoding::TearDown();
    }
    bytes path(const char *n) { return dir.file(n); }
    void write(const bytes &name, const bytes &content) { dir.write(name, content); }
    // Sends the file through the fast path and receives it through bdecode.
    bytes transfer(const bytes &content, std::vector<bytes> *fields = nullptr, bool text = false)
    {
        write("in", content);
        EXPECT_GT(zopeni(ZIFILE, path("in").c_str()), 0);
        EXPECT_GT(zopeno(ZOFILE, path("out").c_str(), nullptr, nullptr), 0);
        first = 1;
        crc16 = 0;
        int sendcrc = -1;
        what = 2;
        std::vector<bytes> f;
        for (int guard = 0; guard < 200000; guard++) {
            int n = text ? getpkt(spsiz, 1) : getpktb();
            if (n <= 0)
                break;
            EXPECT_LE(n, maxdata());
            f.emplace_back(reinterpret_cast<char *>(data), n);
        }
        sendcrc = crc16;
        int64_t sent = ffc;
        what = 0;
        zclose(ZIFILE);
        ffc = 0;
        crc16 = 0;
        for (auto &x : f) {
            std::vector<unsigned char> buf(x.begin(), x.end());
            rln = static_cast<int>(buf.size());
            EXPECT_EQ(text ? decode(buf.data(), putfil, 1) : bdecode(buf.data(), putfil), 0);
        }
        EXPECT_EQ(zoutdump(), 0);
        zclose(ZOFILE);
        EXPECT_EQ(sent, static_cast<int64_t>(content.size()));
        if (!text) {   // a text file's CRs do not arrive
            EXPECT_EQ(ffc, static_cast<int64_t>(content.size()));
        }
        if (docrc) {
            EXPECT_EQ(crc16, sendcrc);
        }
        if (fields)
            *fields = f;
        return dir.read("out");
    }
    qztest::TempDir dir;
};

TEST_F(FastPath, FilesArriveIdentical)
{
    for (int len : {94, 1000, 9024}) {
        fresh({"", 1, 1, 0, 0, 1, len});
        docrc = 1;
        std::mt19937 rng(static_cast<unsigned>(len));
        bytes in = allbytes();
        for (int i = 0; i < 100000; i++)
            in.push_back(static_cast<char>(rng() % 8 ? rng() : 'z'));
        EXPECT_EQ(transfer(in), in) << len;
        docrc = 0;
    }
}

TEST_F(FastPath, TextFilesThroughTheGeneralEncoder)
{
    for (int len : {94, 2000}) {
        fresh({"", 0, 1, 0, 0, 0, len});
        docrc = 1;
        std::mt19937 rng(static_cast<unsigned>(len));
        bytes in;
        for (int i = 0; i < 100000; i++)
            in.push_back(rng() % 10 == 0 ? '\n' : rng() % 7 == 0 ? ' ' : static_cast<char>(32 + rng() % 95));
        in += bytes(300, '#') + "\x01\x7f~&\n\n\n";
        EXPECT_EQ(transfer(in, nullptr, true), in) << len;
        docrc = 0;
    }
}

// Text from a file takes the encoder's run-at-a-time path: its wire form is that of
// the general rules (pairs as two copies, counts from three, CR LF line ends).
TEST_F(FastPath, TextFromAFileHasTheGeneralWireForm)
{
    fresh({"", 0, 1, 0, 0, 0, 94});
    std::vector<bytes> f;
    EXPECT_EQ(transfer("xaay\nbbb\n#\x01zz", &f, true), "xaay\nbbb\n#\x01zz");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], "xaay#M#J~#b#M#J###Azz");
}

TEST_F(FastPath, PairsAreCopiesUnlessTheFieldEndsInTheSameByte)
{
    fresh({"", 0, 1, 0, 0, 1, 94});
    std::vector<bytes> f;
    EXPECT_EQ(transfer("xaay", &f), "xaay");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0], "xaay");
    EXPECT_EQ(transfer(bytes(96, 'a'), &f), bytes(96, 'a'));
    EXPECT_EQ(f[0], "~~a~\"a");   // 94, then a pair after another "a"
    EXPECT_EQ(transfer("\x01\x01", &f), "\x01\x01");
    EXPECT_EQ(f[0], "~\"#A");
}

// Runs of plain bytes are taken 16 at a time; the fields, the file and the counts must
// be what byte-at-a-time work gives, for runs of every length cut anywhere.
TEST_F(FastPath, WideStepsGiveTheSameWireForm)
{
    struct {
        const char *name;
        params p;
    } cases[] = {
        {"binary, few prefixed", {"", 2, 1, 0, 0, 1, 9024}},
        {"binary, few prefixed, no repeats", {"", 2, 0, 0, 0, 1, 1000}},
        {"binary, C0 prefixed", {"", 1, 1, 0, 0, 1, 9024}},
        {"binary, a network line's few prefixed", {"", 3, 1, 0, 0, 1, 9024}},
        {"binary, a network line's few prefixed, no repeats", {"", 3, 0, 0, 0, 1, 2000}},
        {"text", {"", 0, 1, 0, 0, 0, 9024}},
        {"text, few prefixed, short packets", {"", 2, 1, 0, 0, 0, 94}},
        {"text, eighth-bit prefix", {"", 1, 1, 1, 0, 0, 2000}},
    };
    std::mt19937 rng(7);
    bytes in;
    while (in.size() < 100000) {
        int len = static_cast<int>(rng() % 40);
        switch (rng() % 4) {
        case 0:   // any bytes
            for (int i = 0; i < len; i++)
                in.push_back(static_cast<char>(rng()));
            break;
        case 1:   // one byte repeated
            in.append(static_cast<size_t>(len % 8 ? len % 8 : 100), "a#~&\x01\r\xa3\xff"[rng() % 8]);
            break;
        default:   // words and line ends
            for (int i = 0; i < len; i++)
                in.push_back(rng() % 12 == 0 ? '\n' : static_cast<char>(32 + rng() % 95));
        }
    }
    // Prefixed bytes at every place of a 16-byte step, alone, in pairs and next to a
    // repeat, with plain and control bytes between.
    for (int at = 0; at < 40; at++)
        for (const char *p : {"#", "\x01", "\x01#", "~", "\xff", "\x81\x01", "\r\n", "\x7f~~~"}) {
            for (int i = 0; i < at; i++)
                in.push_back(i % 5 == 4 ? '\x02' : static_cast<char>('a' + i % 26));
            in += p;
        }
    for (auto &k : cases) {
        SCOPED_TRACE(k.name);
        bytes want = in;
        if (!k.p.bin)
            want.erase(std::remove(want.begin(), want.end(), '\r'), want.end());
        std::vector<bytes> f[2];
        int cp[2], cu[2];
        for (int w = 0; w < 2; w++) {
            fresh(k.p);
            bytewise = 1 - w;
            ccp = ccu = 0;
            EXPECT_TRUE(transfer(want, &f[w], !k.p.bin) == want) << "the file differs";
            cp[w] = ccp;
            cu[w] = ccu;
        }
        bytewise = 0;
        EXPECT_EQ(f[0].size(), f[1].size());
        for (size_t i = 0; i < f[0].size() && i < f[1].size(); i++)
            if (f[0][i] != f[1][i]) {
                ADD_FAILURE() << "field " << i << " differs";
                break;
            }
        EXPECT_EQ(cp[0], cp[1]);
        EXPECT_EQ(cu[0], cu[1]);
    }
}

TEST_F(FastPath, AWriteErrorFailsTheDecodeAndCancelsTheTransfer)
{
    fresh({"", 0, 1, 0, 0, 1, 94});
    ASSERT_GT(zopeno(ZOFILE, "/dev/full", nullptr, nullptr), 0);
    bytes f;
    while (f.size() < 90)
        f += "~~x";
    std::vector<unsigned char> buf(f.begin(), f.end());
    rln = static_cast<int>(buf.size());
    int r = 0;
    for (int i = 0; i < 1000 && r == 0; i++)   // until the buffer is written out
        r = bdecode(buf.data(), putfil);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(czseen, 1);
    czseen = 0;
    zoutcnt = 0;
    zoutptr = zoutbuffer;
}

TEST_F(FastPath, EmptyFile)
{
    write("in", "");
    ASSERT_GT(zopeni(ZIFILE, path("in").c_str()), 0);
    first = 1;
    EXPECT_EQ(getpktb(), 0);
    EXPECT_EQ(ffc, 0);
}

TEST(FileCrc, CheckValue)
{
    crc16 = 0;
    for (const char *p = "123456789"; *p; p++)
        dofilcrc(*p);
    EXPECT_EQ(crc16, 0x2189);
}

} // namespace
