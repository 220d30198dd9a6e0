// The clean-up at exit deletes an incomplete received file only when this program
// made it under that name: never a local file that merely carries the sender's name.
#include "core/startup.h"
#include "proto/protocol.h"
#include "settings/set.h"
#include "sys/files.h"
#include "tests/unit/sys_tempcwd.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

struct ExitCleanup : TempCwd {
    void SetUp() override
    {
        TempCwd::SetUp();
        keep = 0;
        dir.write("victim", "the user's own file\n");
    }
    bool exists(const std::string &n) const
    {
        struct stat st;
        return stat(at(n).c_str(), &st) == 0;
    }
};

TEST_F(ExitCleanup, StandardOutputLeavesTheSendersNameAlone)
{
    ASSERT_EQ(zopeno(ZSTDIO, "", nullptr, nullptr), 1);   // -k: received data to stdout
    std::snprintf(filnam, 64, "%s", "victim");
    doclean(0);
    EXPECT_TRUE(exists("victim"));
}

TEST_F(ExitCleanup, AFileMadeHereIsDeleted)
{
    ASSERT_EQ(zopeno(ZOFILE, "incoming", nullptr, nullptr), 1);
    std::snprintf(filnam, 64, "%s", "victim");   // the sender's name; the file made here is another
    doclean(0);
    EXPECT_FALSE(exists("incoming"));
    EXPECT_TRUE(exists("victim"));
}

TEST_F(ExitCleanup, KeptWhenIncompleteFilesAreKept)
{
    keep = 1;
    ASSERT_EQ(zopeno(ZOFILE, "incoming", nullptr, nullptr), 1);
    std::snprintf(filnam, 64, "%s", "incoming");
    doclean(0);
    EXPECT_TRUE(exists("incoming"));
    keep = 0;
}

}  // namespace
