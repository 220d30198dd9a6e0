// Files through the data-field encoding between two copies over a pty pair: every
// byte value in binary mode, text with its line ends, 8th-bit prefixing under parity,
// long packets with windows, and attributes that give the copy the sender's date.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "tests/support/harness.h"

using namespace qztest;

namespace {

struct TransferCase {
    const char *name;
    std::vector<std::string> opts;   // given to both copies
    bool binary;
};

std::string content(bool binary)
{
    std::string s;
    std::mt19937 rng(9);
    if (binary) {
        for (int r = 1; r <= 3; r++)
            for (int c = 0; c < 256; c++)
                s.append(static_cast<size_t>(r), static_cast<char>(c));
        for (int i = 0; i < 60000; i++)
            s.push_back(static_cast<char>(rng() % 5 ? rng() : 0));
    } else {
        for (int i = 0; i < 3000; i++)
            s += "line " + std::to_string(i) + (i % 7 ? " text ~#&" : "") + "\n";
    }
    return s;
}

// Runs the receiver and the sender over a pty pair to their ends; the received
// f.dat must be the data.
void transfer(RunOptions rcv, RunOptions snd, TempDir &to, const std::string &data)
{
    snd.timeout_ms = rcv.timeout_ms = 60000;
    Linked l;
    ASSERT_TRUE(l.start_over_ptys(rcv, snd));
    EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
    EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
    EXPECT_TRUE(to.read("f.dat") == data) << "the received file differs";
}

class TransferEncoding : public ::testing::TestWithParam<TransferCase> {};

TEST_P(TransferEncoding, FileArrivesIdentical)
{
    const TransferCase &c = GetParam();
    TempDir from, to;
    std::string data = content(c.binary);
    from.write("f.dat", data);
    struct stat st {};
    ASSERT_EQ(stat(from.file("f.dat").c_str(), &st), 0);

    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", "{line}", "-b", "115200"};
    rcv.args = snd.args;
    for (auto &o : c.opts) {
        snd.args.push_back(o);
        rcv.args.push_back(o);
    }
    if (c.binary)
        snd.args.push_back("-i");
    snd.args.insert(snd.args.end(), {"-s", "f.dat"});
    rcv.args.push_back("-r");
    transfer(rcv, snd, to, data);
    struct stat rt {};
    ASSERT_EQ(stat(to.file("f.dat").c_str(), &rt), 0);
    EXPECT_EQ(rt.st_mtime, st.st_mtime);   // the date attribute
}

// Locking shifts on a link with parity, chosen by commands as a user would.
TEST(TransferShifts, LockingShiftsOnASevenBitLink)
{
    TempDir from, to;
    std::string data = content(true);
    from.write("f.dat", data);
    const std::string setup = "set parity even\nset transfer locking-shift forced\nset file type binary\n";
    from.write("s.qz", setup + "send f.dat\nexit\n");
    to.write("r.qz", setup + "receive\nexit\n");
    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", "{line}", "-b", "115200", "-C", "take s.qz"};
    rcv.args = {"-l", "{line}", "-b", "115200", "-C", "take r.qz"};
    transfer(rcv, snd, to, data);
}

// A plain SEND to a peer of another system type: the sender looks into each file and
// sends text as its character set says, so the peer stores what the file means.
struct PeekCase {
    const char *name;
    std::string file, stored;
    std::string setup = "";   // a command the sender runs first
};

void PrintTo(const PeekCase &c, std::ostream *os) { *os << c.name; }

class TransferToOtherSystem : public ::testing::TestWithParam<PeekCase> {};

TEST_P(TransferToOtherSystem, TextArrivesAsItsCharacterSetSays)
{
    const PeekCase &c = GetParam();
    TempDir from, to;
    from.write("f.dat", c.file);
    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", "{line}", "-b", "115200", "-s", "f.dat"};
    if (!c.setup.empty())
        snd.args = {"-l", "{line}", "-b", "115200", "-C", c.setup + ",send f.dat,exit"};
    rcv.args = {"-l", "{line}", "-b", "115200", "-r"};
    snd.timeout_ms = rcv.timeout_ms = 60000;
    Fault other;
    other.sysid = "UN";
    Linked l;
    ASSERT_TRUE(l.start_over_ptys(rcv, snd, other));
    EXPECT_EQ(l.b.wait_exit(60000), 0) << l.b.out() << l.b.err();
    EXPECT_EQ(l.a.wait_exit(60000), 0) << l.a.out() << l.a.err();
    EXPECT_EQ(visible(to.read("f.dat")), visible(c.stored));
}

std::string binary_file()
{
    std::string s;
    for (int c = 0; c < 256; c++)
        s += static_cast<char>(c);
    return s + s;
}

INSTANTIATE_TEST_SUITE_P(
    Peek, TransferToOtherSystem,
    ::testing::Values(
        PeekCase{"utf16le_bom", std::string("\xff\xfe" "a\0b\0\r\0\n\0c\0d\0\n\0", 16), "ab\ncd\n"},
        PeekCase{"utf16be_bom", std::string("\xfe\xff" "\0a\0b\0\r\0\n\0c\0d\0\n", 16), "ab\ncd\n"},
        PeekCase{"utf16le", std::string("a\0b\0\n\0c\0d\0\n\0e\0f\0\n\0", 18), "ab\ncd\nef\n"},
        PeekCase{"utf16be", std::string("\0a\0b\0\n\0c\0d\0\n\0e\0f\0\n", 18), "ab\ncd\nef\n"},
        // translation off: the units go as they are, never through the text rules
        PeekCase{"utf16le_untranslated", std::string("\xff\xfe" "a\0\n\0\x0a\x0d", 8),
                 std::string("\xff\xfe" "a\0\n\0\x0a\x0d", 8), "set transfer character-set transparent"},
        PeekCase{"utf8", "caf\xc3\xa9\r\nna\xc3\xafve\n", "caf\xc3\xa9\nna\xc3\xafve\n"},
        PeekCase{"latin1", "caf\xe9\nna\xefve\n", "caf\xe9\nna\xefve\n"},
        PeekCase{"ascii", "ab\r\ncd\n", "ab\ncd\n"},
        PeekCase{"binary", binary_file(), binary_file()}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Links, TransferEncoding,
    ::testing::Values(TransferCase{"binary", {}, true},
                      TransferCase{"text", {}, false},
                      TransferCase{"binary_even_parity", {"-p", "e"}, true},
                      TransferCase{"binary_long_packets_window", {"-e", "4000", "-v", "8"}, true},
                      TransferCase{"text_long_packets", {"-e", "9024"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
