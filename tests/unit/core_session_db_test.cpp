// The service session database as a file format: the first slot in an empty
// directory, a dead process's slot taken back, a torn record cut off, and the state
// text kept to the pieces that fit.
#include "core/options.h"
#include "core/service.h"
#include "core/startup.h"
#include "core/strings.h"
#include "tests/support/harness.h"
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

using namespace qztest;

// The database in d, in service mode; dbinit claims the first slot only once a process.
static void dbin(const TempDir &d)
{
    inserver = 1;
    dbenabled = 1;
    makestr(&dbdir, (d.path + "/").c_str());
    makestr(&dbfile, d.file("iqsd.db").c_str());
    ASSERT_EQ(dbinit(), 0);
}

TEST(SessionDb, SlotsClaimedReclaimedAndStated)
{
    TempDir d;
    int saved = inserver;
    dbin(d);
    EXPECT_EQ(mydbslot, 0);
    std::string db = d.read("iqsd.db");
    ASSERT_EQ(db.size(), 4096u);
    EXPECT_EQ(db.substr(0, 16), "0001000000000000");   // in use; type, mode, state 0
    EXPECT_EQ(db.substr(3072, 4), "INIT");
    EXPECT_EQ(db.substr(108, 4), "0004");
    EXPECT_EQ(db[64], ' ');
    EXPECT_EQ(db.substr(65 + 8, 1), " ");               // "yyyymmdd hh:mm:ss"
    EXPECT_FALSE(access(d.file("iqsd.lck").c_str(), F_OK) == 0);

    // Slot 1 of a process that is gone, a torn third record: slot 1 is taken back.
    std::string dead = db;
    dead.replace(16, 16, "0000000000FFFFFE");   // no such process
    dead.replace(32, 16, "0000000001020304");
    db = d.read("iqsd.db") + dead + std::string(100, 'x');
    d.write("iqsd.db", db);
    EXPECT_EQ(getslot(), 1);
    EXPECT_EQ(d.read("iqsd.db").size(), 2 * 4096u);
    mydbslot = 1;

    std::string s1(1000, 'a'), s2(100, 'b');
    EXPECT_EQ(slotstate(5, s1.c_str(), s2.c_str(), "c"), 0);
    std::string rec = d.read("iqsd.db").substr(4096);
    EXPECT_EQ(rec.substr(12, 4), "0005");
    EXPECT_EQ(rec.substr(108, 4), "0400");             // 1024: the sum, capped
    EXPECT_EQ(rec.substr(3072, 1000), s1);
    EXPECT_EQ(rec.substr(4072), std::string(24, ' '));   // only what fits
    EXPECT_EQ(slotdir("/root", "/sub"), 0);
    rec = d.read("iqsd.db").substr(4096);
    EXPECT_EQ(rec.substr(2048, 10), "/root/sub ");
    EXPECT_EQ(rec.substr(104, 4), "0009");

    EXPECT_EQ(freeslot(mydbslot), 0);
    EXPECT_EQ(d.read("iqsd.db").substr(4096, 4), "0000");
    std::fclose(dbfp);
    dbfp = nullptr;
    iqdbopen = 0;
    inserver = saved;
}

// A process id field of another program's making names no process when it is past any
// process id, even where its low bits would name a live one: its slot is taken back.
TEST(SessionDb, ProcessIdsPastAnyProcessNameNoSession)
{
    TempDir d;
    int saved = inserver;
    dbin(d);   // this process's id (and a slot, the first time)
    if (dbfp)
        std::fclose(dbfp);
    dbfp = nullptr;
    auto inuse = [](const char *pid) {
        std::string r(4096, ' ');
        r.replace(0, 16, "0001000000000000");
        r.replace(16, 16, pid);
        r.replace(32, 16, "0000000001020304");
        return r;
    };
    // Cut to 32 bits the first is process 1, which is always there.
    d.write("iqsd.db", inuse("0000000100000001") + inuse("FFFFFFFFFFFFFFFF"));
    EXPECT_EQ(getslot(), 0);
    std::string db = d.read("iqsd.db");
    ASSERT_EQ(db.size(), 4096u);   // the second, freed too, is cut off
    EXPECT_EQ(db.substr(0, 4), "0001");
    std::fclose(dbfp);
    dbfp = nullptr;
    iqdbopen = 0;
    inserver = saved;
}
