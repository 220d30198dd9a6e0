// The full-screen transfer display as the user sees it: a client copy in a terminal
// of tmux sends to a server copy over a pty pair, and the screen is read back.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>
#include "tests/support/harness.h"

using namespace qztest;

namespace {

std::string randbytes(size_t n)
{
    std::string s(n, '\0');
    unsigned x = 12345;
    for (auto &c : s) {
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// A server copy on one pty of a pair and a client copy on the other, the client's
// console a terminal of tmux. The server is killed when the object goes.
struct Screen {
    TempDir srv, cli;
    PtyLine sline, cline;
    Relay relay;
    Proc server;
    std::unique_ptr<Tmux> term;

    // False with the reason in `why` when something could not start.
    // `rate` limits the bytes a second the line carries each way (0: no limit);
    // `c2s` adds faults to what goes from the client to the server.
    bool start(std::string &why, std::vector<std::string> client_args = {}, size_t rate = 0,
               std::vector<std::pair<std::string, std::string>> client_env = {}, Fault c2s = {})
    {
        Fault slow;
        slow.rate = rate;
        c2s.rate = rate;
        if (!sline.open() || !cline.open() || !relay.start(cline.master, sline.master, c2s, slow)) {
            why = "no pty pair";
            return false;
        }
        RunOptions s;
        s.cwd = srv.path;
        s.timeout_ms = 60000;
        s.args = {"-Y", "-l", sline.slave_name, "-b", "115200", "-x"};
        if (!server.start(s)) {
            why = "the server did not start";
            return false;
        }
        RunOptions c;
        c.cwd = c.home = cli.path;
        c.args = {"-Y", "-l", cline.slave_name, "-b", "115200"};
        c.args.insert(c.args.end(), client_args.begin(), client_args.end());
        c.env = client_env;
        term = std::make_unique<Tmux>(c);
        if (!term->started() || !term->wait_screen(kPrompt)) {
            why = "the client did not come to its prompt";
            return false;
        }
        return true;
    }
    // The screen once its last line is a fresh prompt again (a transfer is over),
    // or as it is after 30 seconds.
    std::string wait_prompt()
    {
        std::string scr;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            scr = term->screen();
            std::vector<std::string> v = lines(scr);
            while (!v.empty() && v.back().empty())
                v.pop_back();
            if (!v.empty() && std::regex_search(v.back(), std::regex("C-Quenzo> *$")))
                break;
            usleep(50000);
        }
        return scr;
    }
    void command(const std::string &text)
    {
        term->type(text);
        term->key("Enter");
    }
    ~Screen()
    {
        term.reset();
        server.kill_now();
        relay.stop();
    }
};

#define NEED_TMUX()                                                            \
    do {                                                                       \
        if (!Tmux::available())                                                \
            GTEST_SKIP() << "tmux is not installed (scripts/deps.sh installs it)"; \
    } while (0)

// The screen line that matches the pattern, or "" when none does.
std::string line_like(const std::string &screen, const std::string &pattern)
{
    std::regex re(pattern);
    for (const std::string &l : lines(screen))
        if (std::regex_search(l, re))
            return l;
    return "";
}

TEST(FullscreenDisplay, FormShowsTheFileAndTheOutcome)
{
    NEED_TMUX();
    Screen s;
    std::string why;
    ASSERT_TRUE(s.start(why)) << why;
    std::string data = randbytes(120000);
    s.cli.write("data.bin", data);
    s.command("send /binary data.bin");
    ASSERT_TRUE(s.term->wait_screen("SUCCESS.", 60000)) << s.term->screen();
    std::string scr = s.term->screen();
    SCOPED_TRACE(scr);
    EXPECT_NE(line_like(scr, "^ {13}SENDING: data\\.bin"), "");
    EXPECT_NE(line_like(scr, "^ {11}File Type: BINARY$"), "");
    EXPECT_NE(line_like(scr, "^ {11}File Size: 120000$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Percent Done: 100 /{50}$"), "");
    EXPECT_NE(line_like(scr, "^ {26}\\.\\.\\.10\\.\\.\\.20.*90\\.\\.100$"), "");
    EXPECT_NE(line_like(scr, "^  Transfer Rate, CPS: [1-9][0-9]*$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Packet Count: [1-9][0-9]*$"), "");
    EXPECT_NE(line_like(scr, "^ {9}Error Count: 0$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Elapsed Time: 00:00:[0-9][0-9]$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Last Message: SUCCESS\\.  Files: 1, Bytes: 120000, [1-9][0-9]* CPS$"), "");
    // The key hints go with the form.
    EXPECT_EQ(scr.find("X to cancel file"), std::string::npos);
    EXPECT_EQ(s.srv.read("data.bin"), data);
}

// The number in the field with this label, or -1 when the screen does not show one.
long field_number(const std::string &screen, const std::string &label)
{
    std::smatch m;
    for (const std::string &l : lines(screen))
        if (std::regex_search(l, m, std::regex("^ *" + label + ": ([0-9]+)")))
            return std::stol(m[1]);
    return -1;
}

// The packet fields move while the file goes, also when the percent and the rate
// change more often than the packet fields are redrawn: short packets one at a
// time on a slow line that damages a few of them early on (a damaged packet is
// redrawn at once). In the second half, with no more damage, the packet count
// still moves.
TEST(FullscreenDisplay, PacketFieldsMoveDuringTheTransfer)
{
    NEED_TMUX();
    Screen s;
    std::string why;
    Fault damage;
    damage.after = 20000;
    damage.flip_every = 9000;
    damage.max_faults = 4;
    ASSERT_TRUE(s.start(why, {}, 30000, {}, damage)) << why;
    std::string data = randbytes(240000);
    s.cli.write("data.bin", data);
    s.command("set window 1");
    s.command("set send packet-length 500");
    s.command("send /binary data.bin");
    std::set<long> late;   // packet counts seen between 50 and 90 percent
    long errors = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string scr;
    while (std::chrono::steady_clock::now() < deadline) {
        scr = s.term->screen();
        if (scr.find("SUCCESS.") != std::string::npos || scr.find("FAILURE") != std::string::npos)
            break;
        long pct = field_number(scr, "Percent Done");
        if (pct >= 0 && pct < 90)
            errors = std::max(errors, field_number(scr, "Error Count"));
        long n = field_number(scr, "Packet Count");
        if (pct >= 50 && pct < 90 && n >= 0)
            late.insert(n);
        usleep(100000);
    }
    SCOPED_TRACE(scr);
    ASSERT_TRUE(s.term->wait_screen("SUCCESS.", 30000));
    EXPECT_GE(late.size(), 3u);
    EXPECT_GT(late.empty() ? 0 : *late.begin(), 4);
    EXPECT_GT(errors, 0) << "the error count moved before the end";
    EXPECT_EQ(s.srv.read("data.bin"), data);
}

// Receiving: the label, and the size from the file's attributes turns the byte
// count into a percent.
TEST(FullscreenDisplay, FormWhileReceiving)
{
    NEED_TMUX();
    Screen s;
    std::string why;
    ASSERT_TRUE(s.start(why)) << why;
    std::string data = randbytes(80000);
    s.srv.write("got.bin", data);
    s.command("get /binary got.bin");
    ASSERT_TRUE(s.term->wait_screen("SUCCESS.", 60000)) << s.term->screen();
    std::string scr = s.term->screen();
    SCOPED_TRACE(scr);
    EXPECT_NE(line_like(scr, "^ {11}RECEIVING: got\\.bin"), "");
    EXPECT_NE(line_like(scr, "^ {11}File Size: 80000$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Percent Done: 100 /{50}$"), "");
    EXPECT_NE(line_like(scr, "^ {8}Packet Count: [1-9][0-9]*$"), "");
    EXPECT_NE(line_like(scr, "SUCCESS\\.  Files: 1, Bytes: 80000, [1-9][0-9]* CPS$"), "");
    EXPECT_EQ(s.cli.read("got.bin"), data);
}

// A LINES value curses would misread turns the full screen off; the crt lines follow.
TEST(FullscreenDisplay, LinesNotNumericFallsBackToCrt)
{
    NEED_TMUX();
    Screen s;
    std::string why;
    ASSERT_TRUE(s.start(why, {}, 0, {{"LINES", "24x"}})) << why;
    std::string data = randbytes(20000);
    s.cli.write("data.bin", data);
    s.command("send /binary data.bin");
    std::string scr = s.wait_prompt();
    SCOPED_TRACE(scr);
    EXPECT_NE(line_like(scr, "^\\?LINES variable not numeric: \"24x\"\\.$"), "");
    EXPECT_NE(line_like(scr, "^\\(Fullscreen display disabled\\)$"), "");
    EXPECT_NE(line_like(scr, "\\[OK\\]$"), "");
    EXPECT_EQ(scr.find("Percent Done:"), std::string::npos);
    EXPECT_EQ(s.srv.read("data.bin"), data);
}

// Without a terminal description the screen commands write ANSI sequences, and the
// display says it cannot use the full screen.
TEST(FullscreenDisplay, NoTerminalDescriptionUsesAnsiSequences)
{
    TempDir dir;
    RunOptions o;
    o.args = {"-Y"};
    o.cwd = o.home = dir.path;
    o.env = {{"TERM", ""}};
    Pty p(o);
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.expect(kPrompt));
    p.send("screen move-to 3 5\r");
    ASSERT_TRUE(p.expect("Warning: terminal type unknown: \"\"")) << p.text();
    ASSERT_TRUE(p.expect(kPrompt));
    EXPECT_NE(p.raw().find("\x1b[3;5H"), std::string::npos);
    p.send("screen cleol\r");
    ASSERT_TRUE(p.expect(kPrompt));
    EXPECT_NE(p.raw().find("\x1b[K"), std::string::npos);
    p.send("clear screen\r");
    ASSERT_TRUE(p.expect(kPrompt));
    EXPECT_NE(p.raw().find("\x1b[;H\x1b[2J"), std::string::npos);
    EXPECT_EQ(p.text().find("Warning: terminal type unknown", p.text().find("screen cleol")), std::string::npos)
        << "the warning comes once";
    p.send("exit\r");
    EXPECT_EQ(p.wait_exit(), 0);
}

// Output that is no terminal gets no curses escapes, and the transfer goes on.
TEST(FullscreenDisplay, OutputThatIsNoTerminalGetsNoEscapes)
{
    TempDir srv, cli;
    std::string data = randbytes(30000);
    cli.write("data.bin", data);
    RunOptions s, c;
    s.cwd = srv.path;
    c.cwd = c.home = cli.path;
    s.timeout_ms = c.timeout_ms = 30000;
    s.args = {"-Y", "-l", "{line}", "-b", "115200", "-x"};
    c.args = {"-Y", "-l", "{line}", "-b", "115200"};
    c.env = {{"TERM", "vt100"}};
    Linked l;
    ASSERT_TRUE(l.start_over_ptys(s, c));
    l.b.send("set background off\nsend /binary data.bin\necho sent\n");
    EXPECT_TRUE(l.b.expect_err("Fullscreen display not supported for terminal type: vt100")) << l.b.err();
    EXPECT_TRUE(l.b.expect("sent", 30000)) << l.b.out();
    EXPECT_EQ(l.b.out().find("\x1b["), std::string::npos);
    EXPECT_EQ(srv.read("data.bin"), data);
    l.b.kill_now();
    l.a.kill_now();
}

// Each display style chosen with SET TRANSFER DISPLAY, in the same terminal.
struct StyleCase {
    const char *name;
    const char *setting;
    std::vector<const char *> shown;    // patterns of lines on the screen after the transfer
    std::vector<const char *> absent;   // texts nowhere on it
};
void PrintTo(const StyleCase &c, std::ostream *os) { *os << c.name; }

const StyleCase style_cases[] = {
    {"none", "none", {}, {"data.bin", "SENDING", "Sending", "SEND", "OK"}},
    {"off", "off", {}, {"data.bin", "SENDING", "Sending", "SEND", "OK"}},
    {"serial", "serial", {"^Sending: data\\.bin", "^Size: 60000, Type: binary$", "\\[OK\\]$"}, {"SENDING", "%"}},
    {"crt", "crt", {"^Sending: data\\.bin", "^    File   Percent       Packet$", "100%.*\\[OK\\]$"}, {"SENDING"}},
    {"brief", "brief", {"^ SEND data\\.bin \\(binary\\) \\(60000 bytes\\)", ": OK \\([0-9.]+ sec, [0-9]+ cps\\)$"}, {"SENDING"}},
    {"fullscreen", "fullscreen", {"^ {13}SENDING: data\\.bin", "Percent Done: 100 /{50}$", "\\.\\.\\.10\\.\\.\\.20"}, {}},
    {"no_thermometer", "fullscreen no-thermometer", {"^ {13}SENDING: data\\.bin", "Percent Done: 100$", "SUCCESS\\."},
     {"...10...20", "/////"}},
};

class DisplayStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(DisplayStyle, ShowsWhatItsStyleShows)
{
    NEED_TMUX();
    const StyleCase &c = GetParam();
    Screen s;
    std::string why;
    ASSERT_TRUE(s.start(why)) << why;
    std::string data = randbytes(60000);
    s.cli.write("data.bin", data);
    s.command(std::string("set transfer display ") + c.setting);
    ASSERT_TRUE(s.term->wait_screen("C-Quenzo>", 5000));
    s.command("clear screen");
    s.command("send /binary data.bin");
    std::string scr = s.wait_prompt();
    ASSERT_TRUE(s.srv.read("data.bin") == data) << scr;
    SCOPED_TRACE(scr);
    for (const char *p : c.shown)
        EXPECT_NE(line_like(scr, p), "") << p;
    size_t cmd = scr.find("send /binary data.bin");
    std::string after = cmd == std::string::npos ? scr : scr.substr(cmd + 21);
    for (const char *a : c.absent)
        EXPECT_EQ(after.find(a), std::string::npos) << a;
}

INSTANTIATE_TEST_SUITE_P(Styles, DisplayStyle, ::testing::ValuesIn(style_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The keys during a transfer on a slow line, pressed once the form shows progress.
struct KeyCase {
    const char *name;
    const char *key;                    // tmux key name
    std::vector<const char *> shown;    // patterns of lines on the screen afterwards
    bool complete;                      // the server has the whole file
};
void PrintTo(const KeyCase &c, std::ostream *os) { *os << c.name; }

const KeyCase key_cases[] = {
    {"x_cancels_file", "x", {"^ {8}Last Message: Canceling file\\.\\.\\.", "^ {10}Last Error: Transfer interrupted$"}, false},
    {"z_cancels_group", "z", {"^ {8}Last Message: Canceling batch\\.\\.\\.", "^ {10}Last Error: Transfer interrupted$"}, false},
    // The engine words the cancel "User cancelled" when the key is seen while a data
    // packet goes out and "User cancelled." when it is seen while an answer is read:
    // which comes first is up to the timing.
    {"e_sends_error", "e", {"^ {10}Last Error: FAILURE: User cancelled\\.?$", "^ {9}Packet Type: E$"}, false},
    {"c_sends_error", "c", {"^ {10}Last Error: FAILURE: User cancelled\\.?$"}, false},
    {"ctrl_c_quits", "C-c", {"^ {13}SENDING: data\\.bin"}, false},
    // A repaint redraws the form with every field it had; the transfer goes on.
    {"ctrl_l_repaints", "C-l", {"^ {13}SENDING: data\\.bin", "^ {11}File Size: 200000$", "SUCCESS\\.  Files: 1"}, true},
};

class FullscreenKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FullscreenKeys, KeyHasItsEffect)
{
    NEED_TMUX();
    const KeyCase &c = GetParam();
    Screen s;
    std::string why;
    ASSERT_TRUE(s.start(why, {}, 20000)) << why;
    std::string data = randbytes(200000);
    s.cli.write("data.bin", data);
    s.command("send /binary data.bin");
    ASSERT_TRUE(s.term->wait_screen("Percent Done: 1", 30000)) << s.term->screen();
    s.term->key(c.key);
    std::string scr = s.wait_prompt();
    SCOPED_TRACE(scr);
    for (const char *p : c.shown)
        EXPECT_NE(line_like(scr, p), "") << p;
    // The key hints go with the form, whichever way the transfer ended.
    EXPECT_EQ(scr.find("X to cancel file"), std::string::npos);
    EXPECT_EQ(s.srv.read("data.bin") == data, c.complete);
}

INSTANTIATE_TEST_SUITE_P(Keys, FullscreenKeys, ::testing::ValuesIn(key_cases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
