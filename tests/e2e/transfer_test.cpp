// File transfer between two copies of the program, each on its own terminal in
// remote mode, with a relay between the two terminals that carries only the
// packets and can drop, damage or cut them.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qztest;

namespace {

using Pair = TransferPair;

TEST(Transfer, BinaryFileArrivesIdentical)
{
    Pair p;
    ASSERT_TRUE(p.start());
    std::string data = random_bytes(50000, 1);
    p.sdir.write("data.bin", data);
    ASSERT_TRUE(p.run("receive", "send data.bin")) << p.relay().chatter(0) << p.relay().chatter(1);
    EXPECT_EQ(p.rdir.read("data.bin"), data);
    auto st = p.finish();
    EXPECT_EQ(st.first, 0);
    EXPECT_EQ(st.second, 0);
}

TEST(Transfer, EveryByteValueAndAnEmptyFile)
{
    Pair p;
    ASSERT_TRUE(p.start());
    std::string all;
    for (int r = 0; r < 4; r++)
        for (int i = 0; i < 256; i++)
            all += static_cast<char>(i);
    p.sdir.write("all.bin", all);
    p.sdir.write("empty", "");
    ASSERT_TRUE(p.run("receive", "send /binary all.bin"));
    EXPECT_EQ(p.rdir.read("all.bin"), all);
    ASSERT_TRUE(p.run("receive", "send empty"));
    SCOPED_TRACE(p.relay().chatter(0) + p.relay().chatter(1));
    EXPECT_EQ(access(p.rdir.file("empty").c_str(), F_OK), 0);
    EXPECT_EQ(p.rdir.read("empty"), "");
}

TEST(Transfer, AsNameAndAWildcardBatch)
{
    Pair p;
    ASSERT_TRUE(p.start());
    for (int i = 0; i < 5; i++)
        p.sdir.write("f" + std::to_string(i) + ".dat", random_bytes(3000 + 997 * i, 10 + i));
    p.sdir.write("other.txt", "not sent\n");
    ASSERT_TRUE(p.run("receive", "send f*.dat"));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(p.rdir.read("f" + std::to_string(i) + ".dat"), p.sdir.read("f" + std::to_string(i) + ".dat"));
    EXPECT_NE(access(p.rdir.file("other.txt").c_str(), F_OK), 0);
    ASSERT_TRUE(p.run("receive", "send other.txt renamed.txt"));
    SCOPED_TRACE(p.relay().chatter(0) + p.relay().chatter(1));
    EXPECT_EQ(p.rdir.read("renamed.txt"), "not sent\n");
}

// A send from a position announces the whole file's length and sends its rest: the
// rest is stored, and both sides call it a success.
TEST(Transfer, ASendFromAPositionSucceeds)
{
    Pair p;
    ASSERT_TRUE(p.start());
    std::string data = random_bytes(100000, 3);
    p.sdir.write("f.bin", data);
    ASSERT_TRUE(p.run("receive", "send /binary /starting-at:40000 /as-name:part.bin f.bin")) << p.said();
    std::string said = p.said();
    EXPECT_TRUE(p.rdir.read("part.bin") == data.substr(40000)) << said;
    auto st = p.finish();
    EXPECT_EQ(st.first, 0) << said;
    EXPECT_EQ(st.second, 0) << said;
}

// Both copies are in remote mode, where the link counts as reliable and packets
// stream without acknowledgements: damage on the way ends the transfer at once
// with its message, and a link that goes dead ends it at the retry limit.
TEST(Transfer, DamageWhileStreamingEndsWithItsMessage)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("data.bin", random_bytes(200000, 7));
    Fault flip;
    flip.after = 2000;
    flip.flip_every = 1500;
    flip.max_faults = 3;
    ASSERT_TRUE(p.run("receive", "send data.bin", flip, {}, 60000));
    std::string said = p.relay().chatter(0) + p.relay().chatter(1);
    EXPECT_NE(said.find("Transmission error on reliable link."), std::string::npos) << said;
    EXPECT_GT(p.relay().faults(0), 0u);
    auto st = p.finish();
    EXPECT_NE(st.first, 0);
    EXPECT_NE(st.second, 0);
}

// Settings given to both copies, separated by ",".
::testing::AssertionResult setboth(Pair &p, const std::string &set)
{
    for (size_t at = 0; at < set.size();) {
        size_t e = set.find(',', at);
        if (e == std::string::npos)
            e = set.size();
        if (!p.both(set.substr(at, e - at)))
            return ::testing::AssertionFailure() << set.substr(at, e - at);
        at = e + 1;
    }
    return ::testing::AssertionSuccess();
}

// With streaming off, lost and damaged packets are sent again, whatever the window,
// block check and packet length.
struct LinkCase {
    const char *name;
    const char *settings;   // given to both copies, separated by ","
    Fault s2r, r2s;
};

class TransferLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(TransferLinks, FileArrivesIdenticalThroughTheFaults)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set streaming off"));
    ASSERT_TRUE(setboth(p, GetParam().settings));
    std::string data = random_bytes(60000, 11);
    p.sdir.write("data.bin", data);
    ASSERT_TRUE(p.run("receive", "send data.bin", GetParam().s2r, GetParam().r2s, 90000));
    std::string got = p.rdir.read("data.bin");
    EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << "\n"
                             << p.relay().chatter(0) << p.relay().chatter(1);
    auto st = p.finish();
    EXPECT_EQ(st.first, 0);
    EXPECT_EQ(st.second, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferLinks,
    testing::Values(
        LinkCase{"Check1Window1Short", "set block-check 1,set window 1,set receive packet-length 94", {}, {}},
        LinkCase{"Check2Window4", "set block-check 2,set window 4,set receive packet-length 1000", {}, {}},
        LinkCase{"CheckBWindow31Long", "set block-check blank-free-2,set window 31,set receive packet-length 9024", {}, {}},
        LinkCase{"Check3DroppedBytes", "set block-check 3,set window 8", {500, 1777, 0, 8}, {}},
        LinkCase{"Check3FlippedBits", "set block-check 3,set window 1", {500, 0, 1500, 8}, {}},
        LinkCase{"DamagedAcks", "set window 8", {}, {40, 0, 25, 4}},
        LinkCase{"DroppedAcks", "set window 1", {}, {40, 31, 0, 4}}),
    [](const testing::TestParamInfo<LinkCase> &i) { return std::string(i.param.name); });

// A file whose relative path is long (but fits the agreed packet length) is sent whether
// it is the first file of the batch or a later one: the header is not held to the short
// length that the data packets start at.
struct LongNameCase {
    const char *name;
    const char *first;    // another file that comes first in the batch, or ""
    size_t packet;        // receive packet-length of both
};
void PrintTo(const LongNameCase &c, std::ostream *os) { *os << c.name; }

class TransferLongName : public testing::TestWithParam<LongNameCase> {};

TEST_P(TransferLongName, ArrivesUnderItsPath)
{
    const LongNameCase &c = GetParam();
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set streaming off"));
    ASSERT_TRUE(p.both("set reliable off"));   // else the packets do not start short
    ASSERT_TRUE(p.both("set receive packet-length " + std::to_string(c.packet)));
    ASSERT_TRUE(p.both("set send pathnames relative"));
    ASSERT_TRUE(p.both("set receive pathnames relative"));
    // No runs in the name, which repeat counts would make short.
    auto letters = [](size_t n, int from) {
        std::string w;
        for (size_t i = 0; i < n; i++)
            w += static_cast<char>('a' + (from + i * 7) % 26);
        return w;
    };
    const std::string dir = "t/" + letters(120, 0) + "/" + letters(100, 3);
    const std::string path = dir + "/" + letters(60, 5) + ".txt";   // 290 characters
    for (const std::string &part : {std::string("t"), "t/" + letters(120, 0), dir})
        ASSERT_EQ(mkdir(p.sdir.file(part).c_str(), 0755), 0) << part;
    p.sdir.write(path, "long\n");
    if (*c.first)
        p.sdir.write(std::string("t/") + c.first, "first\n");
    ASSERT_TRUE(p.run("receive", "send /recursive t")) << p.said();
    EXPECT_EQ(p.rdir.read(path), "long\n") << p.said();
    if (*c.first) {
        EXPECT_EQ(p.rdir.read(std::string("t/") + c.first), "first\n") << p.said();
    }
    EXPECT_EQ(p.said().find("Name too long"), std::string::npos) << p.said();
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferLongName,
    testing::Values(LongNameCase{"FirstOfTheBatch", "", 4000},
                    LongNameCase{"AfterAnotherFile", "a.txt", 4000},
                    LongNameCase{"FirstAtAnAgreedLengthOf1000", "", 1000}),
    [](const testing::TestParamInfo<LongNameCase> &i) { return std::string(i.param.name); });

// Each collision action with an existing file of the same name.
struct CollisionCase {
    const char *name;
    const char *action;
    const char *kept;      // what a.txt holds afterwards
    const char *other;     // the second file made, or ""
    const char *other_has;
};

class TransferCollisions : public testing::TestWithParam<CollisionCase> {};

TEST_P(TransferCollisions, ExistingFileIsHandledAsSet)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both(std::string("set file collision ") + GetParam().action));
    p.rdir.write("a.txt", "old\n");
    p.sdir.write("a.txt", "new\n");
    ASSERT_TRUE(p.run("receive", "send /text a.txt"));
    EXPECT_EQ(p.rdir.read("a.txt"), GetParam().kept) << p.relay().chatter(0) << p.relay().chatter(1);
    if (*GetParam().other) {
        EXPECT_EQ(p.rdir.read(GetParam().other), GetParam().other_has);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transfer, TransferCollisions,
    testing::Values(CollisionCase{"Backup", "backup", "new\n", "a.txt.~1~", "old\n"},
                    CollisionCase{"Rename", "rename", "old\n", "a.txt.~1~", "new\n"},
                    CollisionCase{"Overwrite", "overwrite", "new\n", "", ""},
                    CollisionCase{"Append", "append", "old\nnew\n", "", ""},
                    CollisionCase{"Discard", "discard", "old\n", "", ""}),
    [](const testing::TestParamInfo<CollisionCase> &i) { return std::string(i.param.name); });

TEST(Transfer, TextLineEndsAreConverted)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("t.txt", "one\ntwo\n\nthree\n");
    ASSERT_TRUE(p.run("receive", "send /text t.txt"));
    EXPECT_EQ(p.rdir.read("t.txt"), "one\ntwo\n\nthree\n");
}

TEST(Transfer, ADeadLinkWithoutStreamingEndsAtTheRetryLimit)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set streaming off"));
    ASSERT_TRUE(p.both("set window 1"));   // a wider window raises the retry limit above it
    ASSERT_TRUE(p.both("set retry-limit 3"));
    ASSERT_TRUE(p.both("set send timeout 2"));
    ASSERT_TRUE(p.both("set receive timeout 2"));
    p.sdir.write("data.bin", random_bytes(200000, 5));
    Fault cut;
    cut.cut_after = 4000;
    ASSERT_TRUE(p.run("receive", "send data.bin", cut, {}, 90000));
    std::string said = p.relay().chatter(0) + p.relay().chatter(1);
    EXPECT_NE(said.find("Too many retries"), std::string::npos) << said;
}

// The failure hints name the error of the call that failed (the receiver's write to a
// full disk), and none where no call failed (a sender nobody answers), never whatever a
// later call left in the system's error number.
TEST(Transfer, HintsNameTheErrorOfTheCallThatFailed)
{
    {
        Pair p;
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(p.both("set retry-limit 2"));
        ASSERT_TRUE(p.both("set send timeout 1"));
        p.sdir.write("data.bin", random_bytes(3000, 4));
        p.snd->send("send data.bin\r");
        EXPECT_TRUE(p.snd->expect("SEND-class command failed.", 60000)) << p.snd->text();
        ASSERT_TRUE(p.snd->expect("(Use SET HINTS OFF to suppress hints.)"));
        EXPECT_EQ(p.snd->text().find("Most recent local OS error"), std::string::npos) << p.snd->text();
    }
    SmallDisk disk("64k");
    if (!disk.mounted)
        GTEST_SKIP() << disk.why;
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("data.bin", random_bytes(300000, 4));
    ASSERT_TRUE(p.run("receive " + disk.dir.file("data.bin"), "send data.bin", {}, {}, 60000));
    std::string said = p.said();
    EXPECT_NE(said.find("RECEIVE- or GET-class command failed."), std::string::npos) << said;
    EXPECT_NE(said.find(" Most recent local error: \"No space left on device\""), std::string::npos) << said;
}

// The sender, streaming, finds out within a bounded time that nothing comes back.
struct DeadCase {
    const char *name;
    bool kill_receiver;
};

class TransferDeadPeer : public testing::TestWithParam<DeadCase> {};

TEST_P(TransferDeadPeer, SenderEndsWithItsMessageNotAHang)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("data.bin", random_bytes(400000, 3));
    Fault cut, back;
    cut.packets_only = back.packets_only = true;
    if (!GetParam().kill_receiver)
        cut.cut_after = 3000;
    p.rcv->send("receive\r");
    ASSERT_TRUE(p.rcv->expect("READY TO"));
    p.snd->send("send data.bin\r");
    ASSERT_TRUE(p.snd->expect("READY TO"));
    Relay &r = *p.relayp;
    r.start(p.snd->master_fd(), p.rcv->master_fd(), cut, back);
    if (GetParam().kill_receiver) {
        for (int i = 0; i < 6000 && r.passed(0) < 20000; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(r.passed(0), 20000u) << "the transfer did not start";
        p.rcv->kill_now();
    }
    EXPECT_TRUE(r.wait_chatter(0, "SEND-class command failed.", 90000)) << r.chatter(0);
    EXPECT_TRUE(r.wait_chatter(0, kPrompt, 10000));
    EXPECT_NE(r.chatter(0).find("Transmission error on reliable link."), std::string::npos) << r.chatter(0);
    r.stop();
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferDeadPeer,
                         testing::Values(DeadCase{"LinkCut", false}, DeadCase{"ReceiverKilled", true}),
                         [](const testing::TestParamInfo<DeadCase> &i) { return std::string(i.param.name); });

TEST(Transfer, ANameFromThePeerNeverLeavesTheDirectory)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("x.txt", "payload\n");
    ASSERT_TRUE(p.run("receive", "send /as-name:../escape.txt x.txt"));
    std::string up = p.rdir.path + "/../escape.txt";
    EXPECT_NE(access(up.c_str(), F_OK), 0);
    std::string said = p.relay().chatter(0) + p.relay().chatter(1);
    EXPECT_NE(said.find("Access denied"), std::string::npos) << said;
}

TEST(Transfer, ANameFromThePeerNeverRunsACommand)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.rcv->send("set transfer pipes on\r");
    ASSERT_TRUE(p.rcv->expect(kPrompt));
    p.sdir.write("x.txt", "payload\n");
    ASSERT_TRUE(p.run("receive", "send /as-name:{!touch pwned} x.txt"));
    EXPECT_NE(access(p.rdir.file("pwned").c_str(), F_OK), 0);
}

TEST(Transfer, AnExistingFileIsBackedUpByDefault)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.rdir.write("a.txt", "old\n");
    p.sdir.write("a.txt", "new contents\n");
    ASSERT_TRUE(p.run("receive", "send a.txt"));
    EXPECT_EQ(p.rdir.read("a.txt"), "new contents\n");
    EXPECT_EQ(p.rdir.read("a.txt.~1~"), "old\n");
}

}  // namespace

namespace {

// A transfer cut short leaves its partial file as SET FILE INCOMPLETE says, and
// RESEND then sends only the part that is missing, under the default collision
// setting: the partial file is completed, not backed up.
TEST(Transfer, ResendContinuesAnInterruptedFile)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set streaming off"));
    ASSERT_TRUE(p.both("set window 1"));
    ASSERT_TRUE(p.both("set retry-limit 2"));
    ASSERT_TRUE(p.both("set send timeout 1"));
    ASSERT_TRUE(p.both("set receive timeout 1"));
    ASSERT_TRUE(p.both("set file incomplete keep"));
    std::string data = random_bytes(300000, 21);
    p.sdir.write("data.bin", data);
    Fault cut;
    cut.cut_after = 100000;
    ASSERT_TRUE(p.run("receive", "send data.bin", cut, {}, 90000));
    std::string part = p.rdir.read("data.bin");
    ASSERT_GT(part.size(), 0u);
    ASSERT_LT(part.size(), data.size());
    EXPECT_EQ(part, data.substr(0, part.size()));
    ASSERT_TRUE(p.run("receive", "resend data.bin", {}, {}, 60000));
    EXPECT_TRUE(p.rdir.read("data.bin") == data) << p.relay().chatter(0) << p.relay().chatter(1);
    EXPECT_NE(access(p.rdir.file("data.bin.~1~").c_str(), F_OK), 0);
}

TEST(Transfer, AnIncompleteTextFileIsDiscardedWhenSetSo)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set streaming off"));
    ASSERT_TRUE(p.both("set window 1"));
    ASSERT_TRUE(p.both("set retry-limit 2"));
    ASSERT_TRUE(p.both("set send timeout 1"));
    ASSERT_TRUE(p.both("set receive timeout 1"));
    ASSERT_TRUE(p.both("set file incomplete discard"));
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "line " + std::to_string(i) + "\n";
    p.sdir.write("t.txt", text);
    Fault cut;
    cut.cut_after = 60000;
    ASSERT_TRUE(p.run("receive", "send /text t.txt", cut, {}, 90000));
    EXPECT_NE(access(p.rdir.file("t.txt").c_str(), F_OK), 0);
}

// Random bytes of which about one in five is a NUL.
std::string nul_rich(size_t n, unsigned seed)
{
    std::string d = random_bytes(n, seed);
    for (char &c : d)
        if (static_cast<unsigned char>(c) % 5 == 0)
            c = '\0';
    return d;
}

// Transfers at the edges of the window and packet settings, on a line that damages or
// loses packets: the file arrives identical and both sides report success.
// - Held: damaged packets are sent again while the packets behind them wait in the
//   window; with control prefixing off their NULs go bare, and each held packet is
//   written out whole when its turn comes.
// - LostAck: one window slot, acknowledgements lost whole (ACKs are 8 bytes here and a
//   period of 8n + 1 moves one byte on each time, so one of eight drops is the start of
//   a packet): the receiver, whose time-out is the shorter, NAKs the next packet, the
//   sender sends the last one again, and the receiver acknowledges that copy again.
// - Length: the shortest packets each side may ask for; the acknowledgement of the
//   Send-Init then holds only the first fields, and both sides agree on what it leaves
//   out. SendLength: the same for the Send-Init itself.
struct EdgeCase {
    std::string name, both, sender, receiver;
    bool nuls;
    size_t size;
    unsigned seed;
    Fault s2r, r2s;
};
void PrintTo(const EdgeCase &c, std::ostream *os) { *os << c.name; }

std::vector<EdgeCase> edge_cases()
{
    std::vector<EdgeCase> v;
    const char *held = "set streaming off,set window 8,set receive packet-length 400";
    for (auto [seed, every] : {std::pair{1u, 1100}, {2u, 1300}, {3u, 1700}, {4u, 2300}})
        v.push_back({"Held" + std::to_string(seed), held, "set prefixing none", "", true, 13435, seed,
                     Fault{300, 0, static_cast<size_t>(every), 6}, {}});
    const char *one = "set streaming off,set window 1,set receive packet-length 94";
    for (auto [seed, every] : {std::pair{1u, 41}, {2u, 57}, {3u, 73}})
        v.push_back({"LostAck" + std::to_string(seed), one, "set send timeout 3 fixed",
                     "set send timeout 1 fixed", false, 19000, seed, {},
                     Fault{200, static_cast<size_t>(every), 0, 8}});
    for (int len : {10, 11, 12, 13, 14, 15, 16, 18, 22, 23})
        v.push_back({"Length" + std::to_string(len), "set receive packet-length " + std::to_string(len), "", "",
                     false, 600, 30u + len, {}, {}});
    // The sender's own Send-Init cut short: it agrees only to the fields it sent (runs
    // of NULs show whether both sides agree on repeat counts). Without the sender's
    // system id or attributes the receiver learns no binary mode: it is set there.
    for (int len : {10, 14})
        v.push_back({"SendLength" + std::to_string(len), "", "set send packet-length " + std::to_string(len),
                     "set file type binary", true, 600, 50u + len, {}, {}});
    return v;
}

class TransferEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(TransferEdges, FileArrivesIdentical)
{
    const EdgeCase &c = GetParam();
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(setboth(p, c.both));
    for (auto [side, cmd] : {std::pair{p.snd.get(), c.sender}, {p.rcv.get(), c.receiver}}) {
        if (cmd.empty())
            continue;
        side->send(cmd + "\r");
        ASSERT_TRUE(side->expect(kPrompt));
    }
    std::string data = c.nuls ? nul_rich(c.size, c.seed) : random_bytes(c.size, c.seed);
    p.sdir.write("m", data);
    ASSERT_TRUE(p.run("receive", "send /binary m", c.s2r, c.r2s, 60000)) << p.said();
    EXPECT_EQ(p.relay().faults(0) + p.relay().faults(1) > 0, c.s2r.max_faults + c.r2s.max_faults > 0);
    // Without room for the receiver's system id the sender converts the name.
    std::string got = p.rdir.read(access(p.rdir.file("M").c_str(), F_OK) == 0 ? "M" : "m");
    std::string said = p.said();
    auto st = p.finish();
    EXPECT_TRUE(got == data) << "got " << got.size() << " of " << data.size() << "\n" << said;
    EXPECT_EQ(st.first, 0) << said;
    EXPECT_EQ(st.second, 0) << said;
}

INSTANTIATE_TEST_SUITE_P(Transfer, TransferEdges, testing::ValuesIn(edge_cases()),
                         [](const testing::TestParamInfo<EdgeCase> &i) { return i.param.name; });

// At the shortest packets a name of five characters or more does not fit the file
// header (sent converted, as no system id fits either): the file is not sent, the
// sender says why (hints or not), and the receiver hears at once that the transfer
// ended, from as much of the reason as a packet holds.
TEST(Transfer, ANameTooLongForTheAgreedPacketSaysSo)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.both("set receive packet-length 10"));
    ASSERT_TRUE(p.both("set hints off"));
    p.sdir.write("abcde", "five\n");
    ASSERT_TRUE(p.run("receive", "send /binary abcde", {}, {}, 60000)) << p.said();
    std::string said = p.relay().chatter(0);
    EXPECT_NE(said.find("?Name too long - ABCDE"), std::string::npos) << p.said();
    EXPECT_NE(access(p.rdir.file("abcde").c_str(), F_OK), 0);
    auto st = p.finish();
    EXPECT_NE(st.first, 0) << p.said();
    EXPECT_NE(st.second, 0) << p.said();
}

// Every packet of the file is acknowledged, its end included, and only the answer to
// the end of the transaction is lost (the receiver is back at its prompt by then): the
// sender tries again as often as it may, and then reports the file as sent. A first
// transfer on a clean line measures the answers, so that the second loses the last.
TEST(Transfer, TheLostAnswerToTheEndOfATransaction)
{
    Pair p;
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(setboth(p, "set streaming off,set window 1,set retry-limit 4"));
    p.snd->send("set send timeout 1 fixed\r");
    ASSERT_TRUE(p.snd->expect(kPrompt));
    std::string data = random_bytes(19000, 4);
    p.sdir.write("m", data);
    ASSERT_TRUE(p.run("receive", "send /binary m", {}, {}, 60000)) << p.said();
    size_t answers = p.relay().passed(1);
    ASSERT_EQ(unlink(p.rdir.file("m").c_str()), 0);
    Fault lose_last;
    lose_last.cut_after = answers - 2;   // the answer to the end loses its check and end
    ASSERT_TRUE(p.run("receive", "send /binary m", {}, lose_last, 60000)) << p.said();
    std::string said = p.said();
    EXPECT_TRUE(p.rdir.read("m") == data) << said;
    EXPECT_EQ(said.find("Too many retries"), std::string::npos) << said;
    // The end went out as often as the retry limit allows (the receiver, back at its
    // prompt, takes each copy for a command).
    size_t tries = 0;
    for (size_t at = 0; (at = said.find("?Not a command or macro name", at)) != std::string::npos; at++)
        tries++;
    EXPECT_EQ(tries, 5u) << said;
    auto st = p.finish();
    EXPECT_EQ(st.first, 0) << said;
    EXPECT_EQ(st.second, 0) << said;
}

}  // namespace

// A text file translated on its way in counts what was written: STATISTICS, the
// transaction's size and the brief transaction log give the stored file's length.
TEST(Transfer, ATranslatedFileCountsWhatItsReceiverWrote)
{
    Pair p;
    ASSERT_TRUE(p.start());
    std::string latin1, utf8;
    for (int i = 0; i < 10000; i++) {
        unsigned char c = i % 100 == 99 ? '\n' : i % 10 == 0 ? 0xe9 : 'a' + i % 26;
        latin1 += static_cast<char>(c);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xc0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    p.sdir.write("l1.txt", latin1);
    for (const char *cmd : {"set file character-set utf8", "set transaction-log brief", "log transactions tx.log"}) {
        p.rcv->send(std::string(cmd) + "\r");
        ASSERT_TRUE(p.rcv->expect(kPrompt));
    }
    for (const char *cmd : {"set file character-set latin1-iso", "set transfer character-set latin1"}) {
        p.snd->send(std::string(cmd) + "\r");
        ASSERT_TRUE(p.snd->expect(kPrompt));
    }
    ASSERT_TRUE(p.run("receive", "send /text l1.txt")) << p.said();
    ASSERT_TRUE(p.rdir.read("l1.txt") == utf8) << p.said();
    const std::string n = std::to_string(utf8.size());
    p.rcv->mark();
    p.rcv->send("statistics /verbose\r");
    EXPECT_TRUE(p.rcv->expect(" characters last file   : " + n + "\n")) << p.rcv->since_mark();
    EXPECT_TRUE(p.rcv->expect(" total file characters  : " + n + "\n")) << p.rcv->since_mark();
    EXPECT_TRUE(p.rcv->expect("more? ")) << p.rcv->since_mark();
    p.rcv->send("y");
    EXPECT_TRUE(p.rcv->expect(kPrompt));
    p.rcv->send("echo [\\v(tfsize)]\r");
    EXPECT_TRUE(p.rcv->expect("[" + n + "]")) << p.rcv->since_mark();
    p.rcv->send("close transactions\r");
    ASSERT_TRUE(p.rcv->expect(kPrompt));
    std::string log = p.rdir.read("tx.log");
    EXPECT_NE(log.find("l1.txt," + n + ",text,OK,"), std::string::npos) << log;
}

// STATISTICS on both sides reports the transfer just made.
TEST(Transfer, StatisticsAfterATransfer)
{
    Pair p;
    ASSERT_TRUE(p.start());
    p.sdir.write("data.bin", random_bytes(20000, 5));
    ASSERT_TRUE(p.run("receive", "send data.bin")) << p.relay().chatter(0) << p.relay().chatter(1);
    for (Pty *t : {p.snd.get(), p.rcv.get()}) {
        t->mark();
        t->send("statistics /verbose\r");
        EXPECT_TRUE(t->expect(" status                 : SUCCESS\n")) << t->since_mark();
        EXPECT_TRUE(t->expect(" files transferred      : 1\n")) << t->since_mark();
        EXPECT_TRUE(t->expect(" total file characters  : 20000\n")) << t->since_mark();
        // The verbose report is longer than the 24-line screen.
        EXPECT_TRUE(t->expect("more? ")) << t->since_mark();
        t->send("y");
        EXPECT_TRUE(t->expect(" elapsed time           : ")) << t->since_mark();
        EXPECT_TRUE(t->expect(kPrompt)) << t->since_mark();
    }
    auto st = p.finish();
    EXPECT_EQ(st.first, 0);
    EXPECT_EQ(st.second, 0);
}
