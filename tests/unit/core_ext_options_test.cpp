// SET IQS: service settings as commands, their ranges, and how they stop acting once
// the service configuration file has run.
#include "core/options.h"
#include "cmd/parser.h"
#include "core/startup.h"
#include "interp/loop.h"
#include "sys/files.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

class SetIqs : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        saved_src = xcmdsrc;
        xcmdsrc = CMD_TF;
        iqsdcf = 0;
        inserver = 1;
    }
    void TearDown() override
    {
        xcmdsrc = saved_src;
        iqsdcf = 0;
        inserver = 0;
        logintimo = 300;
        qzxpriv = 1;
    }
    int run(const std::string &text)
    {
        cmini(0);
        std::memcpy(cmdbuf, text.data(), text.size());
        cmdbuf[text.size()] = 0;
        cmres();
        testing::internal::CaptureStdout();
        int r = setiqs();
        out = testing::internal::GetCapturedStdout();
        return r;
    }
    int saved_src = 0;
    std::string out;
};

TEST_F(SetIqs, TimeoutInRangeAndOut)
{
    EXPECT_EQ(run("timeout 120\r"), 0);
    EXPECT_EQ(logintimo, 120);
    EXPECT_EQ(success, 1);
    EXPECT_EQ(run("timeout 9000\r"), CM_FAILED);
    EXPECT_EQ(out, "?Value must be between 0 and 7200\r\n");
    EXPECT_EQ(logintimo, 120);
}

TEST_F(SetIqs, OnOffAndTheAnonymousKeywords)
{
    EXPECT_EQ(run("privid off\r"), 0);
    EXPECT_EQ(qzxpriv, 0);
    EXPECT_EQ(run("anonymous login no\r"), 0);
    EXPECT_EQ(qzxanon, 0);
    EXPECT_EQ(run("anonymous login yes\r"), 0);
    EXPECT_EQ(qzxanon, 1);
}

TEST_F(SetIqs, FileSettings)
{
    qztest::TempDir d;
    d.write("banner", "hello\n");
    EXPECT_EQ(run("bannerfile " + d.file("banner") + "\r"), 0);
    ASSERT_NE(bannerfile, nullptr);
    EXPECT_NE(std::string(bannerfile).find("banner"), std::string::npos);
    EXPECT_EQ(run("bannerfile " + d.path + "/*\r"), CM_FAILED);
    EXPECT_NE(out.find("?Wildcards not allowed"), std::string::npos) << out;
}

TEST_F(SetIqs, AfterTheConfigurationFileNothingChanges)
{
    iqsdcf = 1;
    EXPECT_EQ(run("timeout 60\r"), 0);
    EXPECT_EQ(logintimo, 300);
    EXPECT_EQ(success, 0);
}

}  // namespace
