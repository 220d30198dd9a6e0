// Number-to-text rings, number tests and parsers, radix conversion and Base64.
#include "core/strings.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Pins exact texts, return codes and leftover state of the number routines, mostly by tables of
// input and wanted result. The text routines hand back pointers into storage that later calls
// reuse, so a result is good only for a limited number of further calls. Two more pieces of state
// outlive a call: isfloat leaves its value in floatval, and b64tob8 keeps pending bits. The tests
// therefore seed floatval first, and clear the decoder with a null call before each fresh decode.
TEST(CoreNumbers, DecimalAndHexText)
{
    EXPECT_STREQ(qzitoa(0), "0");
    // 2147483648 does not fit an int, so the smallest one is written as a subtraction.
    EXPECT_STREQ(qzltoa(-2147483647 - 1), "-2147483648");
    EXPECT_STREQ(qzuitoa(4294967295u), "4294967295");
    EXPECT_STREQ(qzultoa(7), "7");
    EXPECT_STREQ(qzfstoa(INT64_MAX), "9223372036854775807");
    EXPECT_STREQ(qzfstoa(-12), "-12");
    // The smallest 64-bit value has no positive counterpart, and the result is a word instead of
    // digits.
    EXPECT_STREQ(qzfstoa(INT64_MIN), "OVERFLOW");
    EXPECT_STREQ(qzltox(15), "0x0f");
    EXPECT_STREQ(qzltox(255), "0xff");
    // Hex digits come in pairs: 256 needs three, so a zero is put in front.
    EXPECT_STREQ(qzltox(256), "0x0100");
    EXPECT_STREQ(qzitox(-1), "0xffffffff");
    EXPECT_STREQ(qzltox(0), "0x00");
}

TEST(CoreNumbers, RingKeepsThirtyResults)
{
    std::vector<char *> got;
    std::vector<std::string> want;
    for (int i = 0; i < 100; i++) {   // well past one trip round the ring
        // Eleven characters each, as long as any int gets, so a ring slot that is too short would
        // show.
        int v = -1000000000 - i;
        got.push_back(qzitoa(v));
        want.push_back(std::to_string(v));
    }
    // Only results 70 to 99, the last thirty, must still hold; the earlier pointers may already
    // show newer text.
    for (int i = 70; i < 100; i++)
        EXPECT_EQ(std::string(got[i]), want[i]) << i;

    char *c[15];
    for (int i = 0; i < 15; i++)
        c[i] = qzctoa('a' + i);
    for (int i = 0; i < 15; i++)
        EXPECT_EQ(c[i][0], 'a' + i);
    // The second argument picks the case: x[11] has i % 2 == 1, so 0xab comes out as "AB", while
    // x[0] is in lower case.
    char *x[16];
    for (int i = 0; i < 16; i++)
        x[i] = qzctox(0xa0 + i, i % 2);
    EXPECT_STREQ(x[0], "a0");
    EXPECT_STREQ(x[11], "AB");
    EXPECT_STREQ(qzctox(0x1ff, 0), "ff");
}

TEST(CoreNumbers, FixedWidthHexAndElapsedTime)
{
    EXPECT_STREQ(ulongtohex(0xabc, 6), "000ABC");
    // The width wins over the value: two digits keep only the low byte, 78. A width of 20 is cut
    // to 16 digits.
    EXPECT_STREQ(ulongtohex(0x12345678u, 2), "78");
    EXPECT_STREQ(ulongtohex(0xffffffffu, 20), "00000000FFFFFFFF");
    EXPECT_STREQ(ulongtohex(5, 0), "");
    EXPECT_STREQ(hhmmss(3725), "01:02:05");
    // Hours run on past a day and may take three digits: 360000 / 3600 = 100.
    EXPECT_STREQ(hhmmss(360000), "100:00:00");
    EXPECT_STREQ(hhmmss(0), "00:00:00");
    EXPECT_STREQ(hhmmss(-1), "");
}

TEST(CoreNumbers, IntegerTests)
{
    struct Case { const char *s; int want; };
    // Leading blanks and one sign directly before the digits are accepted; a trailing blank, a
    // second sign or a sign alone is not.
    const Case cases[] = {
        {"12", 1}, {"  -12", 1}, {"\t+7", 1}, {"12 ", 0}, {"- 12", 0}, {"+", 0},
        {"1+2", 0}, {"", 0}, {nullptr, 0}, {"+-1", 0}, {"007", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chknum(c.s), c.want) << (c.s ? c.s : "null");
    EXPECT_EQ(rdigits("0123"), 1);
    EXPECT_EQ(rdigits("12a"), 0);
    EXPECT_EQ(rdigits("-1"), 0);
    EXPECT_EQ(rdigits(""), 0);
    EXPECT_EQ(rdigits(nullptr), 0);
}

TEST(CoreNumbers, Isfloat)
{
    struct Case { const char *s; int partial; int want; double value; };
    // The result is 0 for no number, 1 for a whole one and 2 when a point was seen. A nonzero
    // partial accepts the number in front of other text. Blanks or a lone sign still count as a
    // whole 0, and a lone point as a fraction of 0, but an empty string fails.
    const Case cases[] = {
        {"1.5", 0, 2, 1.5},
        {"1.5x", 0, 0, -99},   // value untouched
        {"1.5x", 1, 2, 1.5},
        {"1e5", 0, 0, -99},
        {"  -42", 0, 1, -42},
        {"+.25", 0, 2, 0.25},
        {"1.2.3", 0, 0, -99},
        {"1.2.3", 1, 2, 1.2},
        {"2.5e3", 1, 2, 2.5},   // the exponent is not read
        {"1234567890123456789.75", 0, 2, 1234567890123456789.75},
        {"   ", 0, 1, 0},
        {"-", 0, 1, 0},
        {".", 0, 2, 0},
        {"", 0, 0, -99},
        {nullptr, 0, 0, -99},
    };
    for (const Case &c : cases) {
        // No row yields -99, so finding it afterwards proves that a failed call left floatval
        // alone.
        floatval = -99;
        EXPECT_EQ(isfloat(c.s, c.partial), c.want) << (c.s ? c.s : "null");
        EXPECT_DOUBLE_EQ(floatval, c.value) << (c.s ? c.s : "null");
    }
}

// A number beyond the range of a double is infinite, not 0.
TEST(CoreNumbers, IsfloatBeyondRangeIsInfinite)
{
    // The largest double is about 1.8e308, so 400 nines and 320 ones both lie beyond it, the
    // second also with a sign and a fraction.
    for (const std::string &s : {std::string(400, '9'), "-" + std::string(320, '1') + ".5"}) {
        floatval = 0;
        EXPECT_GT(isfloat(s.c_str(), 0), 0);
        EXPECT_TRUE(std::isinf(floatval)) << s.substr(0, 12);
        EXPECT_EQ(floatval < 0, s[0] == '-');
    }
}

// Whole numbers of every length up to twenty digits, each way signed, against strtod.
TEST(CoreNumbers, IsfloatWholeNumbersAgreeWithStrtod)
{
    const std::string digits = "98765432109876543210";
    for (size_t len = 1; len <= digits.size(); len++) {
        for (const char *sign : {"", "-", "+"}) {
            // Twenty digits pass the unsigned 64-bit limit of 18446744073709551615, so the longest
            // bodies cannot be summed up in such an integer. The leading zero adds a digit without
            // changing the value.
            for (const std::string &body : {digits.substr(0, len), std::string(len, '9'),
                                            "0" + digits.substr(0, len)}) {
                std::string s = sign + body;
                floatval = -99;
                EXPECT_EQ(isfloat(s.c_str(), 0), 1) << s;
                // Compared exactly, not within a few units as EXPECT_DOUBLE_EQ would, so the
                // rounding must match strtod to the last bit.
                EXPECT_EQ(floatval, std::strtod(s.c_str(), nullptr)) << s;
            }
        }
    }
}

TEST(CoreNumbers, Atofs)
{
    // A plus may stand before a minus, but not the other way round: "-+1" gives 0. Reading stops
    // at the first character that is no digit.
    EXPECT_EQ(qzatofs(" \t+-123x"), -123);
    EXPECT_EQ(qzatofs("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(qzatofs("18446744073709551617"), 1);   // wraps modulo 2 to the 64th
    EXPECT_EQ(qzatofs("-+1"), 0);
    EXPECT_EQ(qzatofs(""), 0);
    EXPECT_EQ(qzatofs(nullptr), 0);
}

TEST(CoreNumbers, Hextoulong)
{
    struct Case { const char *s; int n; uint32_t want; };
    // Bad input gives 0xffffffff, while null, empty or a zero count gives 0. Leading blanks and
    // zeros do not use up the eight significant digits.
    const Case cases[] = {
        {"  00ff", 10, 255},
        {"0f f", 10, 0xffffffffu},
        {"123456789", 10, 0xffffffffu},   // a ninth significant digit
        {"000012345678", 20, 0x12345678u},
        {"abcdef", 3, 0xabc},              // only the first n characters
        {"0x10", 10, 0xffffffffu},
        {"", 5, 0},
        {nullptr, 5, 0},
        {"ff", 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hextoulong(c.s, c.n), c.want) << (c.s ? c.s : "null") << " " << c.n;
}

TEST(CoreNumbers, Radix)
{
    struct Case { const char *s; int from, to; const char *want; };
    // Digits must lie below the source radix, so 9 fails in radix 8, and either radix out of range
    // gives null. Letters are read in both cases but written in capitals.
    const Case cases[] = {
        {"-ff", 16, 10, "-255"},
        {"19", 8, 10, nullptr},
        {"1", 37, 10, nullptr},
        {"1", 10, 1, nullptr},
        {"  000", 10, 2, "0"},
        {"+255", 10, 16, "FF"},
        {"zz", 36, 10, "1295"},
        {"ZZ", 36, 10, "1295"},
        {"4294967295", 10, 16, "FFFFFFFF"},
        {"80000000", 16, 10, "2147483648"},
        {"800000000", 16, 10, "-1"},   // top bit set before another digit
        {"1 2", 10, 10, nullptr},
    };
    for (const Case &c : cases) {
        const char *got = qzradix(c.s, c.from, c.to);
        if (!c.want)
            EXPECT_EQ(got, nullptr) << c.s;
        else
            EXPECT_STREQ(got, c.want) << c.s;
    }
}

TEST(CoreNumbers, Base64Encode)
{
    char out[16];
    EXPECT_EQ(b8tob64("abcd", 4, out, sizeof out), 8);
    EXPECT_STREQ(out, "YWJjZA==");
    // A length of -1 takes the input up to its NUL; the next input holds a NUL itself and needs
    // its count given.
    EXPECT_EQ(b8tob64("ab", -1, out, sizeof out), 4);
    EXPECT_STREQ(out, "YWI=");
    EXPECT_EQ(b8tob64("\xff\x00\x01", 3, out, sizeof out), 4);
    EXPECT_STREQ(out, "/wAB");
    EXPECT_EQ(b8tob64("abcd", 4, out, 7), -1);      // the second group does not fit
    EXPECT_EQ(std::string(out, 4), "YWJj");         // the first stays
    char exact[8];
    EXPECT_EQ(b8tob64("abcd", 4, exact, 8), 8);     // no room for the NUL: none added
    EXPECT_EQ(std::string(exact, 8), "YWJjZA==");
}

TEST(CoreNumbers, Base64Decode)
{
    char out[32];
    b64tob8(nullptr, 0, nullptr, 0);
    EXPECT_EQ(b64tob8("YWJj\r\nZA==", -1, out, sizeof out), 4);
    EXPECT_STREQ(out, "abcd");
    b64tob8(nullptr, 0, nullptr, 0);
    // Two failures are told apart: -2 for a character outside the alphabet, -1 for an output
    // buffer that is too small.
    EXPECT_EQ(b64tob8("YW*Jj", -1, out, sizeof out), -2);
    b64tob8(nullptr, 0, nullptr, 0);
    EXPECT_EQ(b64tob8("YWJjZGVm", -1, out, 5), -1);   // needs 6 bytes
    // In pieces: the pending bits carry over to the next call.
    b64tob8(nullptr, 0, nullptr, 0);
    // Three characters carry 18 bits: two whole bytes come out and two bits wait. The "j" of the
    // next piece completes the "c", so no clearing call may come between.
    int a = b64tob8("YWJ", 3, out, sizeof out);
    ASSERT_EQ(a, 2);
    int b = b64tob8("jZA==", 5, out + a, (int)sizeof out - a);
    ASSERT_EQ(b, 2);
    EXPECT_EQ(std::string(out, 4), "abcd");
    // Binary round trip.
    unsigned char raw[256];
    for (int i = 0; i < 256; i++)
        raw[i] = (unsigned char)i;
    char enc[400], dec[260];
    int e = b8tob64((const char *)raw, 256, enc, sizeof enc);
    // 256 bytes make 85 groups of three and one byte over, so 86 groups of four characters: 344.
    ASSERT_EQ(e, 344);
    b64tob8(nullptr, 0, nullptr, 0);
    ASSERT_EQ(b64tob8(enc, e, dec, sizeof dec), 256);
    EXPECT_EQ(memcmp(raw, dec, 256), 0);
}

}  // namespace
