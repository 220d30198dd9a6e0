// A GoogleTest fixture: the program at its first prompt on a terminal, ended with EXIT
// (after erasing anything half typed) when the test leaves it running.
#pragma once
#include "tests/support/harness.h"
#include <gtest/gtest.h>

namespace qztest {

struct PromptSession : ::testing::Test {
    Pty t{RunOptions{}, 24, 80};
    void SetUp() override { ASSERT_TRUE(t.expect(kPrompt)) << t.text(); }
    void TearDown() override
    {
        if (t.running()) {
            t.send(key::CtrlU);
            t.send("exit\r");
            EXPECT_EQ(t.wait_exit(), 0) << t.text();
        }
    }
};

}   // namespace qztest
