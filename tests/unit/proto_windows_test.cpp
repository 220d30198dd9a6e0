// Window slots and the packet buffer: allocation and shrinking, division into
// slots, taking and releasing them, the window test, the FAST preset.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "core/logs.h"
#include "core/proto_table.h"
#include "core/startup.h"
#include "proto/packets.h"
#include "sys/files.h"
#include "tests/support/harness.h"

namespace {

// Drives the packet buffer from the allocation down to single slots: inibufs splits one block
// between sending and receiving, window and makebuf divide each part into slots, and getsbuf,
// getrbuf and their releases keep the free counts and sequence tables in step. All of them work on
// shared globals, so inibufs has to succeed before window, and window before a slot is taken. The
// slot tests therefore set up their own buffer first. The rest covers the window test, the FAST
// preset and the slot dumps.
TEST(ProtoWindows, StartUpBuffersSplitEvenly)
{
    ASSERT_EQ(inibufs(290000, 290000), 0);
    EXPECT_EQ(bigsbsiz, 290015);
    EXPECT_EQ(bigrbsiz, 290015);
    EXPECT_EQ(bigrbuf - bigsbuf, 290020);
    // The server-command buffer is allocated on the first call only.
    unsigned char *cmdbuf = srvcmd;
    int cmdlen = srvcmdlen;
    ASSERT_EQ(inibufs(1000, 3000), 0);
    EXPECT_EQ(srvcmd, cmdbuf);
    EXPECT_EQ(srvcmdlen, cmdlen);
    // 1000 + 3000 plus 40 spare bytes make 4040. A twentieth of that is 202, five twentieths are
    // 1010, and less 5 the sending size is 1005.
    EXPECT_EQ(bigsbsiz, 5 * (4040 / 20) - 5) << "a quarter of the buffer for sending";
    EXPECT_EQ(inibufs(79, 1000), -1);
    EXPECT_EQ(inibufs(1000, 79), -1);
}

// Refuses everything above a limit, as a machine short of memory would.
size_t memlimit;
void *limited(size_t n) { return n > memlimit ? nullptr : malloc(n); }

TEST(ProtoWindows, ShrinksTheBufferWhenMemoryIsShort)
{
    memlimit = 100000;
    pktbufalloc = limited;
    int r = inibufs(290000, 290000);
    // Each size is 5 less than its share of the block, so adding 10 gives back the allocated
    // total.
    int got = bigsbsiz + bigrbsiz + 10;   // the size that was had
    memlimit = 200;
    // 2040 bytes shrink to 1360, 906, 604 and 402, all above the limit of 200; the next step, 268,
    // is under the floor of 300, so inibufs gives up.
    int none = inibufs(1000, 1000);
    pktbufalloc = malloc;
    EXPECT_EQ(r, 0);
    // 580040 shrunk by thirds until it fits: 386693, 257795, 171863, 114575, 76383.
    EXPECT_EQ(got, 76383);
    EXPECT_EQ(none, -1) << "nothing below 300 bytes is taken";
    EXPECT_EQ(window(1), -1) << "no buffer, no slots";
    ASSERT_EQ(inibufs(20000, 20000), 0);
}

TEST(ProtoWindows, SlotDivision)
{
    ASSERT_EQ(inibufs(20000, 20000), 0);
    unsigned char buf[400];
    pktinfo tab[MAXWS];
    EXPECT_EQ(makebuf(0, 400, buf, tab), -1);
    EXPECT_EQ(makebuf(33, 400, buf, tab), -1);
    // 319 / 32 leaves 9 bytes a slot and is refused; 320 / 32 leaves 10, which makebuf accepts and
    // returns as the slot size.
    EXPECT_EQ(makebuf(32, 319, buf, tab), -2);
    EXPECT_EQ(makebuf(32, 320, buf, tab), 10);
    EXPECT_EQ(tab[31].bf_adr, buf + 310);
    EXPECT_EQ(tab[5].pk_seq, -1);
    EXPECT_EQ(tab[5].pk_typ, ' ');

    EXPECT_EQ(window(0), -1);
    EXPECT_EQ(window(33), -1);
    ASSERT_EQ(window(8), 0);
    EXPECT_EQ(wslots, 8);
    EXPECT_EQ(sbufnum, 8);
    EXPECT_EQ(rbufnum, 8);
    EXPECT_EQ(s_pkt[1].bf_adr - s_pkt[0].bf_adr, bigsbsiz / 8);
}

TEST(ProtoWindows, TakingAndReleasingSendSlots)
{
    ASSERT_EQ(inibufs(20000, 20000), 0);
    ASSERT_EQ(window(3), 0);
    what = 2;
    // Cleared so that the later check sees this test's own peak: wmax stays at 3 after wcur has
    // dropped to 2.
    wmax = 0;
    EXPECT_EQ(getsbuf(64), -4);
    EXPECT_EQ(getsbuf(-1), -4);
    EXPECT_EQ(getsbuf(10), 10);
    EXPECT_EQ(data, s_pkt[0].bf_adr + DATAOFF);
    EXPECT_EQ(getsbuf(11), 11);
    EXPECT_EQ(getsbuf(12), 12);
    EXPECT_EQ(getsbuf(13), -1) << "window full";
    EXPECT_EQ(wcur, 3);
    EXPECT_EQ(sseqtbl[11], 1);
    EXPECT_EQ(s_pkt[1].pk_seq, 11);

    EXPECT_EQ(freesbuf(11), 1);
    EXPECT_EQ(freesbuf(11), -1) << "the second release finds no slot";
    EXPECT_EQ(freesbuf(64), -1);
    EXPECT_EQ(sseqtbl[11], -1);
    EXPECT_EQ(sbufnum, 1);
    EXPECT_EQ(wcur, 2);
    EXPECT_EQ(wmax, 3);
    EXPECT_EQ(getsbuf(13), 13) << "the lowest free slot is taken";
    EXPECT_EQ(sseqtbl[13], 1);

    sbufnum = 1;   // the count says free while every slot is marked in use
    EXPECT_EQ(getsbuf(14), -3);
    // The failed search also corrects the count, so it agrees with the slots again.
    EXPECT_EQ(sbufnum, 0);
    sbufnum = -1;
    EXPECT_EQ(getsbuf(14), -2);
    what = 0;
}

TEST(ProtoWindows, TakingAndReleasingReceiveSlots)
{
    ASSERT_EQ(inibufs(20000, 20000), 0);
    ASSERT_EQ(window(2), 0);
    what = 4;
    EXPECT_EQ(getrbuf(), 0);
    EXPECT_EQ(getrbuf(), 1);
    EXPECT_EQ(getrbuf(), -1);
    EXPECT_EQ(wcur, 2);
    // getrbuf hands out a slot index and knows no sequence number yet. The test enters number 40
    // in the slot and in the table by hand, because freerpkt finds the slot through it.
    r_pkt[1].pk_seq = 40;
    rseqtbl[40] = 1;
    freerpkt(40);
    EXPECT_EQ(rseqtbl[40], -1);
    EXPECT_EQ(rbufnum, 1);
    EXPECT_EQ(wcur, 1);
    freerpkt(40);   // nothing held for it any more
    EXPECT_EQ(rbufnum, 1);
    EXPECT_EQ(freerbuf(2), -1) << "beyond the slots in use";
    EXPECT_EQ(freerbuf(0), 1);
    EXPECT_EQ(rbufnum, 2);
    rbufnum = -1;
    EXPECT_EQ(getrbuf(), -2);
    what = 0;
}

TEST(ProtoWindows, WindowTest)
{
    // Results are 0 for the current window, 1 for the previous one, -1 for neither and -2 for a
    // number outside 0-63. With lo 60 and size 8 the window wraps over 60-63 and 0-3, and the
    // previous one is 52-59.
    struct { int n, lo, s, want; } cases[] = {
        {2, 60, 8, 0}, {58, 60, 8, 1}, {40, 60, 8, -1}, {60, 60, 8, 0}, {3, 60, 8, 0},
        {4, 60, 8, -1}, {52, 60, 8, 1}, {51, 60, 8, -1}, {63, 0, 1, 1}, {0, 0, 1, 0},
        {64, 0, 8, -2}, {0, 64, 8, -2}, {-1, 0, 8, -2},
    };
    for (auto &c : cases)
        EXPECT_EQ(chkwin(c.n, c.lo, c.s), c.want) << c.n << " " << c.lo << " " << c.s;
    // Two windows of 32 cover all 64 numbers, so -1 can't occur here.
    for (int lo = 0; lo < 64; lo += 21)
        for (int n = 0; n < 64; n++)
            EXPECT_EQ(chkwin(n, lo, 32), (n - lo + 64) % 64 < 32 ? 0 : 1) << n << " " << lo;
}

TEST(ProtoWindows, FastPreset)
{
    wslotr = 1;
    urpsiz = rpsiz = 90;
    dofast();
    EXPECT_EQ(wslotr, 30);
    EXPECT_EQ(urpsiz, 4000);
    EXPECT_EQ(ptab[0].rcv_pktlen, 4000);
    EXPECT_EQ(rpsiz, 94);
}

TEST(ProtoWindows, SlotDumpsInTheDebugLog)
{
    qztest::TempDir dir;
    ASSERT_EQ(inibufs(20000, 20000), 0);
    ASSERT_EQ(window(2), 0);
    ASSERT_EQ(getsbuf(3), 3);
    ASSERT_EQ(zopeno(ZDFILE, dir.file("debug.log").c_str(), nullptr, nullptr), 1);
    deblog = 1;
    dumpsbuf();
    s_pkt[0].pk_adr = s_pkt[0].bf_adr + 3;
    std::string text(100, 'p');
    // 101 bytes include the closing NUL. The 100 characters exceed the 72 that the dump shows
    // before its dots.
    memcpy(s_pkt[0].pk_adr, text.c_str(), 101);
    dumpsbuf();
    dumprbuf();
    deblog = 0;
    zclose(ZDFILE);
    std::string log = dir.read("debug.log");
    EXPECT_NE(log.find("SEND BUFFERS:\n"), std::string::npos);
    EXPECT_NE(log.find("[(null pointer)]\n"), std::string::npos);
    EXPECT_NE(log.find("[" + std::string(72, 'p') + "...]\n"), std::string::npos);
    EXPECT_NE(log.find("free: 1, winlo: "), std::string::npos);
    EXPECT_NE(log.find("RECEIVE BUFFERS:\n"), std::string::npos);
    EXPECT_NE(log.find("free: 2, winlo: "), std::string::npos);
    freesbuf(3);
}

} // namespace
