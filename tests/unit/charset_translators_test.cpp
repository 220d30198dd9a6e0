// The byte translators as a transfer uses them: through the matrices, with the language
// rules that push a second letter back into the file input, and the paired code-page
// tables that restore every byte there and back.
#include "charset/charsets.h"
#include "sys/files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A language by its identifier, as SET LANGUAGE chooses it.
void setlang(int id)
{
    for (int i = 0; i < nlangs; i++)
        if (langs[i].id == id) {
            language = i;
            return;
        }
}

// Sends text of file set fcs with transfer set tcs the way the packet encoder reads it:
// byte by byte from the file input buffer, each through the send translator.
std::string send_through(const std::string &text, int tcs, int fcs)
{
    EXPECT_EQ(zbufalloc(), 0);
    std::string data = "  " + text;   // room behind the first byte, as in a filled buffer
    for (size_t i = 0; i < data.size(); i++)
        zinbuffer[i] = data[i];
    zinptr = zinbuffer + 2;
    zincnt = (int)text.size();
    xlbyte f = xls[tcs][fcs];
    std::string out;
    while (zincnt > 0) {
        zincnt--;
        int c = *zinptr++ & 0xff;
        out += (char)(f ? f(c) : c);
    }
    zinptr = zinbuffer;
    zincnt = 0;
    return out;
}

int recv1(int tcs, int fcs, int c)
{
    xlbyte f = xlr[tcs][fcs];
    return f ? f(c) : c;
}

struct LangCase {
    const char *name;
    int lang, tcs, fcs;
    std::string in, out;
};
void PrintTo(const LangCase &c, std::ostream *os) { *os << c.name; }

class Sending : public ::testing::TestWithParam<LangCase> {};

TEST_P(Sending, Transliterates)
{
    const LangCase &c = GetParam();
    setlang(c.lang);
    EXPECT_EQ(send_through(c.in, c.tcs, c.fcs), c.out);
    language = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Sending,
    ::testing::Values(LangCase{"GermanUmlautsAndSharpS", 4, 1, 14, "M\xfc\xdf" "e", "Muesse"},
                      LangCase{"IcelandicThorn", 13, 1, 14, "\xfe", "th"},
                      LangCase{"FrenchDecOE", 3, 1, 16, "\xd7", "OE"},
                      LangCase{"NoLanguageDecOE", 0, 1, 16, "\xd7", "x"},
                      LangCase{"SwedishAsciiNational", 10, 1, 12, "{", "ae"},
                      LangCase{"Cp858EuroAsLatin1", 0, 2, 39, "\xd5", "\xa4"},
                      LangCase{"Cp858EuroAsAscii", 0, 1, 39, "\xd5", "?"},
                      LangCase{"Koi8RYoToCyrillic", 0, 4, 47, "\xb3", "\xa1"},
                      LangCase{"EightBitInSevenBitNational", 0, 2, 6, "\xc4", "?"},
                      LangCase{"Windows1252QuotesToAscii", 0, 1, 49, "\x93x\x94", "\"x\""}),
    [](const ::testing::TestParamInfo<LangCase> &i) { return std::string(i.param.name); });

TEST(Receiving, IntoNationalAndAsciiFiles)
{
    setlang(13);
    EXPECT_EQ(recv1(2, 0, 0xFE), 't');   // no Icelandic rules on the receive side
    language = 0;
    EXPECT_EQ(recv1(2, 6, 0xE4), '{');   // German
    EXPECT_EQ(recv1(2, 6, '['), '?');    // German has no bracket
    EXPECT_EQ(recv1(8, 0, 0xB8), 'z');   // Latin-9 z caron
    EXPECT_EQ(recv1(8, 0, 0xA4), '?');   // the euro sign
}

// A received y-diaeresis is a character DEC Multinational lacks, from Latin-1 and Latin-9
// alike; what the two share keeps its byte.
TEST(Receiving, IntoDecMultinational)
{
    EXPECT_EQ(recv1(2, 16, 0xFF), '?');
    EXPECT_EQ(recv1(8, 16, 0xFF), '?');
    EXPECT_EQ(recv1(2, 16, 0xFD), 0xFD);
    EXPECT_EQ(recv1(8, 16, 0xBC), 0xD7);   // the OE ligature
}

// Each pair of tables is a permutation and its inverse: there and back restores every byte.
TEST(PairedTables, ThereAndBackRestoresEveryByte)
{
    const struct {
        int fcs, tcs;
    } pairs[] = {{18, 2}, {19, 2}, {21, 2}, {22, 2}, {23, 2}, {20, 3}, {43, 3},
                 {40, 4}, {41, 4}, {42, 4}, {34, 6}, {37, 7}};
    for (const auto &p : pairs) {
        xlbyte s = xls[p.tcs][p.fcs], r = xlr[p.tcs][p.fcs];
        ASSERT_TRUE(s && r) << p.fcs;
        for (int b = 0; b < 256; b++)
            ASSERT_EQ(r(s(b)), b) << "file set " << p.fcs << " byte " << b;
    }
}

TEST(Matrices, EmptyWhereNoByteTranslationApplies)
{
    for (int f = 0; f < MAXFCSETS; f++) {
        for (int t : {0, 5, 9, 10}) {
            EXPECT_EQ(xls[t][f], nullptr);
            EXPECT_EQ(xlr[t][f], nullptr);
        }
    }
    for (int f : {28, 29, 30, 31, 45, 46})
        for (int t = 0; t < MAXTCSETS; t++)
            EXPECT_EQ(xls[t][f], nullptr);
    EXPECT_EQ(xls[2][14], nullptr);   // Latin-1 as Latin-1
    EXPECT_NE(xls[1][14], nullptr);
}

}   // namespace
