// CD, CDUP and BACK on a real directory tree: the previous-directory memory, the search
// path, and confinement to the root directory.
#include "cmd/parser.h"
#include "core/strings.h"
#include "interp/commands.h"
#include "interp/loop.h"
#include "interp/vars.h"
#include "sys/files.h"
#include "tests/unit/sys_tempcwd.h"
#include "xfercmd/xfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct DirCommands : TempCwd {
    void SetUp() override
    {
        TempCwd::SetUp();
        ASSERT_EQ(cmsetup(), 0);
        mkdir(at("sub").c_str(), 0755);
        mkdir(at("sub/deeper").c_str(), 0755);
        mkdir(at("path").c_str(), 0755);
        mkdir(at("path/faraway").c_str(), 0755);
        makestr(&prevdir, nullptr);
    }
    void TearDown() override
    {
        qzrootset = 0;
        qzroot[0] = 0;
        unsetenv("CDPATH");
        makestr(&prevdir, nullptr);
        TempCwd::TearDown();
    }
    // Runs one directory command with the rest of its line; returns what it printed.
    std::string run(int cx, const char *rest, int *rc = nullptr)
    {
        cmini(0);
        qzstrncpy(cmdbuf, rest, CMDBL + 1);
        qzstrncat(cmdbuf, "\r", CMDBL + 1);
        cmres();
        testing::internal::CaptureStdout();
        int x = docd(cx);
        if (rc)
            *rc = x;
        return testing::internal::GetCapturedStdout();
    }
    std::string cwd() const
    {
        char b[4096];
        return getcwd(b, sizeof b) ? b : "";
    }
};

TEST_F(DirCommands, CdCdupAndBackRememberWhereTheyCameFrom)
{
    int rc = 0;
    run(XXCWD, "sub/deeper", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(cwd(), at("sub/deeper"));
    EXPECT_EQ(std::string(prevdir), base);
    run(XXCDUP, "", &rc);
    EXPECT_EQ(cwd(), at("sub"));
    run(XXBACK, "", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(cwd(), at("sub/deeper"));
    run(XXBACK, "", &rc);   // two BACKs return to where the first one started
    EXPECT_EQ(cwd(), at("sub"));
    EXPECT_EQ(success, 1);
}

TEST_F(DirCommands, BackWithNowhereToGoFails)
{
    int rc = 1;
    EXPECT_EQ(run(XXBACK, "", &rc), "");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(success, 0);
    EXPECT_EQ(cwd(), base);
}

TEST_F(DirCommands, NameFoundAlongTheCdPath)
{
    setenv("CDPATH", at("path").c_str(), 1);
    int rc = 0;
    run(XXCWD, "faraway", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(cwd(), at("path/faraway"));
}

TEST_F(DirCommands, TheRootCannotBeLeft)
{
    ASSERT_EQ(zsetroot(at("sub").c_str()), 1);
    EXPECT_EQ(cwd(), at("sub"));
    int rc = 1;
    std::string out = run(XXCDUP, "", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "?Off limits: \"..\"\n");
    EXPECT_EQ(cwd(), at("sub"));
    run(XXCWD, "deeper", &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(cwd(), at("sub/deeper"));
}

}   // namespace

namespace {

// A macro named "on_cd" runs after every change, with the new directory as its argument.
TEST_F(DirCommands, OnCdRunsWithTheNewDirectory)
{
    ASSERT_EQ(macini(), 0);
    ASSERT_GE(addmac("on_cd", "echo now in \\%1"), 0);
    std::string out = run(XXCWD, "sub");
    EXPECT_NE(out.find("now in " + at("sub")), std::string::npos) << out;
    EXPECT_EQ(cwd(), at("sub"));
    initmac();
}

}   // namespace
