// Escape sequences followed through a session: host commands collected, sequences
// ended and cancelled, transparent printing switched by the host; the LEARN script; and
// the transfer set a session translates through.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "charset/charsets.h"
#include "conn/terminal.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/support/harness.h"

namespace {

class Sequences : public ::testing::Test {
protected:
    char buf[APCBUFL + 1] = "";
    char *savbuf = nullptr;
    void SetUp() override
    {
        savbuf = apcbuf;
        apcbuf = buf;
        apcstatus = 1;
        apcactive = 0;
        inesc[0] = inesc[1] = 0;
        escbufc = 0;
    }
    void TearDown() override
    {
        apcbuf = savbuf;
        apcstatus = 0;
        apcactive = 0;
        inesc[0] = inesc[1] = 0;
        tt_print = 0;
        printername = nullptr;
    }
    // The host's bytes fed in turn: the index of the byte that completed an APC, or -1.
    int host(const std::string &s)
    {
        for (size_t i = 0; i < s.size(); i++)
            if (chkaes(static_cast<unsigned char>(s[i]), 0))
                return (int)i;
        return -1;
    }
};

TEST_F(Sequences, ApcCompletesOnItsTerminator)
{
    std::string s = "x\033_echo hi\033\\y";
    EXPECT_EQ(host(s), (int)s.size() - 2);
    EXPECT_STREQ(apcbuf, "echo hi");
    EXPECT_EQ(apcactive, 1);
    EXPECT_EQ(inesc[0], 0);
}

TEST_F(Sequences, ApcCarriesAnEscapeThatEndsNothing)
{
    EXPECT_GE(host("\033_a\033xb\033\\"), 0);
    EXPECT_STREQ(apcbuf, "a\033xb");
}

TEST_F(Sequences, ApcOffCollectsNothing)
{
    apcstatus = 0;
    EXPECT_EQ(host("\033_echo hi\033\\"), -1);
    EXPECT_EQ(apcactive, 0);
    EXPECT_EQ(inesc[0], 0);
}

TEST_F(Sequences, TooLongApcIsDroppedAndTextFollows)
{
    EXPECT_EQ(host("\033_" + std::string(5000, 'a') + "\033\\"), -1);
    EXPECT_EQ(apcactive, 0);
    EXPECT_STREQ(apcbuf, "");
    host("plain");
    EXPECT_EQ(inesc[0], 0);
}

// The state each direction is left in.
struct StateCase {
    const char *name;
    const char *bytes;
    int dir;
    int state;
};

TEST_F(Sequences, StatesOfBothDirections)
{
    const StateCase cases[] = {
        {"EscWaits", "\033", 0, 1},
        {"CsiOpen", "\033[1;2", 0, 3},
        {"CsiEnds", "\033[1;2H", 0, 0},
        {"CanCancels", "\033[1\030", 0, 0},
        {"SubCancels", "\033P12\032", 0, 0},
        {"Intermediate", "\033(", 0, 2},
        {"IntermediateEnds", "\033(B", 0, 0},
        {"StringOpen", "\033]title", 0, 4},
        {"KeyboardToo", "\033[A", 1, 0},
        {"KeyboardEsc", "\033", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        inesc[0] = inesc[1] = 0;
        for (const char *p = c.bytes; *p; p++)
            chkaes(static_cast<unsigned char>(*p), c.dir);
        EXPECT_EQ(inesc[c.dir], c.state);
    }
    EXPECT_EQ(chkaes(27, 2), 0);   // no such direction
}

TEST_F(Sequences, HostSwitchesPrintingToAFile)
{
    qztest::TempDir dir;
    std::string out = dir.file("printer.txt");
    printername = const_cast<char *>(out.c_str());
    printpipe = 0;
    noprinter = 0;
    tt_print = 1;
    host("\033[5i");
    EXPECT_EQ(printing, 1);
    // what the session hands to the printer outside sequences, and a sequence inside
    for (char c : std::string("text"))
        zchout(ZMFILE, c);
    host("\033[1m");
    host("\033[4i");
    EXPECT_EQ(printing, 0);
    EXPECT_EQ(dontprint, 1);
    dontprint = 0;
    EXPECT_EQ(dir.read("printer.txt"), "text\033[1");
}

class Learn : public ::testing::Test {
protected:
    qztest::TempDir dir;
    void SetUp() override
    {
        learnfp = std::fopen(dir.file("l.qz").c_str(), "w");
        ASSERT_NE(learnfp, nullptr);
        learning = 1;
        learnreset();
    }
    void TearDown() override
    {
        if (learnfp)
            std::fclose(learnfp);
        learnfp = nullptr;
        learning = 0;
        learnst = -1;
    }
    std::string script()
    {
        std::fclose(learnfp);
        learnfp = nullptr;
        return dir.read("l.qz");
    }
};

TEST_F(Learn, HostLineThenTyping)
{
    for (char c : std::string("Welcome\r\nlogin: "))
        learnhost(static_cast<unsigned char>(c));
    for (char c : std::string("guest\r")) {
        learnchar(static_cast<unsigned char>(c));
        learnst = c == '\r' ? 0 : 2;
    }
    learnchar(-7);
    learnend();
    EXPECT_EQ(script(), "\nINPUT 2 {\\{10}login: }\nIF FAIL STOP 1 INPUT timeout"
                        "\nPAUSE 1\nOUTPUT guest\\{13}\nPAUSE 1\nOUTPUT \\B\n");
}

TEST_F(Learn, OffWritesNothing)
{
    learning = 0;
    learnchar('x');
    EXPECT_EQ(script(), "");
}

TEST(SessionCharsets, IntermediateSet)
{
    struct {
        const char *name;
        int remote, local, tcs;
    } cases[] = {
        {"Latin1ToCp437", FC_1LATIN, 18, TC_1LATIN},
        {"Latin1ToLatin9", FC_1LATIN, FC_9LATIN, TC_9LATIN},
        {"Latin2Either", 20, FC_1LATIN, TC_2LATIN},
        {"CyrillicLocal", FC_1LATIN, FC_CYRILL, TC_CYRILL},
        {"CyrillicRemoteOnly", FC_CYRILL, FC_1LATIN, TC_1LATIN},
        {"Japanese", FC_JIS7, FC_1LATIN, TC_TRANSP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gettcs(c.remote, c.local), c.tcs);
    }
}

}  // namespace
