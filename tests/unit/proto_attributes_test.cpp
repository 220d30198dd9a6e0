// Attribute packets: what is sent for a text and a binary file, field by field and in
// order, spread over packets when the limit is small; what the receiver answers for
// each kind of value; the reasons for refusals and the recovery offset.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "charset/charsets.h"
#include "core/startup.h"
#include "core/strings.h"
#include "conn/connections.h"
#include "proto/attributes.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include "xfercmd/xfer.h"

namespace {

using attrs = std::vector<std::pair<char, std::string>>;

// Splits a data field into its attributes, checking each length against the field.
attrs split(const std::string &f)
{
    attrs out;
    size_t i = 0;
    while (i < f.size()) {
        EXPECT_LT(i + 1, f.size()) << "an attribute without a length";
        if (i + 1 >= f.size())
            break;
        size_t len = static_cast<unsigned char>(f[i + 1]) - 32;
        EXPECT_LE(i + 2 + len, f.size()) << "a value past the field";
        out.emplace_back(f[i], f.substr(i + 2, len));
        i += 2 + len;
    }
    return out;
}

class Attributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(inibufs(20000, 20000), 0);
        ASSERT_EQ(window(1), 0);
        bctu = bctl = 1;
        dontsend = 1;
        parity = 0;
        local = 0;
        streaming = 0;
        pktnum = 63;
        binary = 0;
        sendmode = 0;
        tcharset = TC_TRANSP;
        fcharset = 0;
        xfrxla = 1;
        discard = cxseen = czseen = 0;
        rejection = -1;
        fncact = 1;
        fncsav = -1;
        dest = 0;
        calibrate = 0;
        xflg = 0;
        unkcs = 1;
        ofperms[0] = '\0';
        ofn1[0] = '\0';
        rs_len = 0;
    }
    void TearDown() override
    {
        zclose(ZIFILE);
        fncact = 2;
        binary = 0;
        tcharset = TC_TRANSP;
        sendmode = 0;
    }
    // Opens a file to send as the file header would.
    void openfile(const std::string &content)
    {
        dir.write("f.txt", content);
        reopen();
    }
    // Opens the same file again, its date untouched.
    void reopen()
    {
        std::string p = dir.file("f.txt");
        ASSERT_GE(zchki(p.c_str()), 0);
        ASSERT_GT(zopeni(ZIFILE, p.c_str()), 0);
    }
    // Every attribute packet of the file, each one's field.
    std::vector<std::string> sendall()
    {
        std::vector<std::string> out;
        for (int flag = 1, guard = 0; guard < 100; flag = 0, guard++) {
            winlo = (pktnum + 1) % 64;
            int r = sattr(0, flag);
            if (r == 0)
                break;
            EXPECT_GT(r, 0);
            if (r <= 0)
                break;
            // The field of the packet just built (normal length form): LEN less SEQ, TYPE
            // and the check.
            const unsigned char *pkt = s_pkt[sseqtbl[pktnum]].pk_adr;
            int len = pkt[1] - 32 - 2 - bctl;
            out.emplace_back(reinterpret_cast<const char *>(pkt + 4), len);
            freesbuf(pktnum);
        }
        return out;
    }
    // Runs gattr on a field held in a block of its own size.
    int receive(const std::string &f, fileattr &a)
    {
        buf.assign(f.begin(), f.end());
        buf.push_back(0);
        rdatap = buf.data();
        rln = static_cast<int>(f.size());
        initattr(&a);
        return gattr(buf.data(), &a);
    }
    std::vector<unsigned char> buf;
    qztest::TempDir dir;
};

TEST_F(Attributes, TextFileWithTranslationInOnePacket)
{
    openfile("hello\n");
    tcharset = TC_1LATIN;
    spsiz = 94;
    auto pk = sendall();
    ASSERT_EQ(pk.size(), 1u);
    attrs a = split(pk[0]);
    ASSERT_EQ(a.size(), 9u) << pk[0];
    std::string order;
    for (auto &x : a)
        order.push_back(x.first);
    EXPECT_EQ(order, ".\"*#!1,-@");
    EXPECT_EQ(a[0].second, "U1");
    EXPECT_EQ(a[1].second, "AMJ");
    EXPECT_EQ(a[2].second, "CI6/100");
    EXPECT_EQ(a[3].second.size(), 17u);
    EXPECT_EQ(a[3].second[8], ' ');
    EXPECT_EQ(a[4].second, "1");
    EXPECT_EQ(a[5].second, "6");
    EXPECT_EQ(a[8].second, "");
}

TEST_F(Attributes, BinaryFileSendsNoEncoding)
{
    openfile(std::string(3000, 'x'));
    binary = 1;
    spsiz = 94;
    auto pk = sendall();
    ASSERT_EQ(pk.size(), 1u);
    attrs a = split(pk[0]);
    EXPECT_EQ(a[1], (std::pair<char, std::string>('"', "B8")));
    for (auto &x : a)
        EXPECT_NE(x.first, '*');
    EXPECT_EQ(a[3].second, "3");      // kilobytes, rounded up
    EXPECT_EQ(a[4].second, "3000");
}

TEST_F(Attributes, SmallLimitSpreadsOverPacketsEndingWithTheEndAttribute)
{
    openfile("hello\n");
    tcharset = TC_1LATIN;
    spsiz = 94;
    attrs whole = split(sendall()[0]);
    zclose(ZIFILE);
    reopen();   // rewriting it could move its date to the next second
    spsiz = 30;   // 24 bytes of attributes each
    auto pk = sendall();
    ASSERT_GT(pk.size(), 1u);
    attrs joined;
    for (size_t i = 0; i < pk.size(); i++) {
        EXPECT_LE(static_cast<int>(pk[i].size()), maxdata());
        attrs a = split(pk[i]);
        for (auto &x : a)
            EXPECT_TRUE(x.first != '@' || i + 1 == pk.size()) << "end attribute before the last packet";
        joined.insert(joined.end(), a.begin(), a.end());
    }
    // One that does not fit waits for the next packet while later ones go ahead.
    std::sort(joined.begin(), joined.end());
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(joined, whole);
}

TEST_F(Attributes, ResendOffersRecovery)
{
    openfile("abc");
    binary = 1;
    sendmode = 2;
    spsiz = 94;
    attrs a = split(sendall()[0]);
    EXPECT_NE(std::find(a.begin(), a.end(), std::pair<char, std::string>('+', "R")), a.end());
    // The answer "1", a count of 4 digits and 5000: sending continues from there.
    unsigned char ans[] = "1$5000";
    sendstart = 0;
    EXPECT_EQ(rsattr(ans), 0);
    EXPECT_EQ(sendstart, 5000);
    unsigned char no[] = "N\"";
    EXPECT_EQ(rsattr(no), -1);
    EXPECT_STREQ(refused, "type");
    sendstart = 0;
}

struct ReplyCase {
    const char *name;
    std::string field;
    int result;
    const char *reply;
};

class Receiving : public Attributes, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(Receiving, Answers)
{
    const ReplyCase &c = GetParam();
    qzstrncpy(filnam, dir.file("new").c_str(), 4096);
    unkcs = 0;
    fileattr a;
    EXPECT_EQ(receive(c.field, a), c.result);
    EXPECT_EQ(std::string(a.reply.val, a.reply.len), c.reply);
    if (c.result < 0) {
        EXPECT_EQ(discard, 1);
        EXPECT_EQ(rejection, static_cast<unsigned char>(c.reply[1]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Receiving,
    ::testing::Values(
        ReplyCase{"text", "\"#AMJ*!A@ ", 0, ""},
        ReplyCase{"binary", "\"\"B8", 0, ""},
        ReplyCase{"bad_type", "\"#XYZ", -1, "N\""},
        ReplyCase{"known_charset", "\"#AMJ*'CI6/100", 0, ""},
        ReplyCase{"unknown_charset", "*'CI9/999", -1, "N*"},
        ReplyCase{"bad_encoding", "*!Q", -1, "N*"},
        ReplyCase{"bad_disposition", "+!X", -1, "N+"},
        ReplyCase{"bad_record_format", "/!V", -1, "N/"},
        ReplyCase{"two_refusals_in_order", "/!V\"!X", -1, "N/\""},
        ReplyCase{"recovery_of_text", "\"#AMJ+!R", -1, "N+"},
        ReplyCase{"unknown_letters_skipped", "$#abc%!x", 0, ""},
        ReplyCase{"damaged_length_ends_with_the_field", "\"~XY", -1, "N\""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Attributes, ReceivedValues)
{
    qzstrncpy(filnam, dir.file("new").c_str(), 4096);
    fileattr a;
    EXPECT_EQ(receive("1#007!!3", a), 0);
    EXPECT_EQ(a.length, -2);          // leading zeros: not the number it claims
    EXPECT_EQ(fsize, -2);
    EXPECT_EQ(receive("!!3", a), 0);
    EXPECT_EQ(fsize, 3072);
    EXPECT_EQ(receive("1>99999999999999999999999999999", a), 0);
    EXPECT_EQ(a.length, -2);
    EXPECT_EQ(receive("\"#AMJ*'CI6/100", a), 0);
    EXPECT_EQ(tcharset, TC_1LATIN);
    EXPECT_EQ(binary, 0);
    // A value longer than its buffer is cut, and the next attribute still read.
    std::string longdate(80, '9');
    EXPECT_EQ(receive("#" + std::string(1, static_cast<char>(32 + 80)) + longdate + "\"\"B8", a), 0);
    EXPECT_EQ(a.date.len, 40);
    EXPECT_EQ(binary, 1);
}

// Recovery completes the partial file under every collision setting but rename and
// discard, which never change an existing file; a local file longer than the one
// coming is not its start.
TEST_F(Attributes, RecoveryAnswersTheSizeUnlessTheExistingFileMustStay)
{
    dir.write("part", std::string(5000, 'p'));
    qzstrncpy(filnam, dir.file("part").c_str(), 4096);
    struct {
        int action;
        const char *attrs;
        const char *reply;
    } cases[] = {
        {1, "\"\"B8+!R", "1$5000"},            // overwrite
        {2, "\"\"B8+!R", "1$5000"},            // backup, the default
        {3, "\"\"B8+!R", "1$5000"},            // append
        {2, "\"\"B81$9000+!R", "1$5000"},      // the whole file is longer
        {2, "\"\"B81$5000+!R", "1$5000"},      // as long: nothing is missing
        {4, "\"\"B8+!R", "N+"},                // discard
        {0, "\"\"B8+!R", "N+"},                // rename
        {2, "\"\"B81$4999+!R", "N+"},          // shorter than what is here
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attrs) + " under " + std::to_string(c.action));
        fncact = c.action;
        fncsav = -1;
        discard = 0;
        fileattr a;
        bool takes = c.reply[0] == '1';
        EXPECT_EQ(receive(c.attrs, a), takes ? 0 : -1);
        EXPECT_EQ(std::string(a.reply.val), c.reply);
        EXPECT_EQ(fncact, takes ? 3 : c.action);   // appending while it recovers
        EXPECT_EQ(fncsav, takes ? c.action : -1);
    }
    fncact = 2;
    fncsav = -1;
    discard = 0;
}

TEST_F(Attributes, UpdateRefusesAFileNotNewer)
{
    dir.write("old", "x");
    qzstrncpy(filnam, dir.file("old").c_str(), 4096);
    fncact = 6;
    fileattr a;
    EXPECT_EQ(receive("#1" "20000101 00:00:00", a), -1);
    EXPECT_EQ(std::string(a.reply.val), "N#");
    discard = 0;
    EXPECT_EQ(receive("#1" "29991231 00:00:00", a), 0);
}

TEST_F(Attributes, HeaderDiscardIsAnsweredNameRefusal)
{
    qzstrncpy(filnam, dir.file("new").c_str(), 4096);
    discard = 1;
    fileattr a;
    EXPECT_EQ(receive("\"#AMJ", a), -1);
    EXPECT_EQ(std::string(a.reply.val), "N?");
}

TEST(AttributeReasons, ByLetter)
{
    struct {
        const char *reply, *why;
    } cases[] = {{"N!", "size"}, {"N1", "size"}, {"N\"", "type"}, {"N#", "date"},
                 {"N*", "encoding"}, {"N+", "disposition"}, {"N,", "protection"},
                 {"N.", "origin"}, {"N/", "format"}, {"N0", "sys-dependent"},
                 {"N?", "name"}, {"N5", "5"}, {"N@", "@"}, {"NZ", "unknown"},
                 {"N disk full", " disk full"}, {"Y", ""}};
    for (auto &c : cases) {
        rejection = -1;
        EXPECT_STREQ(getreason(c.reply), c.why) << c.reply;
    }
    rejection = 1;
    EXPECT_STREQ(getreason("N\""), "name");
    rejection = -1;
}

TEST_F(Attributes, RandomFieldsAreReadWithinTheirBounds)
{
    qzstrncpy(filnam, dir.file("new").c_str(), 4096);
    std::mt19937 rng(11);
    fileattr a;
    for (int i = 0; i < 3000; i++) {
        std::string f(rng() % 120, ' ');
        for (char &c : f)
            c = static_cast<char>(rng() % 4 ? 32 + rng() % 95 : rng());
        discard = 0;
        fncact = 1;
        int r = receive(f, a);
        EXPECT_TRUE(r == 0 || r == -1);
        EXPECT_LE(a.reply.len, 21);
    }
}

} // namespace
