// The UTF-8 decoder and encoder: what each byte of a sequence returns, and the values
// delivered for sequences that are broken, too long or no characters at all.
#include "charset/charsets.h"
#include "charset/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Seq {
    const char *name;
    std::vector<unsigned> bytes;
    std::vector<int> results;   // what each byte returns
    int value;                  // the value delivered with the last one
};
void PrintTo(const Seq &c, std::ostream *os) { *os << c.name; }

class Decode : public ::testing::TestWithParam<Seq> {};

TEST_P(Decode, ByteByByte)
{
    const Seq &c = GetParam();
    utf8_reset();
    uint16_t *v = nullptr;
    std::vector<int> got;
    for (unsigned b : c.bytes) {
        int r = utf8_to_ucs2(b, &v);
        got.push_back(r < 0 ? -1 : r);
    }
    EXPECT_EQ(got, c.results);
    EXPECT_EQ(*v, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, Decode,
    ::testing::Values(
        Seq{"TwoBytes", {0xC3, 0xA9}, {1, 0}, 0xE9},
        Seq{"ThreeBytes", {0xE2, 0x80, 0xA8}, {2, 1, 0}, 0x2028},
        Seq{"BeyondSixteenBits", {0xF0, 0x9F, 0x98, 0x80}, {3, 2, 1, 0}, 0xFFFD},
        Seq{"OverlongNulIsNoCharacter", {0xC0, 0x80}, {1, 0}, 0xFFFD},
        Seq{"OverlongSlashIsNoCharacter", {0xC0, 0xAF}, {1, 0}, 0xFFFD},
        Seq{"OverlongThreeBytes", {0xE0, 0x80, 0xAF}, {2, 1, 0}, 0xFFFD},
        Seq{"SurrogateIsNoCharacter", {0xED, 0xA0, 0x80}, {2, 1, 0}, 0xFFFD},
        Seq{"LoneContinuation", {0x80}, {0}, 0xFFFD},
        Seq{"FeIsNoByteOfUtf8", {0xFE}, {0}, 0xFFFD},
        // a sequence cut short reports the error and keeps the byte that cut it
        Seq{"CutByAscii", {0xC3, 0x41}, {1, -1}, 0x41},
        Seq{"CutByALeadByte", {0xC3, 0xC3, 0xA9}, {1, -1, 0}, 0xE9}),
    [](const ::testing::TestParamInfo<Seq> &i) { return std::string(i.param.name); });

TEST(Encode, OneToThreeBytes)
{
    unsigned char *p;
    ASSERT_EQ(ucs2_to_utf8(0x20AC, &p), 3);
    EXPECT_EQ(std::string((char *)p, 3), "\xe2\x82\xac");
    ASSERT_EQ(ucs2_to_utf8(0, &p), 1);
    EXPECT_EQ(p[0], 0);
    ASSERT_EQ(ucs2_to_utf8(0xE9, &p), 2);
    EXPECT_EQ(std::string((char *)p, 2), "\xc3\xa9");
}

TEST(TerminalConverters, ByteToUtf8AndBack)
{
    xfu = iso_8859_1_u;
    unsigned char buf[8];
    EXPECT_EQ(b_to_u(0xE9, buf, sizeof buf, 256), 2);
    EXPECT_EQ(std::string((char *)buf), "\xc3\xa9");
    xuf = tx_usascii;
    utf8_reset();
    EXPECT_EQ(u_to_b(0xC3), -1);
    EXPECT_EQ(u_to_b(0xA9), '?');
    EXPECT_EQ(u_to_b(0xE2), -1);
    EXPECT_EQ(u_to_b(0x80), -1);
    EXPECT_EQ(u_to_b(0xA8), -2);   // the line separator: the caller writes CR LF
    xfu = nullptr;
    xuf = nullptr;
    EXPECT_EQ(b_to_u(0xE9, buf, sizeof buf, 256), -1);
    EXPECT_EQ(u_to_b(0xC3), 0xC3);
}

// A sequence cut by a byte below 0x80 is "?" followed by that byte (-9 and u_to_b2); one
// cut by a lead byte is "?" and the new sequence goes on.
TEST(TerminalConverters, CutSequenceKeepsTheByteThatCutIt)
{
    struct Case {
        const char *name;
        std::vector<unsigned> bytes;
        std::vector<int> results;   // u_to_b of each, u_to_b2 after a -9
    } const cases[] = {
        {"Letter", {0xC3, 'y'}, {-1, -9, 'y'}},
        {"LineEnd", {0xE2, 0x82, '\r', '\n'}, {-1, -1, -9, '\r', '\n'}},
        {"Escape", {0xE2, 0x82, 0x1B, '['}, {-1, -1, -9, 0x1B, '['}},
        {"LeadByte", {0xC3, 0xC3, 0xA9}, {-1, '?', 0xE9}},
        {"Whole", {0xC3, 0xA9, 'y'}, {-1, 0xE9, 'y'}},
    };
    xuf = tx_ident;   // Latin-1
    for (const auto &c : cases) {
        utf8_reset();
        std::vector<int> got;
        for (unsigned b : c.bytes) {
            int r = u_to_b(b);
            got.push_back(r);
            if (r == -9)
                got.push_back(u_to_b2());
        }
        EXPECT_EQ(got, c.results) << c.name;
    }
    xuf = nullptr;
    EXPECT_EQ(u_to_b(0xC3), 0xC3);
}

}   // namespace
