// A fresh command-source stack at the prompt level with an empty macro table,
// for the interpreter's unit tests.
#pragma once
#include "interp/loop.h"
#include "interp/vars.h"
#include "core/startup.h"
#include <cstdlib>
#include <gtest/gtest.h>

class InterpStack : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cmsetup(), 0);
        ASSERT_EQ(macini(), 0);
        dostop();
        initmac();
        cmdlvl = 0;
        maclvl = -1;
        tlevel = -1;
        cmdstk[0] = cmdframe{CMD_KB, 0, 0};
        quiet = 1;
    }
    void TearDown() override
    {
        dostop();
        // initmac forgets the arrays without freeing them (at start-up there are none),
        // so the arrays a test declared (slots "_", "@", then a..z) are freed here.
        for (int x = 2; x < ASLOTS; x++) {
            if (a_ptr[x] && a_link[x] < 0) {
                for (int i = 0; i <= a_dim[x]; i++)
                    std::free(a_ptr[x][i]);
                std::free(a_ptr[x]);
            }
            a_ptr[x] = nullptr;
        }
        initmac();
        quiet = 0;
    }
};
