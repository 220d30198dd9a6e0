// The Japanese arithmetic and the Kanji converters of transfers with the Japanese EUC set.
#include "charset/charsets.h"
#include "charset/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string out;
int sink(char c)
{
    out += c;
    return 0;
}
std::string in;
size_t pos;
int source() { return pos < in.size() ? (unsigned char)in[pos++] : -1; }

TEST(JapaneseCodes, ArithmeticAndTables)
{
    EXPECT_EQ(sj_to_eu(0x889F), 0xB0A1);
    EXPECT_EQ(eu_to_sj(0xB0A1), 0x889F);
    EXPECT_EQ(sj_to_un(0x889F), 0x4E9C);
    EXPECT_EQ(un_to_sj(0x4E9C), 0x889F);
    EXPECT_EQ(sj_to_un(0x5C), 0xA5);
    EXPECT_EQ(un_to_sj(0x5C), 0x815F);
    EXPECT_EQ(un_to_sj(0x7E), 0xFFFD);
    EXPECT_EQ(sj_to_un(0xB1), 0xFF71);
    EXPECT_EQ(sj_to_eu(0x00B1), 0x8EB1);
    EXPECT_EQ(sj_to_un(0xF040), 0xE000);
    EXPECT_EQ(sj_to_un(0xF140), 0xE0BC);
    EXPECT_EQ(un_to_sj(0xE0BC), 0xF140);
    EXPECT_EQ(un_to_sj(0x3B1), 0x83BF);
    EXPECT_EQ(sj_to_eu(0xA040), 0xFFFF);
}

// Receives EUC bytes into file set fcs.
std::string receive(const std::string &euc, int fcs)
{
    out.clear();
    int save = fcharset;
    fcharset = fcs;
    xkanjf();
    for (unsigned char c : euc)
        EXPECT_EQ(xkanji(c, sink), 0);
    fcharset = save;
    return out;
}

// Sends a file of set fcs as EUC.
std::string send(const std::string &file, int fcs)
{
    in = file;
    pos = 0;
    int save = fcharset;
    fcharset = fcs;
    zkanjf();
    std::string r;
    for (int c; (c = zkanji(source)) >= 0;)
        r += (char)c;
    fcharset = save;
    return r;
}

TEST(KanjiConverters, ReceiveAndSend)
{
    EXPECT_EQ(receive("\xb0\xa1" "A", 28), "\x1b$B0!\x1b(JA");
    EXPECT_EQ(receive("\x8e\xb1", 29), "\xb1");
    EXPECT_EQ(receive("\xb0\xa1", 29), "\x88\x9f");
    EXPECT_EQ(receive("\x8e\xb1", 28), "\x0e" "1");
    EXPECT_EQ(send("\x1b$B0!\x1b(BA", 28), "\xb0\xa1" "A");
    EXPECT_EQ(send("\x0e" "1\x0f", 28), "\x8e\xb1");
    EXPECT_EQ(send("\x88\x9f\xb1", 29), "\xb0\xa1\x8e\xb1");
}

// A lead byte whose next byte cannot end its character is one bad character ("?"),
// and that next byte starts a character of its own.
TEST(KanjiConverters, BrokenPairKeepsTheNextCharacter)
{
    struct {
        const char *what;
        bool receiving;
        std::string in;
        int fcs;
        std::string out;
    } cases[] = {
        {"EUC lead before a letter, into Shift-JIS", true, "\xb0" "A\xb0\xa1", 29, "?A\x88\x9f"},
        {"EUC lead before a katakana shift", true, "\xb0\x8e\xb1", 29, "?\xb1"},
        {"katakana shift before a line end, into JIS7", true, "\x8e\n", 28, "?\n"},
        {"Shift-JIS lead before a line end", false, "\x88\n\x88\x9f", 29, "?\n\xb0\xa1"},
        {"JIS7 Kanji byte before a line end", false, "\x1b$B0\n\x1b(BA", 28, "\xb0\nA"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.receiving ? receive(c.in, c.fcs) : send(c.in, c.fcs), c.out) << c.what;
}

}   // namespace
