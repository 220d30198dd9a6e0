// A test that runs in its own temporary directory, named as the system names it
// (links resolved), and goes back to where it was afterwards.
#pragma once
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

struct TempCwd : ::testing::Test {
    qztest::TempDir dir;
    std::string base;     // the temp dir, canonical
    std::string oldcwd;
    void SetUp() override
    {
        char buf[PATH_MAX];
        ASSERT_TRUE(getcwd(buf, sizeof buf));
        oldcwd = buf;
        ASSERT_TRUE(realpath(dir.path.c_str(), buf));
        base = buf;
        ASSERT_EQ(chdir(base.c_str()), 0);
    }
    void TearDown() override { (void)!chdir(oldcwd.c_str()); }
    std::string at(const std::string &rel) const { return base + "/" + rel; }
};
