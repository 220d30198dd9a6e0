// The modem catalogue: the type-name table and the records behind it, the canonical
// names, and what selecting a type does to the current-modem settings.
#include "conn/dial.h"
#include "conn/connections.h"
#include "cmd/parser.h"
#include "core/strings.h"
#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

std::string lower(const char *s)
{
    std::string r(s);
    for (auto &c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

TEST(ModemTable, SortedUniqueAndEveryRowLeadsToItsType)
{
    ASSERT_EQ(nmdm, 128);
    EXPECT_EQ(mdmtab[nmdm].kwd[0], '\0');
    std::set<std::string> seen;
    for (int i = 0; i < nmdm; i++) {
        if (i > 0) {
            EXPECT_LT(lower(mdmtab[i - 1].kwd), lower(mdmtab[i].kwd)) << mdmtab[i].kwd;
        }
        EXPECT_TRUE(seen.insert(mdmtab[i].kwd).second) << mdmtab[i].kwd;
        int idx = 0;
        EXPECT_EQ(lookup(mdmtab, mdmtab[i].kwd, nmdm, &idx), mdmtab[i].kwval) << mdmtab[i].kwd;
    }
}

TEST(ModemRecords, SlotsAndTheirDialCommands)
{
    EXPECT_EQ(modemp[0], nullptr);
    EXPECT_EQ(modemp[29], nullptr);
    EXPECT_EQ(modemp[30], nullptr);
    EXPECT_EQ(modemp[16], modemp[38]);
    EXPECT_EQ(modemp[16], modemp[41]);
    EXPECT_STREQ(modemp[41]->name, "(dummy)");
    std::set<const MDMINF *> distinct;
    for (int t = 1; t < NMODEMS; t++) {
        const MDMINF *p = modemp[t];
        if (!p)
            continue;
        distinct.insert(p);
        if (p->capas & CKD_AT) {
            EXPECT_NE(std::strstr(p->dial_str, "%s"), nullptr) << t;
        }
        if ((p->capas & CKD_AT) && t != 3) {
            EXPECT_EQ(p->esc_char, 43) << t;
            EXPECT_EQ(p->esc_time, 1100) << t;
        }
    }
    EXPECT_EQ(distinct.size(), 72u);
    EXPECT_STREQ(modemp[10]->wake_str, "ATQ0\r");
    EXPECT_STREQ(modemp[19]->wake_str, "ATQ0X4&A3&N0&Y3S14=0\r");
    EXPECT_STREQ(modemp[67]->hwfc_str, "AT+IFC=2,2\r");
    EXPECT_EQ(modemp[49]->capas, 61);
    EXPECT_EQ(modemp[69]->max_speed, 230400);
}

struct Saved {
    int t = mdmtyp, s = mdmsav, u = usermdm;
    ~Saved()
    {
        usermdm = 0;
        initmdm(t);
        mdmsav = s;
        usermdm = u;
    }
};

TEST(ModemNames, CanonicalNameIsTheFirstPlainRow)
{
    Saved keep;
    mdmsav = -1;
    mdmtyp = 10;
    EXPECT_STREQ(gmdmtyp(), "hayes-2400");
    mdmtyp = 23;   // only a hidden name
    EXPECT_STREQ(gmdmtyp(), "none");
    mdmtyp = 0;
    EXPECT_STREQ(gmdmtyp(), "none");
    mdmtyp = -1;   // a network host holds the serial type aside
    mdmsav = 19;
    EXPECT_STREQ(gmdmtyp(), "usrobotics");
}

TEST(ModemSelect, RecordValuesAndOverridesReset)
{
    Saved keep;
    usermdm = 0;
    makestr(&dialini, "ATZ\r");
    initmdm(19);
    EXPECT_EQ(dialini, nullptr);
    EXPECT_EQ(dialcapas, 125);
    EXPECT_EQ(dialmax, 115200);
    EXPECT_EQ(mdmspd, 0);   // speed buffering: the interface speed stays
    EXPECT_EQ(dialec, 1);
    initmdm(10);
    EXPECT_EQ(mdmspd, 1);
    EXPECT_EQ(dialec, 0);
    usermdm = 19;
    initmdm(dialudt);
    ASSERT_NE(dialini, nullptr);
    EXPECT_STREQ(dialini, modemp[19]->wake_str);
    EXPECT_STREQ(dialname, "This space available (use SET MODEM NAME)");
    usermdm = 0;
    initmdm(10);
    EXPECT_EQ(dialname, nullptr);
    EXPECT_EQ(dialini, nullptr);
}

}  // namespace
