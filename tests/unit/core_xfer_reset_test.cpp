// One-shot transfer settings put back, generic command texts, automatic flow control.
#include "core/startup.h"
#include "conn/connections.h"
#include "core/proto_table.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Sets the program's globals by hand, calls the routine and checks what it left there. In the
// reset tests a g_ variable holds the value to put back, and -1 in it means nothing is saved.
// Since the globals outlive each test, most are set back at the end.
TEST(FtReset, SavedCopiesComeBackOnce)
{
    binary = 0;
    g_binary = 0;
    binary = 1;   // SEND /BINARY of a text file
    g_urpsiz = urpsiz;
    int was = urpsiz;
    urpsiz = 100;
    g_proto = protocol;
    protocol = 5;
    ftreset();
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(urpsiz, was);
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(g_binary, -1);
    binary = 1;
    // The saved copies were used up by the first call, so the 1 must survive.
    ftreset();   // nothing saved now: nothing changes
    EXPECT_EQ(binary, 1);
    binary = 0;
}

TEST(FtReset, PathCopiesOfTheSwitchWin)
{
    g_fnspath = 1;
    g_spath = 2;
    ftreset();
    EXPECT_EQ(fnspath, 2);
    fnspath = 0;
}

TEST(SetGen, LengthPrefixedFields)
{
    // Each field follows a character worth 32 plus its length: 2 gives a doublequote (34), 1 gives
    // ! (33).
    EXPECT_EQ(setgen('C', "ls", "", ""), 'g');
    EXPECT_EQ(std::string(cmarg), "C\"ls");
    EXPECT_EQ(setgen('D', "", "b", "c"), 'g');
    EXPECT_EQ(std::string(cmarg), "D") << "stops at the first empty field";
    EXPECT_EQ(setgen('C', "a", "bb", nullptr), 'g');
    EXPECT_EQ(std::string(cmarg), "C!a\"bb");
    std::string big(9020, 'x');
    EXPECT_EQ(setgen('C', big.c_str(), "", ""), 'E');
    char out[200];
    // 32 + 95 would be 127, no printable character; a blank stands there instead, and the 95
    // characters end at offset 96.
    std::string t95(95, 'y');
    char *end = bldlen(t95.c_str(), out);
    EXPECT_EQ(out[0], ' ');
    EXPECT_EQ(end, out + 96);
    EXPECT_EQ(*end, '\0');
}

TEST(SetFlow, ModemWithHardwareFlow)
{
    int saved[] = {flow, local, network, cxtype, dialfc, dialcapas, autoflow};
    autoflow = 1;
    network = 0;
    local = 1;
    cxtype = 2;
    dialfc = 10;
    dialcapas = 32;
    setflow();
    EXPECT_EQ(flow, 2);
    // Only dialcapas changes between the two calls, so it alone decides between 2 and 1.
    dialcapas = 1;
    setflow();
    EXPECT_EQ(flow, 1);
    autoflow = 0;
    // Neither result above was 7, so finding it unchanged shows that nothing was assigned.
    flow = 7;
    setflow();
    EXPECT_EQ(flow, 7) << "manual flow control is left alone";
    flow = saved[0];
    local = saved[1];
    network = saved[2];
    cxtype = saved[3];
    dialfc = saved[4];
    dialcapas = saved[5];
    autoflow = saved[6];
}

}  // namespace
