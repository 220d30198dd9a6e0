// What LEARN writes for one command: TELNET as the SET HOST form with its failure test,
// CONNECT and LEARN left out, anything else as typed.
#include "interp/loop.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>

namespace {

TEST(LearnCommand, WritesEachCommandInItsScriptForm)
{
    qztest::TempDir dir;
    learnfp = std::fopen(dir.file("l.qz").c_str(), "w");
    ASSERT_NE(learnfp, nullptr);
    learning = 1;
    learncmd("telnet 127.0.0.1 2323");
    learncmd("connect");
    learncmd("learn /off");
    learncmd("echo hi");
    learning = 0;
    learncmd("echo off");
    std::fclose(learnfp);
    learnfp = nullptr;
    EXPECT_EQ(dir.read("l.qz"),
              "SET HOST /NETWORK:TCP 127.0.0.1 2323 TELNET /TELNET\n"
              "IF FAIL STOP 1 Connection failed\n"
              "echo hi\n");
}

}   // namespace
