// Text from outside - a peer's file names and error messages, an FTP server's replies, an
// HTTP status line - as the program's displays and messages show it: control bytes made
// visible so the terminal acts on none of them, multibyte characters kept; logs written
// to files keep the text as it came.
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/harness.h"
#include "tests/support/http_peers.h"

using namespace qztest;

namespace {

// What a hostile peer puts in a name or a message, and how the user must see it.
struct Hostile {
    const char *what;
    std::string raw, shown;
};
const Hostile hostile[] = {
    {"window title", "\x1b]0;T\x07", "^[]0;T^G"},
    {"clipboard", "\x1b]52;c;aGk=\x07", "^[]52;c;aGk=^G"},
    {"cursor report", "\x1b[6n", "^[[6n"},
    {"8-bit CSI", "\x9b" "6n", "\\2336n"},
    {"multibyte", "gr\xc3\xbc\xc3\x9f" "e", "gr\xc3\xbc\xc3\x9f" "e"},
};

// No byte of the terminal's control set: nothing it would act on.
::testing::AssertionResult inert(const std::string &out)
{
    for (size_t i = 0; i < out.size(); i++) {
        unsigned char c = (unsigned char)out[i];
        if (c == 0x1b || c == 0x07 || c == 0x9b)
            return ::testing::AssertionFailure() << "control byte " << int(c) << " at " << i << " in "
                                                 << visible(out);
    }
    return ::testing::AssertionSuccess();
}

// Files with the hostile names, sent by one copy; the other, on a terminal, receives
// them with the display given, keeping a transaction log.
void receive_names(const char *display)
{
    TempDir from, to;
    for (const Hostile &h : hostile)
        from.write("x" + h.raw + ".txt", std::string(h.what) + "\n");
    to.write("r.qz", std::string("set file names literal\nset transfer bell off\nset transfer display ") +
                         display + "\nset exit warning off\nlog transactions tx.log\nreceive\nclose transactions\nexit\n");
    PtyLine rline, sline;
    ASSERT_TRUE(rline.open() && sline.open());
    Relay relay;
    ASSERT_TRUE(relay.start(rline.master, sline.master));
    RunOptions snd, rcv;
    snd.cwd = from.path;
    rcv.cwd = to.path;
    snd.args = {"-l", sline.slave_name, "-b", "115200", "-C", "set file names literal, send x*, exit"};
    rcv.args = {"-l", rline.slave_name, "-b", "115200", "-C", "take r.qz"};
    Pty r(rcv);
    Proc s;
    ASSERT_TRUE(r.started() && s.start(snd));
    EXPECT_EQ(s.wait_exit(60000), 0) << s.out() << s.err();
    EXPECT_EQ(r.wait_exit(60000), 0) << visible(r.raw());
    relay.stop();
    const std::string &out = r.raw();
    EXPECT_TRUE(inert(out));
    std::string log = to.read("tx.log");
    for (const Hostile &h : hostile) {
        EXPECT_NE(out.find("x" + h.shown + ".txt"), std::string::npos) << h.what << ": " << visible(out);
        EXPECT_EQ(to.read("x" + h.raw + ".txt"), std::string(h.what) + "\n") << h.what;
        EXPECT_NE(log.find("x" + h.raw + ".txt"), std::string::npos) << h.what << ": " << visible(log);
    }
}

TEST(OutsideText, PeerFileNamesInTheBriefDisplay) { receive_names("brief"); }
TEST(OutsideText, PeerFileNamesInTheCrtDisplay) { receive_names("crt"); }

// An error packet, sequence 0, one-character block check, whose text carries its
// control bytes bare: the receiver takes the data field as the message as it stands.
std::string error_packet(const std::string &data)
{
    std::string body;
    body += (char)(32 + data.size() + 3);
    body += (char)(32 + 0);
    body += 'E';
    body += data;
    unsigned s = 0;
    for (unsigned char c : body)
        s += c;
    body += (char)(32 + ((s + ((s & 0xc0) >> 6)) & 0x3f));
    return "\x01" + body + "\r";
}

// A peer's error message, in the brief display, the hints after the failed command and
// STATISTICS; the transaction log keeps it as it came.
TEST(OutsideText, PeerErrorMessage)
{
    std::string raw = "Bad";
    for (const Hostile &h : hostile)
        raw += " " + h.raw;
    TempDir to;
    PtyLine line;
    ASSERT_TRUE(line.open());
    RunOptions rcv;
    rcv.cwd = to.path;
    rcv.args = {"-l", line.slave_name, "-b", "115200"};
    Pty r(rcv);
    ASSERT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("set transfer bell off\rset transfer display brief\rset exit warning off\r"
           "log transactions tx.log\r");
    ASSERT_TRUE(r.expect(kPrompt) && r.expect(kPrompt) && r.expect(kPrompt) && r.expect(kPrompt))
        << r.text();
    r.send("receive\r");
    ASSERT_TRUE(wait_in_timed_wait(r.pid()));
    std::string pkt = error_packet(raw);
    ASSERT_EQ(write(line.master, pkt.data(), pkt.size()), (ssize_t)pkt.size());
    EXPECT_TRUE(r.expect("Sender's message")) << visible(r.raw());
    EXPECT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("statistics\r");
    EXPECT_TRUE(r.expect(" reason ")) << visible(r.raw());
    EXPECT_TRUE(r.expect(kPrompt)) << r.text();
    r.send("close transactions\rexit\r");
    EXPECT_EQ(r.wait_exit(), 1) << visible(r.raw());   // the failed transfer
    const std::string &out = r.raw();
    EXPECT_TRUE(inert(out));
    std::string shown = "Bad";
    for (const Hostile &h : hostile)
        shown += " " + h.shown;
    for (const char *where : {" ERROR: ", " Sender's message: \"", " reason                 : "})
        EXPECT_NE(out.find(where + shown), std::string::npos) << where << visible(out);
    EXPECT_NE(to.read("tx.log").find(raw), std::string::npos) << visible(to.read("tx.log"));
}

}  // namespace
