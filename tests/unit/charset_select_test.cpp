// The catalogue's keyword tables and the choice of translation for a pair of sets.
#include "charset/charsets.h"
#include "charset/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Abbreviations must reach the intended set, so adding or reordering keywords can break this test:
// "l" has to give 2 just as "latin" does. A word that isn't in the table gives -1.
TEST(Catalogue, KeywordsChooseTheSets)
{
    int i;
    EXPECT_EQ(lookup(tcstab, "latin", ntcs, &i), 2);
    EXPECT_EQ(lookup(tcstab, "l", ntcs, &i), 2);
    EXPECT_EQ(lookup(tcstab, "elot928-greek", ntcs, &i), 7);
    EXPECT_EQ(lookup(fcstab, "la", nfilc, &i), 14);
    EXPECT_EQ(lookup(fcstab, "he", nfilc, &i), 33);
    EXPECT_EQ(lookup(fcstab, "ko", nfilc, &i), 27);
    EXPECT_EQ(lookup(fcstab, "koi8r", nfilc, &i), 47);
    EXPECT_EQ(lookup(lngtab, "ukrainian", nlng, &i), lookup(lngtab, "russian", nlng, &i));
    struct Table {
        const kwentry *t;
        int n;
    };
    EXPECT_EQ(lookup(ttcstab, "transparent", ntermc, &i), 254);
    EXPECT_EQ(lookup(ttcstab, "shift-jis-kanji", ntermc, &i), -1);   // no terminal set
    // Only first letters are compared, so keywords with the same one may stand in any order. Entry
    // n, just past the counted ones, must exist and have an empty keyword.
    for (const Table &tb : {Table{tcstab, ntcs}, Table{fcstab, nfilc}, Table{ttcstab, ntermc},
                            Table{lngtab, nlng}}) {
        const kwentry *t = tb.t;
        int n = tb.n;
        for (int k = 0; k < n; k++) {
            ASSERT_TRUE(t[k].kwd[0]) << k;
            if (k) {
                EXPECT_LE(t[k - 1].kwd[0], t[k].kwd[0]) << t[k].kwd;   // the lookup's order
            }
        }
        EXPECT_EQ(t[n].kwd[0], 0);
    }
}

TEST(Catalogue, StartUpSettlesTheByteOrders)
{
    // Both orders are put to -1 so that the values checked below can only come from initcsets.
    ucsorder = fileorder = -1;
    initcsets();
    unsigned one = 1;
    // The first byte of the integer 1 is 1 on a little-endian host and 0 on a big-endian one,
    // which is also the coding of the two orders.
    int host = *(unsigned char *)&one == 1 ? 1 : 0;
    EXPECT_EQ(ucsorder, host);
    EXPECT_EQ(fileorder, host);
    EXPECT_EQ(afcset[7], 3);
    EXPECT_EQ(axcset[9], 46);
}

struct Pick {
    const char *name;
    int tcs, fcs, xfr;
    int kind;
    bool pointers;   // any translation function loaded
};
void PrintTo(const Pick &c, std::ostream *os) { *os << c.name; }

class Selection : public ::testing::TestWithParam<Pick> {};

TEST_P(Selection, KindAndFunctions)
{
    const Pick &c = GetParam();
    // 42 is a marker: a row that expects it shows that setxlatype left the kind alone, and in the
    // others it can't pass for a result.
    xlatype = 42;
    xfrxla = c.xfr;
    setxlatype(c.tcs, c.fcs);
    EXPECT_EQ(xlatype, c.kind);
    // Tells only whether at least one function is loaded, not which.
    EXPECT_EQ(xfu || xuf || xtu || xut || sx || rx, c.pointers);
    // The switch is global, and the row with translation off would otherwise leave it off for
    // later tests.
    xfrxla = 1;
}

// Sets 9 and 45 give kind 3 but load no function, so the kind can't be inferred from the pointers.
INSTANTIATE_TEST_SUITE_P(
    Pairs, Selection,
    ::testing::Values(Pick{"Latin1AsLatin1", 2, 14, 1, 0, false},
                      Pick{"Latin9AsLatin1IsByte", 2, 38, 1, 1, false},
                      Pick{"UnicodeBeforeEqualSets", 9, 45, 1, 3, false},
                      Pick{"Utf8FileAsLatin1", 2, 46, 1, 3, true},
                      Pick{"ShiftJisAsLatin1", 2, 29, 1, 2, false},
                      Pick{"JapaneseTransferSet", 5, 14, 1, 2, false},
                      Pick{"TranslationOff", 2, 46, 0, 0, false},
                      Pick{"BadTransferSetKeepsKind", 11, 0, 1, 42, false}),
    [](const ::testing::TestParamInfo<Pick> &i) { return std::string(i.param.name); });

TEST(FileConversion, AlwaysThroughUnicodeUnlessTheSameByteSet)
{
    // The same set on both sides still gives 3 for 45, while 14 onto itself gives 0.
    initxlate(45, 45);
    EXPECT_EQ(xlatype, 3);
    initxlate(14, 14);
    EXPECT_EQ(xlatype, 0);
    initxlate(14, 46);
    EXPECT_EQ(xlatype, 3);
    EXPECT_EQ(xfu, iso_8859_1_u);
}

}   // namespace
