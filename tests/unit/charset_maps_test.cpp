// Every set the C library's iconv also knows, byte by byte (and every character of the
// Japanese sets), read into UCS-2 and written back, against iconv; where this program
// departs from the published map on purpose, the bytes are listed.
#include "charset/charsets.h"
#include "charset/unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <set>
#include <string>

namespace {

// UCS-2 value of the bytes through iconv, or -1 when iconv refuses them.
int iconv_u(const char *name, const unsigned char *b, size_t n)
{
    // UCS-2BE puts the high byte first on every host, so the two output bytes can be joined below
    // without asking for the host's byte order.
    iconv_t cd = iconv_open("UCS-2BE", name);
    // An unknown set name gives -2, apart from the -1 for refused bytes, so that a C library
    // without the set is not taken for a set full of undefined bytes.
    if (cd == (iconv_t)-1)
        return -2;
    char in[4], out[8];
    for (size_t i = 0; i < n; i++)
        in[i] = (char)b[i];
    char *ip = in, *op = out;
    size_t il = n, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The call counts as a success only if all input is used and exactly one 16-bit unit came out;
    // ol holds the room left, so 8 - 6 = 2 bytes were written. No output, or two units, is
    // reported as -1 like a refusal.
    if (r == (size_t)-1 || il != 0 || sizeof out - ol != 2)
        return -1;
    return ((unsigned char)out[0] << 8) | (unsigned char)out[1];
}

// One row pairs this program's two functions for a set, bytes to UCS-2 and back, with the iconv
// converter they are measured against.
struct SetCase {
    const char *name;     // readable name of the case
    const char *iconv;    // the set's name for iconv
    uxfn_t to_u, from_u;
    int bits;             // 7: bytes 0x00-0x7F, 8: bytes 0x80-0xFF (the rest stand for themselves)
    const char *except;   // bytes where the map departs from iconv's on purpose (hex, blank-separated)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure would print the raw bytes of the struct.
void PrintTo(const SetCase &c, std::ostream *os) { *os << c.name; }

// Reads two hex digits at every third position, so the list needs exactly one blank between
// entries: "24 5E" is read at 0 and 3 and gives {0x24, 0x5E}. An empty list gives an empty set.
std::set<int> bytes_of(const char *s)
{
    std::set<int> r;
    std::string t(s);
    for (size_t i = 0; i + 1 < t.size() + 1 && i < t.size(); i += 3)
        r.insert(std::stoi(t.substr(i, 2), nullptr, 16));
    return r;
}

class SetAgainstIconv : public ::testing::TestWithParam<SetCase> {};

// Each byte goes through to_u, and the value iconv gave, not our own result, goes through from_u.
// An error in one direction therefore can't cancel out an error in the other.
TEST_P(SetAgainstIconv, EveryByteThereAndBack)
{
    const SetCase &c = GetParam();
    std::set<int> except = bytes_of(c.except);
    int lo = c.bits == 7 ? 0 : 0x80, hi = c.bits == 7 ? 0x7f : 0xff;
    std::string diffs;
    for (int b = lo; b <= hi; b++) {
        unsigned char x = (unsigned char)b;
        int want = iconv_u(c.iconv, &x, 1);
        ASSERT_NE(want, -2) << c.iconv;
        int got = c.to_u(unsigned(b));
        int back = want >= 0 ? c.from_u(unsigned(want)) : -1;
        // Where iconv defines the byte, both directions must match: 0x82 of code page 437 is
        // U+00E9, and U+00E9 must give 0x82 again. Where it refuses the byte, to_u has to answer
        // U+FFFD and the way back isn't tried.
        bool ok = (want < 0) ? (got == 0xFFFD) : (got == want && back == b);
        // A listed byte must really differ, in at least one direction, so an entry that no longer
        // applies fails the test. Byte 8B of CP1252 is listed because it is read as U+003C where
        // iconv has U+2039.
        if (except.count(b)) {
            EXPECT_FALSE(ok) << "byte " << std::hex << b << " is listed but agrees with iconv";
            continue;
        }
        // Differences are gathered so that one run shows all of a set's bad bytes. The masks print
        // a -1 as FFFF for iconv and as FF for the way back.
        if (!ok) {
            char m[80];
            snprintf(m, sizeof m, " %02X:iconv=%04X,ours=%04X,back=%02X", b, want & 0xffff, got, back & 0xff);
            diffs += m;
        }
    }
    EXPECT_EQ(diffs, "") << c.name;
}

// A row covers one half of the byte range, so EBCDIC, whose lower half isn't ASCII, needs two. Two
// iconv sets may also share one pair of functions: danish_u serves both DS_2089 and NS_4551-1, and
// only the second needs 7E listed.
const SetCase kSets[] = {
    {"UsAscii", "ANSI_X3.4-1968", ascii_u, tx_usascii, 7, ""},
    {"British", "BS_4730", british_u, tx_british, 7, "7E"},
    {"French", "NF_Z_62-010", french_u, tx_french, 7, "60"},
    {"CanadianFrench", "CSA_Z243.4-1985-1", fr_canadian_u, tx_fr_canadian, 7, ""},
    {"German", "DIN_66003", german_u, tx_german, 7, ""},
    {"Hungarian", "MSZ_7795.3", hungarian_u, tx_hungarian, 7, "7E"},
    {"Italian", "IT", italian_u, tx_italian, 7, ""},
    {"Danish", "DS_2089", danish_u, tx_danish, 7, ""},
    {"Norwegian", "NS_4551-1", danish_u, tx_danish, 7, "7E"},
    {"Portuguese", "PT", portuguese_u, tx_portuguese, 7, "40 7E"},
    {"Spanish", "ES", spanish_u, tx_spanish, 7, ""},
    {"Swedish", "SEN_850200_C", swedish_u, tx_swedish, 7, "24"},
    {"Finnish", "SEN_850200_B", finnish_u, tx_finnish, 7, "24 5E 60 7E"},
    {"JapaneseRoman", "JIS_C6220-1969-RO", jis0201r_u, tx_jis0201r, 7, ""},
    {"ShortKoi", "KOI-7", koi7_u, tx_koi7, 7, "24 40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56 57 58 59 5A 5B 5C 5D 5E 5F 7F"},
    {"Latin1", "ISO-8859-1", iso_8859_1_u, tx_ident, 8, ""},
    {"Latin2", "ISO-8859-2", iso_8859_2_u, tx_8859_2, 8, ""},
    {"Latin3", "ISO-8859-3", iso_8859_3_u, tx_8859_3, 8, ""},
    {"Latin4", "ISO-8859-4", iso_8859_4_u, tx_8859_4, 8, ""},
    {"Cyrillic", "ISO-8859-5", iso_8859_5_u, tx_8859_5, 8, ""},
    {"Arabic", "ISO-8859-6", iso_8859_6_u, tx_8859_6, 8, ""},
    {"Greek", "ISO-8859-7", iso_8859_7_u, tx_8859_7, 8, "A4 A5 AA"},
    {"Hebrew", "ISO-8859-8", iso_8859_8_u, tx_8859_8, 8, "AF FD FE"},
    {"Latin5", "ISO-8859-9", iso_8859_9_u, tx_8859_9, 8, ""},
    {"Latin6", "ISO-8859-10", iso_8859_10_u, tx_8859_10, 8, "A7 A8 A9 AE B0 B7 B8 B9 BD BE D0 DF F1 FF"},
    {"Latin9", "ISO-8859-15", iso_8859_15_u, tx_8859_15, 8, ""},
    {"DecMultinational", "DEC-MCS", decmcs_u, tx_decmcs, 8, "A0 DD FD FF"},
    {"HpRoman8", "HP-ROMAN8", hproman8_u, tx_hproman8, 8, "A9 AA AC EE F6 FC"},
    {"OldKoi8", "KOI-8", koi8_u, tx_koi8, 8, "80 81 82 83 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 91 92 93 94 95 96 97 98 99 9A 9B 9C 9D 9E 9F"},
    {"Koi8R", "KOI8-R", koi8r_u, tx_koi8r, 8, ""},
    {"Koi8U", "KOI8-U", koi8u_u, tx_koi8u, 8, ""},
    {"Cp437", "IBM437", cp437_u, tx_cp437, 8, ""},
    {"Cp850", "IBM850", cp850_u, tx_cp850, 8, ""},
    {"Cp852", "IBM852", cp852_u, tx_cp852, 8, ""},
    {"Cp855", "IBM855", cp855_u, tx_cp855, 8, "F0 FF"},
    {"Cp857", "IBM857", cp857_u, tx_cp857, 8, "D5"},
    {"Cp858", "IBM858", cp858_u, tx_cp858, 8, ""},
    {"Cp862", "IBM862", cp862_u, tx_cp862, 8, ""},
    {"Cp864", "IBM864", cp864_u, tx_cp864, 8, ""},
    {"Cp866", "IBM866", cp866_u, tx_cp866, 8, ""},
    {"Cp869", "IBM869", cp869_u, tx_cp869, 8, ""},
    {"Cp1250", "CP1250", cp1250_u, tx_cp1250, 8, "83 88 8B 96 9B AD"},
    {"Cp1251", "CP1251", cp1251_u, tx_cp1251, 8, "8B 96 98 9B"},
    {"Cp1252", "CP1252", cp1252_u, tx_cp1252, 8, "88 8B 96 98 9B"},
    {"Cp1253", "CP1253", cp1253_u, tx_cp1253, 8, "8B 96 9B A1 AA AF B4 B7"},
    {"Cp1254", "CP1254", cp1254_u, tx_cp1254, 8, "88 8B 96 98 9B"},
    {"Cp1255", "CP1255", cp1255_u, tx_cp1255, 8, ""},
    {"Cp1256", "CP1256", cp1256_u, tx_cp1256, 8, "8A 8F 98 9A 9F AA C0 FF"},
    {"Cp1257", "CP1257", cp1257_u, tx_cp1257, 8, "8B 8D 8E 8F 96 9B 9D 9E B4 FF"},
    {"Cp1258", "CP1258", cp1258_u, tx_cp1258, 8, ""},
    {"MacintoshLatin", "MACINTOSH", maclatin_u, tx_maclatin, 8, "A0 BD DB DC DD DE DF E0"},
    {"QuickDraw", "MACINTOSH", quickdraw_u, tx_quickdraw, 8, "DB"},
    {"Ebcdic037Low", "IBM037", cp37_u, tx_cp37, 7, ""},
    {"Ebcdic037High", "IBM037", cp37_u, tx_cp37, 8, ""},
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Maps, SetAgainstIconv, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<SetCase> &i) { return std::string(i.param.name); });

}   // namespace

namespace {

// Every Shift-JIS and EUC-JP character the tables cover, there and back.
struct JapanCase {
    const char *name;
    const char *iconv;
    // Chooses the list of codes and the detour through Shift-JIS, the only form sj_to_un and
    // un_to_sj work with.
    bool euc;
    std::set<int> except;   // codes departing from iconv on purpose
};
void PrintTo(const JapanCase &c, std::ostream *os) { *os << c.name; }

class JapaneseAgainstIconv : public ::testing::TestWithParam<JapanCase> {};

TEST_P(JapaneseAgainstIconv, EveryCharacterThereAndBack)
{
    const JapanCase &c = GetParam();
    std::vector<int> codes;
    for (int b = 0; b < 0x80; b++)
        codes.push_back(b);
    if (c.euc) {
        // In EUC a half-width katakana takes two bytes, the shift 0x8E and then the character; in
        // Shift-JIS the same character is the single byte.
        for (int k = 0xa1; k <= 0xdf; k++)
            codes.push_back(0x8e00 | k);
        for (int h = 0xa1; h <= 0xf4; h++)
            for (int l = 0xa1; l <= 0xfe; l++)
                codes.push_back((h << 8) | l);
    } else {
        for (int k = 0xa1; k <= 0xdf; k++)
            codes.push_back(k);
        for (int h = 0x81; h <= 0xea; h++) {
            // 0xA0 to 0xDF are no lead bytes in Shift-JIS; the katakana just added lie there.
            if (h > 0x9f && h < 0xe0)
                continue;
            for (int l = 0x40; l <= 0xfc; l++)
                if (l != 0x7f)
                    codes.push_back((h << 8) | l);
        }
    }
    std::string diffs;
    int checked = 0;
    for (int code : codes) {
        unsigned char b[2];
        size_t n = 0;
        if (code > 0xff)
            b[n++] = (unsigned char)(code >> 8);
        b[n++] = (unsigned char)code;
        int want = iconv_u(c.iconv, b, n);
        // EUC is brought to Shift-JIS first: 0x8EB1 loses its shift and becomes 0xB1, 0xB0A1
        // becomes 0x889F through eu_to_sj, and a single byte stays as it is.
        uint16_t sj = c.euc ? (code > 0xff ? (code >> 8 == 0x8e ? uint16_t(code & 0xff) : eu_to_sj(uint16_t(code)))
                                           : uint16_t(code))
                            : uint16_t(code);
        int got = sj_to_un(sj);
        int back = -1;
        if (want >= 0) {
            uint16_t s2 = un_to_sj(uint16_t(want));
            // 0xFFFD from un_to_sj means no such character and must be caught before sj_to_eu does
            // arithmetic on it. In the Shift-JIS case it can stay, since no code in the list has
            // that value.
            back = c.euc ? (s2 == 0xfffd ? -1 : sj_to_eu(s2)) : s2;
        }
        bool ok = want < 0 ? got == 0xfffd : (got == want && back == code);
        checked += want >= 0;
        if (c.except.count(code)) {
            EXPECT_FALSE(ok) << std::hex << code << " is listed but agrees with iconv";
            continue;
        }
        // The text stops growing at about 2000 characters to keep a failure readable; it is no
        // longer empty by then, so the test still fails.
        if (!ok && diffs.size() < 2000) {
            char m[80];
            snprintf(m, sizeof m, " %04X:iconv=%04X,ours=%04X,back=%04X", code, want & 0xffff, got, back & 0xffff);
            diffs += m;
        }
    }
    // This test has no check of its own for -2. If iconv doesn't know the name, every code looks
    // refused and checked stays 0, which fails here.
    EXPECT_GT(checked, 7000);
    EXPECT_EQ(diffs, "");
}

// 0x815F is the reverse solidus here (the ASCII one has no other Shift-JIS form), so the
// full-width solidus has none; the one-byte 0x5C and 0x7E are the yen sign and overline.
INSTANTIATE_TEST_SUITE_P(
    Japanese, JapaneseAgainstIconv,
    ::testing::Values(JapanCase{"ShiftJis", "SHIFT_JIS", false, {0x815F}},
                      JapanCase{"EucJp", "EUC-JP", true, {0xA1C0, 0x5C, 0x7E}}),
    [](const ::testing::TestParamInfo<JapanCase> &i) { return std::string(i.param.name); });

}   // namespace
