// The protocol table, the control-prefix levels, the system ids, and the commands
// built from external-protocol templates.
#include "core/proto_table.h"
#include "conn/connections.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/shell.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Compares the whole set of prefixed codes at each level by listing the nonzero entries of ctlp,
// then checks the protocol table, the system ids and the commands built from templates. The prefix
// set follows from the level together with globals such as flow and seol, so the fixture fixes
// these before each test. The template tests check the quoted text first and then let a real shell
// read it.
std::vector<int> prefixed()
{
    std::vector<int> v;
    for (int i = 0; i < 256; i++)
        if (ctlp[i])
            v.push_back(i);
    return v;
}

class ProtoTable : public testing::Test {
protected:
    void SetUp() override
    {
        saved_flow = flow;
        saved_net = network;
        flow = 0;
        network = 0;
        mystch = 1;
        seol = 13;
    }
    void TearDown() override
    {
        flow = saved_flow;
        network = saved_net;
        // Goes before setprefix, since the level belongs to the entry of the current protocol and
        // a test may have left protocol at 5.
        protocol = 0;
        setprefix(1);
    }
    int saved_flow = 0, saved_net = 0;
};

TEST_F(ProtoTable, PrefixLevels)
{
    setprefix(3);
    // 1 is mystch and 13 is seol; 129 is 1 + 128, its twin with the high bit set. Flow control
    // adds 17 and 19 with their twins 145 and 147.
    EXPECT_EQ(prefixed(), (std::vector<int>{1, 13, 129, 255}));
    flow = 1;
    setprefix(3);
    EXPECT_EQ(prefixed(), (std::vector<int>{1, 13, 17, 19, 129, 145, 147, 255}));
    flow = 0;
    setprefix(2);
    EXPECT_EQ(prefixed(), (std::vector<int>{0, 1, 4, 10, 13, 21, 129, 132, 138, 141, 149, 255}));
    setprefix(1);
    EXPECT_EQ(prefixed(), (std::vector<int>{0, 1, 3, 4, 10, 13, 14, 15, 16, 17, 19, 21, 24, 25, 26,
                                            28, 29, 30, 129, 131, 132, 138, 141, 144, 145, 147,
                                            149, 154, 156, 157, 158, 255}));
    EXPECT_EQ(ptab[protocol].prefix_level, 1);
    auto before = prefixed();
    setprefix(5);
    // The unknown level is still stored in prefixing, although ctlp keeps the set of level 1.
    EXPECT_EQ(prefixing, 5);
    EXPECT_EQ(prefixed(), before) << "an unknown level leaves the table alone";
    setprefix(0);
    // 66 codes in all, against 32 at level 1.
    EXPECT_EQ(prefixed().size(), 32u + 33u + 1u);
}

TEST_F(ProtoTable, EndOfLineOtherThanCrIsPrefixed)
{
    // 12 is not in the level 2 set while seol is 13, so finding it and its twin 140 shows that
    // they come from seol.
    seol = 10 + 2;
    setprefix(2);
    EXPECT_EQ(ctlp[12], 1);
    EXPECT_EQ(ctlp[140], 1);
}

TEST_F(ProtoTable, InitProtoAppliesOnlySetValues)
{
    // Odd values that show whether protocol 5 overwrites the sizes; protocol 0 below does replace
    // urpsiz, with 4095.
    urpsiz = 777;
    spsiz = 555;
    initproto(5, "rz", "", nullptr, "sz %s", "sz -a %s", "rz", "rz");
    EXPECT_EQ(protocol, 5);
    EXPECT_EQ(prefixing, 2);
    EXPECT_EQ(urpsiz, 777);
    EXPECT_EQ(spsiz, 555);
    EXPECT_STREQ(ptab[5].templates[0], "rz");
    EXPECT_EQ(ptab[5].templates[1], nullptr) << "an empty template is none";
    EXPECT_STREQ(ptab[5].templates[3], "sz %s");
    initproto(0, "quenzo -ir", "quenzo -r", "quenzo -x", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(urpsiz, 4095);
    EXPECT_EQ(wslotr, 30);
    EXPECT_EQ(fncact, 2);
}

TEST(SystemIds, ExactCodes)
{
    EXPECT_EQ(getsysix("U1"), 16);
    EXPECT_STREQ(getsysid("U1"), "UNIX");
    EXPECT_EQ(getsysix("u1"), -1);
    EXPECT_EQ(getsysix(nullptr), -1);
    // An unknown id comes back as its own name, whereas getsysix answers -1, which must not be
    // used as an index into sysidlist.
    EXPECT_STREQ(getsysid("ZZ"), "ZZ");
    EXPECT_STREQ(getsysid(nullptr), "");
    EXPECT_EQ(sysidlist[getsysix("U8")].dirsep, '\\');
}

TEST(TemplateCommands, NamesAreOneShellWord)
{
    char buf[256];
    EXPECT_GT(ptmplcmd(buf, sizeof buf, "sz -a %s", "my file"), 0);
    EXPECT_STREQ(buf, "sz -a 'my file'");
    EXPECT_GT(ptmplcmd(buf, sizeof buf, "sz %s", "x'; rm -rf ~; '"), 0);
    // Single quotes cannot hold a single quote, so each one closes the word, adds an escaped quote
    // and opens the word again.
    EXPECT_STREQ(buf, "sz 'x'\\''; rm -rf ~; '\\'''");
    EXPECT_GT(ptmplcmd(buf, sizeof buf, "rb", "ignored"), 0);
    EXPECT_STREQ(buf, "rb");
    // The full command takes 16 characters and a NUL, so 8 bytes cannot hold it and the result is
    // -1 instead of a length.
    EXPECT_EQ(ptmplcmd(buf, 8, "sz %s", "a-long-name"), -1) << "cut commands are never run";
    char q[4];
    EXPECT_EQ(shquote("abcdef", q, sizeof q), -1);
}

TEST(TemplateCommands, TheShellSeesTheNameAsOneWord)
{
    // Bare, or inside quotes the template itself puts around the name.
    const char *tmpls[] = {"for w in %s; do echo \"[$w]\"; done", "for w in '%s'; do echo \"[$w]\"; done",
                           "for w in \"%s\"; do echo \"[$w]\"; done"};
    // All but the first hold something a shell would split, expand, run or take as a quote.
    const char *names[] = {"plain", "two words", "it's", "$(echo no)", "a;b|c&d", "back`tick`", "q\"$(echo no)\"x"};
    for (const char *tmpl : tmpls) {
        for (const char *name : names) {
            char cmd[512];
            ASSERT_GT(ptmplcmd(cmd, sizeof cmd, tmpl, name), 0);
            FILE *p = popen(cmd, "r");
            ASSERT_NE(p, nullptr);
            char out[256] = "";
            size_t n = fread(out, 1, sizeof out - 1, p);
            out[n] = '\0';
            pclose(p);
            // The loop prints one bracketed line per word, so a split "two words" would give
            // "[two]" and "[words]" on separate lines.
            EXPECT_EQ(std::string(out), "[" + std::string(name) + "]\n") << cmd;
        }
    }
}

}  // namespace
