// UCS-2 to a byte of a set: the set's own characters, the approximations and fallbacks,
// and what a set lacks.
#include "charset/unicode.h"

#include <gtest/gtest.h>
#include <set>

#include <string>

namespace {

struct TxCase {
    const char *name;
    int (*fn)(unsigned);
    unsigned u;
    int want;
};
void PrintTo(const TxCase &c, std::ostream *os) { *os << c.name; }

class ToByte : public ::testing::TestWithParam<TxCase> {};

TEST_P(ToByte, GivesThisByte)
{
    EXPECT_EQ(GetParam().fn(GetParam().u), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, ToByte,
    ::testing::Values(
        TxCase{"GermanUmlaut", tx_german, 0xC4, 0x5B}, TxCase{"GermanBracketKept", tx_german, 0x5B, 0x5B},
        TxCase{"GermanLacksEAcute", tx_german, 0xE9, -1}, TxCase{"GermanNoQuoteFallback", tx_german, 0x2018, -1},
        TxCase{"AsciiQuote", tx_usascii, 0x2018, 0x27}, TxCase{"AsciiBullet", tx_usascii, 0x2022, 0xB7},
        TxCase{"AsciiLacksEAcute", tx_usascii, 0xE9, -1}, TxCase{"Latin1Overline", tx_ident, 0x203E, 0xAF},
        TxCase{"Latin1Dash", tx_ident, 0x2014, 0x2D}, TxCase{"Latin1Lacks0100", tx_ident, 0x100, -1},
        TxCase{"Latin2Ogonek", tx_8859_2, 0x104, 0xA1}, TxCase{"Latin2LacksAGrave", tx_8859_2, 0xC0, -1},
        TxCase{"Latin9Euro", tx_8859_15, 0x20AC, 0xA4}, TxCase{"Latin9SCaron", tx_8859_15, 0x160, 0xA6},
        TxCase{"Cp437EAcute", tx_cp437, 0xE9, 0x82}, TxCase{"Cp437AGraveAsA", tx_cp437, 0xC0, 0x41},
        TxCase{"Cp437ScanLine", tx_cp437, 0x23BA, 0xC4}, TxCase{"Cp437Substitute", tx_cp437, 0x416, 0x13},
        TxCase{"Cp850SmallLStroke", tx_cp850, 0x142, 0x6C}, TxCase{"Cp850Smiley", tx_cp850, 0x263A, 0x01},
        TxCase{"Cp1252Euro", tx_cp1252, 0x20AC, 0x80}, TxCase{"Cp1252PerMille", tx_cp1252, 0x2030, 0x89},
        TxCase{"Cp1252Substitute", tx_cp1252, 0x416, 0x3F}, TxCase{"Cp1252CaretIsAscii", tx_cp1252, 0x5E, 0x5E},
        TxCase{"Cp1250RAcute", tx_cp1250, 0x154, 0xC0}, TxCase{"Cp1250LacksAGrave", tx_cp1250, 0xC0, 0x3F},
        TxCase{"ShortKoiCapital", tx_koi7, 0x410, 0x61}, TxCase{"ShortKoiLacksHardSign", tx_koi7, 0x42A, -1},
        TxCase{"ShortKoiLacksSmallA", tx_koi7, 0x61, -1}, TxCase{"Elot927Alpha", tx_elot927, 0x3B1, 0x61},
        TxCase{"Elot927SmallLatin", tx_elot927, 0x61, 0x41}, TxCase{"Koi8RSmallA", tx_koi8r, 0x430, 0xC1},
        TxCase{"HpRoman8AGrave", tx_hproman8, 0xC0, 0xA1}, TxCase{"DgiAGrave", tx_dgi, 0xC0, 0xC1},
        TxCase{"Apl4TwiceHeldRing", tx_apl4, 0xC5, 0xEE}, TxCase{"Cp1253MiddleDot", tx_cp1253, 0xB7, 0xA1},
        // A character a set beside Latin-1 lacks is "?", never the Latin-1 byte of the same
        // value, which is another letter there.
        TxCase{"Latin9LacksCurrencySign", tx_8859_15, 0xA4, -1},
        TxCase{"Latin5LacksEth", tx_8859_9, 0xD0, -1}, TxCase{"Latin5GBreve", tx_8859_9, 0x11E, 0xD0},
        TxCase{"Latin5KeepsEAcute", tx_8859_9, 0xE9, 0xE9}, TxCase{"Latin6LacksCurrencySign", tx_8859_10, 0xA4, -1},
        TxCase{"Latin6EAcute", tx_8859_10, 0xE9, 0xE9}, TxCase{"Koi8RLacksEAcute", tx_koi8r, 0xE9, -1},
        TxCase{"Koi8RLacksAGrave", tx_koi8r, 0xC0, -1}, TxCase{"Koi8ULacksEAcute", tx_koi8u, 0xE9, -1},
        TxCase{"OldKoi8LacksEAcute", tx_koi8, 0xE9, -1}, TxCase{"Cp1254LacksEth", tx_cp1254, 0xD0, 0x3F},
        TxCase{"Cp1254GBreve", tx_cp1254, 0x11E, 0xD0}, TxCase{"Cp1254EAcute", tx_cp1254, 0xE9, 0xE9},
        TxCase{"DecMcsLacksYDiaeresis", tx_decmcs, 0xFF, -1}, TxCase{"DecMcsLacksThorn", tx_decmcs, 0xFE, -1},
        TxCase{"DecMcsOE", tx_decmcs, 0x152, 0xD7}),
    [](const ::testing::TestParamInfo<TxCase> &i) { return std::string(i.param.name); });

// Every Latin-1 character DEC Multinational lacks is "?" (0xD7 and 0xF7 hold the OE
// ligatures there, 0xFF is undefined); the others keep their byte, but the currency
// sign, which the set has at 0xA8.
TEST(FromUnicode, DecMultinationalUpperHalf)
{
    const std::set<unsigned> lacks = {0xA6, 0xA8, 0xAC, 0xAD, 0xAE, 0xAF, 0xB4, 0xB8, 0xBE,
                                      0xD0, 0xD7, 0xDE, 0xF0, 0xF7, 0xFE, 0xFF};
    for (unsigned c = 0xA0; c <= 0xFF; c++) {
        int want = lacks.count(c) ? -1 : c == 0xA4 ? 0xA8 : static_cast<int>(c);
        EXPECT_EQ(tx_decmcs(c), want) << std::hex << "U+" << c;
    }
}

TEST(Substitutions, PrivateUseAndScanLines)
{
    EXPECT_EQ(tx_usub(0xE321), 0x2590u);
    EXPECT_EQ(tx_usub(0xE210), 0xFFFDu);
    EXPECT_EQ(tx_usub(0x41), 0x41u);
    EXPECT_EQ(tx_hslsub(0x23BC), 0x2500u);
}

// Bytes into UCS-2 by the shapes of the maps.
TEST(ToUnicode, ShapesOfTheMaps)
{
    EXPECT_EQ(ascii_u(0xC1), 0x3F);
    EXPECT_EQ(iso_8859_1_u(0x41), 0xC1);   // the left half repeats the right
    EXPECT_EQ(iso_8859_1_u(0x85), 0x85);
    EXPECT_EQ(cp437_u(0xFF), 0xA0);
    EXPECT_EQ(cp37_u(0xC1), 0x41);
    EXPECT_EQ(german_u(0x5B), 0xC4);
    EXPECT_EQ(jis0201k_u(0x21), 0xFF61);
    EXPECT_EQ(tvig_u(0x41), 0x2570);
    EXPECT_EQ(tvig_u(0x50), 0x50);
    EXPECT_EQ(c1pics_u(0x85), 0xFFFD);
    EXPECT_EQ(dgi_u(0x05), 0x05);
    EXPECT_EQ(decmcs_u(0xFF), 0xFF);
    EXPECT_EQ(cp1252_u(0x8B), 0x3C);
    EXPECT_EQ(wyse_g1_u(0x30), 0x2070);
    EXPECT_EQ(sniblanks_u(0x7E), 0x20);
    EXPECT_EQ(cs_is_nrc(6), 1);    // Dutch replaces ASCII characters
    EXPECT_EQ(cs_is_nrc(51), 0);   // DEC Special Graphics does not
    EXPECT_EQ(cs_size(3), 128);
}

}   // namespace
