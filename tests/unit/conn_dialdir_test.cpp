// Number conversion for dialing: portable "+cc (area) number" forms turned into what the
// modem dials from where we are (local, long distance, toll-free, international, PBX),
// with each kind's prefixes and suffixes and its cost class.
#include "conn/dial.h"
#include "conn/connections.h"
#include "core/strings.h"
#include "interp/commands.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Runs the dialing conversion from a table of calling locations and numbers. For each case the
// dialing globals are loaded from the table, one number is put in the dial list, and dncvt
// converts it in place of a real dial command. The dialed string and cost class are then compared,
// and pncvt must give the same string for the same number. Teardown clears the globals, because a
// prefix left behind would change the next case's result.
struct CvtCase {
    const char *name = "";
    const char *cc = nullptr, *ac = nullptr;   // where we call from
    // Prefix and suffix pairs for long distance and international calls. The cases use designated
    // initializers, which must follow the order of these members, so moving a member can stop the
    // table from compiling.
    const char *ldp = nullptr, *lds = nullptr, *ixp = nullptr, *ixs = nullptr;
    const char *lcp = nullptr, *lcs = nullptr, *tfp = nullptr;
    const char *tollfree = nullptr;            // blank-separated area codes
    const char *localac = nullptr;             // area codes that are local calls
    const char *pxo = nullptr, *pxi = nullptr, *pxx = nullptr;   // PBX prefixes, exchanges
    const char *npr = nullptr, *sfx = nullptr; // every number's prefix and suffix
    int fld = 0;                               // force long distance
    const char *number = "";
    const char *dialed = "";                   // "" when the conversion fails
    // Expected cost class: 0 inside the PBX, 1 toll-free, 2 local, 3 not portable, 4 long
    // distance, 5 international.
    int cls = 0;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CvtCase &c, std::ostream *os) { *os << c.name; }

// Replaces a global word list. The count must be right on entry, since it tells how many old
// entries to clear; a null or empty text leaves the list empty.
void setlist(char **list, int *n, int max, const char *words)
{
    for (int i = 0; i < *n; i++)
        makestr(&list[i], nullptr);
    *n = 0;
    std::string w;
    std::string s(words ? words : "");
    // A word is stored when the blank after it is met, so without this one the last word would be
    // lost: "800 888" would give only 800.
    s += ' ';
    for (char c : s) {
        if (c == ' ') {
            // Repeated blanks add no empty entries, and words beyond max are dropped rather than
            // written past the array.
            if (!w.empty() && *n < max)
                makestr(&list[(*n)++], w.c_str());
            w.clear();
        } else {
            w += c;
        }
    }
}

class Convert : public ::testing::TestWithParam<CvtCase> {
protected:
    void TearDown() override
    {
        for (char **p : {&diallcc, &diallac, &dialldp, &diallds, &dialixp, &dialixs, &diallcp,
                         &diallcs, &dialtfp, &dialpxo, &dialpxi, &dialnpr, &dialsfx})
            makestr(p, nullptr);
        setlist(dialtfc, &ntollfree, MAXTOLLFREE, "");
        setlist(diallcac, &nlocalac, MAXLOCALAC, "");
        setlist(dialpxx, &ndialpxx, MAXPBXEXCH, "");
        dialfld = 0;
        dnclear();
    }
};

TEST_P(Convert, DialableFormAndClass)
{
    const CvtCase &c = GetParam();
    // Members a case leaves out are null, and makestr then clears the setting.
    makestr(&diallcc, c.cc);
    makestr(&diallac, c.ac);
    makestr(&dialldp, c.ldp);
    makestr(&diallds, c.lds);
    makestr(&dialixp, c.ixp);
    makestr(&dialixs, c.ixs);
    makestr(&diallcp, c.lcp);
    makestr(&diallcs, c.lcs);
    makestr(&dialtfp, c.tfp);
    makestr(&dialpxo, c.pxo);
    makestr(&dialpxi, c.pxi);
    makestr(&dialnpr, c.npr);
    makestr(&dialsfx, c.sfx);
    setlist(dialtfc, &ntollfree, MAXTOLLFREE, c.tollfree);
    setlist(diallcac, &nlocalac, MAXLOCALAC, c.localac);
    setlist(dialpxx, &ndialpxx, MAXPBXEXCH, c.pxx);
    dialfld = c.fld;
    // The list is emptied before its first entry is filled by hand, so entry 0 is the number under
    // test.
    dnclear();
    makestr(&dn_p[0], c.number);
    dncount = 1;
    int rc = dncvt(0, XXDIAL, 1, 1);
    // A failed conversion has no result to compare, so the case ends here.
    if (!*c.dialed) {
        EXPECT_EQ(rc, -1);
        return;
    }
    ASSERT_EQ(rc, 0);
    // Must stop the test on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(dn_p2[0], nullptr);
    EXPECT_EQ(std::string(dn_p2[0]), c.dialed);
    EXPECT_EQ(dn_x[0], c.cls);
    // The function form converts the same way and leaves the lists alone.
    EXPECT_EQ(std::string(pncvt(c.number)), c.dialed);
    EXPECT_EQ(std::string(dn_p2[0]), c.dialed);
}

// Calling from New York unless the case says otherwise.
#define NYC .cc = "1", .ac = "212", .ldp = "1", .ixp = "011"
const CvtCase cvt_cases[] = {
    {.name = "LocalInOurArea", NYC, .tfp = "1", .tollfree = "800 888", .number = "+1 (212) 555-1234",
     .dialed = "555-1234", .cls = 2},
    {.name = "LongDistance", NYC, .tfp = "1", .tollfree = "800 888", .number = "+1 (617) 555-1234",
     .dialed = "1617555-1234", .cls = 4},
    {.name = "LongDistanceSuffix", .cc = "1", .ac = "212", .ldp = "1", .lds = "#", .ixp = "011",
     .number = "+1 (617) 555-1234", .dialed = "1617555-1234#", .cls = 4},
    {.name = "TollFreeNoLongDistanceSuffix", .cc = "1", .ac = "212", .ldp = "1", .lds = "#", .ixp = "011",
     .tfp = "1", .tollfree = "800 888", .number = "+1 (800) 555-1234", .dialed = "1800555-1234", .cls = 1},
    {.name = "International", NYC, .ixs = "#", .number = "+44 (20) 79460018", .dialed = "011442079460018#",
     .cls = 5},
    {.name = "LeadingZeroDroppedFromAbroad", NYC, .number = "+49 (089) 123456", .dialed = "0114989123456",
     .cls = 5},
    {.name = "ForceLongDistance", NYC, .fld = 1, .number = "+1 (212) 555-1234", .dialed = "1212555-1234",
     .cls = 4},
    {.name = "LocalAreaCodeDialedWithIt", NYC, .localac = "718", .number = "+1 (718) 555-1234",
     .dialed = "718555-1234", .cls = 2},
    {.name = "LocalPrefixAndSuffix", NYC, .lcp = "9", .lcs = "*", .number = "+1 (212) 555-1234",
     .dialed = "9555-1234*", .cls = 2},
    {.name = "NotPortable", NYC, .npr = "*70,", .sfx = "#", .number = "555-1234", .dialed = "*70,555-1234#",
     .cls = 3},
    {.name = "PbxInternal", NYC, .pxo = "9", .pxi = "8", .pxx = "555", .number = "+1 (212) 5551234",
     .dialed = "81234", .cls = 0},
    {.name = "PbxOutsideLineNoExchanges", NYC, .lcp = "7", .pxo = "9", .npr = "*", .sfx = "#",
     .number = "+1 (212) 555-1234", .dialed = "9*7555-1234#", .cls = 2},
    {.name = "NoAreaCodeOwnArea", NYC, .number = "+12125551234", .dialed = "5551234", .cls = 2},
    {.name = "NoAreaCodeLongDistance", NYC, .number = "+16175551234", .dialed = "16175551234", .cls = 4},
    {.name = "NoAreaCodeInternational", NYC, .number = "+442079460018", .dialed = "011442079460018", .cls = 5},
    {.name = "PortableNeedsCountryCode", .number = "+1 (212) 555-1234", .dialed = ""},
    {.name = "InternationalNeedsPrefix", .cc = "1", .ac = "212", .ldp = "1", .number = "+44 (20) 79460018",
     .dialed = ""},
};
#undef NYC
// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Convert, ::testing::ValuesIn(cvt_cases),
                         [](const auto &i) { return std::string(i.param.name); });

// Country 49 turns "089" into "89", while country 1 keeps "0212" whole. A null area code gives an
// empty string, not null.
TEST(AreaCodes, LeadingZeroDroppedOnlyWhereTheCountryWritesOne)
{
    EXPECT_STREQ(chk_ac(49, "089"), "89");
    EXPECT_STREQ(chk_ac(44, "020"), "20");
    EXPECT_STREQ(chk_ac(1, "0212"), "0212");
    EXPECT_STREQ(chk_ac(49, nullptr), "");
}

}  // namespace
