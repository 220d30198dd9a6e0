// The terminal session as a user has it: CONNECT to a command pipe or a pseudo-terminal,
// keys reach the remote and its output shows, the escape commands act, triggers, host
// commands, the idle limit and the peer's close end the session.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace qztest;

namespace {

constexpr std::string_view kEsc = "\x1c";   // the default escape character, Ctrl-backslash

RunOptions in(const TempDir &dir)
{
    RunOptions o;
    o.cwd = dir.path;
    o.home = dir.path;
    o.args = {"-Y"};
    return o;
}

struct Session {
    TempDir dir;
    Pty pty{in(dir)};
    bool ready() { return pty.started() && pty.expect(kPrompt); }
    bool cmd(const std::string &c, std::string_view want, int ms = 10000)
    {
        pty.send(c + "\r");
        return pty.expect(want, ms);
    }
    // Escape C, back at the prompt.
    bool back()
    {
        pty.send(std::string(kEsc) + "c");
        return pty.expect(kPrompt);
    }
    std::string value(const std::string &var)
    {
        // the markers differ from the typed line, which the reader echoes
        pty.send("echo \\fupper(v=)\\v(" + var + ")\\fupper(=v)\r");
        if (!pty.expect("=V\n"))
            return "?";
        std::string t = pty.text();
        auto e = t.rfind("=V\n");
        auto b = t.rfind("V=", e);
        return b == std::string::npos ? "?" : t.substr(b + 2, e - b - 2);
    }
};

TEST(TerminalSession, PipeKeysOutputAndEscapeBack)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("Connecting via command \"cat\""));
    ASSERT_TRUE(s.pty.expect("Type the escape character followed by C to get back,"));
    ASSERT_TRUE(s.pty.expect("----------------------------------------------------"));
    s.pty.send("hello there\r");
    EXPECT_TRUE(s.pty.expect("hello there")) << s.pty.text();
    ASSERT_TRUE(s.back()) << s.pty.text();
    EXPECT_NE(s.pty.text().find("(Back at "), std::string::npos);
    EXPECT_EQ(s.value("cx_status"), "1");
    // the line stays open for the next session, which shows the rest first
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("Connecting via command"));
    s.pty.send("again\r");
    EXPECT_TRUE(s.pty.expect("again"));
    ASSERT_TRUE(s.back());
    s.pty.send("exit\r");
    s.pty.expect("OK to exit? ", 3000);
    s.pty.send("yes\r");
    EXPECT_EQ(s.pty.wait_exit(), 0);
    EXPECT_TRUE(same_modes(s.pty.modes(), s.pty.initial_modes()));
}

// Each escape command against a peer that shows, in hex, every byte it gets.
struct EscapeCase {
    const char *name;
    std::string keys;   // after the escape character
    const char *shown;  // what the session must show
    bool raw = false;   // in the raw output (a BEL)
    bool menu = false;  // the menu waits for its key: C answers it
};
void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, Act)
{
    const auto &c = GetParam();
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("hex.sh", "stty raw -echo\necho ready\nexec od -An -tx1 -w1 -v\n");
    ASSERT_TRUE(s.cmd("set host /pty sh hex.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("ready"));
    size_t from = s.pty.raw().size();
    s.pty.send(std::string(kEsc) + c.keys);
    if (c.raw) {
        s.pty.send("\r");   // a byte the peer shows, so that what came before has come
        ASSERT_TRUE(s.pty.expect(" 0d"));
        EXPECT_NE(s.pty.raw().find(c.shown, from), std::string::npos) << visible(s.pty.raw());
    } else {
        EXPECT_TRUE(s.pty.expect(c.shown)) << s.pty.text();
    }
    if (c.menu) {
        s.pty.send("c");
        ASSERT_TRUE(s.pty.expect(kPrompt));
        return;
    }
    ASSERT_TRUE(s.back());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, Escapes,
    ::testing::Values(
        EscapeCase{"Nul", "0", " 00"},
        EscapeCase{"EscapeItself", std::string(kEsc), " 1c"},
        EscapeCase{"HexCode", "\\X41\r", " 41"},
        EscapeCase{"DecimalCode", "\\66\r", " 42"},
        EscapeCase{"MenuThenKey", "?0", " 00"},
        EscapeCase{"Menu", "?", "Press a key>", false, true},
        EscapeCase{"MenuLines", "h", "  U to hangup and close the connection", false, true},
        EscapeCase{"Status", "s", " Pty: \"sh hex.sh\""},
        EscapeCase{"StatusEcho", "S", " Terminal echo: remote"},
        EscapeCase{"Unknown", "y", "\a", true},
        EscapeCase{"AytNotTelnet", "a", "\a", true},
        EscapeCase{"ResumeThenKey", " x", " 78"}),
    [](const auto &i) { return std::string(i.param.name); });

// The session's rules for what is sent and shown, against a peer that first writes a
// text of its own and then shows in hex every byte it gets.
struct RuleCase {
    const char *name;
    const char *settings;   // commands before CONNECT, one a line
    const char *peer;       // what the peer writes first (printf format)
    const char *keys;       // typed in the session
    const char *sent;       // the peer's hex lines for them
    const char *shown;      // in the raw screen output, "" for nothing to check
};
void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.name; }
class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, SentAndShown)
{
    const auto &c = GetParam();
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("peer.sh", std::string("stty raw -echo\nprintf '") + c.peer +
                               "'\necho ready\nexec od -An -tx1 -w1 -v\n");
    std::string settings = c.settings;
    for (size_t at = 0; at < settings.size();) {
        size_t nl = settings.find('\n', at);
        ASSERT_TRUE(s.cmd(settings.substr(at, nl - at), kPrompt));
        at = nl == std::string::npos ? settings.size() : nl + 1;
    }
    ASSERT_TRUE(s.cmd("set host /pty sh peer.sh", kPrompt));
    size_t from = s.pty.raw().size();
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("ready"));
    s.pty.send(c.keys);
    EXPECT_TRUE(s.pty.expect(c.sent)) << s.pty.text();
    EXPECT_NE(s.pty.raw().find(c.shown, from), std::string::npos) << visible(s.pty.raw());
    ASSERT_TRUE(s.back());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, Rules,
    ::testing::Values(
        RuleCase{"Plain", "", "", "a\r", " 61\n 0d\n", ""},
        RuleCase{"SevenBitTerminal", "", "", "\xe9", " 69\n", ""},
        RuleCase{"KeyMap", "set key 97 b", "", "a", " 62\n", ""},
        RuleCase{"KeyMacro", "set key 99 {xy}", "", "cz", " 78\n 79\n 7a\n", ""},
        RuleCase{"LocalEcho", "set terminal echo local", "", "q", " 71\n", "q"},
        RuleCase{"NewlineMode", "set terminal newline-mode on", "", "\r", " 0d\n 0a\n", ""},
        RuleCase{"CrDisplay", "set terminal cr-display crlf", "x\\ry", "z", " 7a\n", "x\r\ny"},
        RuleCase{"LfDisplay", "set terminal lf-display crlf", "x\\ny", "z", " 7a\n", "x\r\ny"},
        RuleCase{"RemoteUtf8",
                 "set terminal bytesize 8\nset terminal character-set utf8 latin1-iso",
                 "\\303\\251|", "\xe9", " c3\n a9\n", "\xe9|"},
        RuleCase{"RemoteLatin1LocalCp437",
                 "set terminal bytesize 8\nset terminal character-set latin1-iso cp437",
                 "\\351|", "\x82", " e9\n", "\x82|"}),
    [](const auto &i) { return std::string(i.param.name); });

TEST(TerminalSession, HangUpEndsTheConnection)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send(std::string(kEsc) + "U");
    ASSERT_TRUE(s.pty.expect("Hanging up"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_EQ(s.value("cx_status"), "104");
    // nothing to close any more: exit asks nothing
    s.pty.send("exit\r");
    EXPECT_EQ(s.pty.wait_exit(), 0) << s.pty.text();
}

// With the escape character disabled it goes to the peer like any other key; the
// session then ends by its idle limit, here given in milliseconds.
TEST(TerminalSession, EscapeDisabledAndIdleInMilliseconds)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("hex.sh", "stty raw -echo\necho ready\nexec od -An -tx1 -w1 -v\n");
    ASSERT_TRUE(s.cmd("set terminal escape-character disabled", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-timeout -1500", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-action return", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh hex.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("ESCAPE CHARACTER IS DISABLED"));
    ASSERT_TRUE(s.pty.expect("ready"));
    s.pty.send(std::string(kEsc) + "c");
    EXPECT_TRUE(s.pty.expect(" 1c\n 63\n")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect("(Back at ", 10000)) << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_EQ(s.value("cx_status"), "5");
}

TEST(TerminalSession, QuitEndsTheProgram)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send(std::string(kEsc) + "q");
    EXPECT_EQ(s.pty.wait_exit(), 0) << s.pty.text();
    EXPECT_TRUE(same_modes(s.pty.modes(), s.pty.initial_modes()));
}

TEST(TerminalSession, ShellFromTheSessionAndBack)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    // idle output that cat shows back tells when the session runs again
    ASSERT_TRUE(s.cmd("set terminal idle-timeout 1", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-action output {tick}", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send(std::string(kEsc) + "!");
    // the shell takes its terminal modes first, discarding what was typed ahead
    ASSERT_TRUE(s.pty.expect("# ", 10000) || s.pty.expect("$ ", 10000)) << s.pty.text();
    s.pty.send("echo pushed-$((40+2)); exit\r");
    ASSERT_TRUE(s.pty.expect("pushed-42")) << s.pty.text();
    EXPECT_TRUE(s.pty.expect("tick")) << s.pty.text();
    ASSERT_TRUE(s.back());
}

TEST(TerminalSession, TriggerEndsTheSessionForOneCommand)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set terminal trigger {zzz}", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    s.pty.send("connect /trigger:{{Login incorrect} {$ }}\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send("Login ");
    s.pty.send("incorrect\r");
    ASSERT_TRUE(s.pty.expect(kPrompt)) << s.pty.text();
    EXPECT_EQ(s.value("trigger"), "Login incorrect");
    EXPECT_EQ(s.value("cx_status"), "2");
    // the SET TERMINAL trigger is in force again
    s.pty.send("cq\r");
    s.pty.send("a $ b\r");
    s.pty.expect("a $ b");
    s.pty.send("zzz\r");
    ASSERT_TRUE(s.pty.expect(kPrompt)) << s.pty.text();
    EXPECT_EQ(s.value("trigger"), "zzz");
    EXPECT_EQ(s.pty.text().find("(Back at ", s.pty.text().rfind("cq")), std::string::npos);
}

TEST(TerminalSession, HostCommandRunsOnlyWhenApcIsOn)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("apc.sh", "printf 'before\\033_echo \\\\fupper(ran-by-host)\\033\\\\after\\n'\n"
                          "exec cat\n");
    ASSERT_TRUE(s.cmd("set terminal apc on", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh apc.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("RAN-BY-HOST")) << s.pty.text();
    EXPECT_TRUE(s.pty.expect("after"));   // the session goes on after the command
    ASSERT_TRUE(s.back());
    EXPECT_EQ(s.value("cx_status"), "1");

    ASSERT_TRUE(s.cmd("set terminal apc off", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh apc.sh", "OK to close? "));
    ASSERT_TRUE(s.cmd("yes", kPrompt));
    s.pty.mark();
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("after")) << s.pty.text();
    EXPECT_EQ(s.pty.since_mark().find("RAN-BY-HOST"), std::string::npos);
    ASSERT_TRUE(s.back());
}

// The host switches transparent printing on and off: what lies between goes to the
// printer, here a file, and not to the screen; the closing sequence itself is shown.
TEST(TerminalSession, TransparentPrintToAFile)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("prt.sh", "printf 'see\\033[5iprinted-text\\033[4iafter\\n'\nexec cat\n");
    ASSERT_TRUE(s.cmd("set printer " + s.dir.file("p.txt"), kPrompt));
    ASSERT_TRUE(s.cmd("set terminal print on", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh prt.sh", kPrompt));
    size_t from = s.pty.raw().size();
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("after")) << s.pty.text();
    ASSERT_TRUE(s.back());
    std::string shown = s.pty.raw().substr(from);
    EXPECT_EQ(shown.find("printed-text"), std::string::npos) << visible(shown);
    EXPECT_NE(shown.find("\033[4iafter"), std::string::npos) << visible(shown);
    EXPECT_EQ(s.dir.read("p.txt"), "printed-text");
}

// A host command that would change files runs only when SET TERMINAL APC UNCHECKED
// allows it.
TEST(TerminalSession, HostCommandChangingFilesNeedsUnchecked)
{
    for (const char *mode : {"on", "unchecked"}) {
        SCOPED_TRACE(mode);
        Session s;
        ASSERT_TRUE(s.ready());
        s.dir.write("victim.txt", "keep me");
        s.dir.write("apc.sh", "printf '\\033_delete victim.txt, echo \\\\fupper(done)\\033\\\\'\n"
                              "echo after\nexec cat\n");
        ASSERT_TRUE(s.cmd(std::string("set terminal apc ") + mode, kPrompt));
        ASSERT_TRUE(s.cmd("set host /pty sh apc.sh", kPrompt));
        s.pty.send("connect\r");
        ASSERT_TRUE(s.pty.expect("DONE")) << s.pty.text();
        ASSERT_TRUE(s.pty.expect("after"));
        ASSERT_TRUE(s.back());
        EXPECT_EQ(access(s.dir.file("victim.txt").c_str(), F_OK) == 0, std::string(mode) == "on");
    }
}

TEST(TerminalSession, IdleLimitReturnsOrSends)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-timeout 1", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-action return", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("(Back at ", 10000)) << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_EQ(s.value("cx_status"), "5");
    // output: the idle string goes to the peer, which shows it back
    ASSERT_TRUE(s.cmd("set terminal idle-action output {ping-}", kPrompt));
    s.pty.send("connect\r");
    EXPECT_TRUE(s.pty.expect("ping-ping-", 15000)) << s.pty.text();
    ASSERT_TRUE(s.back());
}

// The longest idle limits, in seconds and in milliseconds, are more milliseconds than
// one wait takes: the session waits on them instead of wrapping to no limit.
TEST(TerminalSession, LongestIdleLimitsDoNotWrap)
{
    Session s;
    ASSERT_TRUE(s.ready());
    ASSERT_TRUE(s.cmd("set host /pipe cat", kPrompt));
    ASSERT_TRUE(s.cmd("set terminal idle-action return", kPrompt));
    for (const char *limit : {"2147483647", "-2147483648"}) {
        ASSERT_TRUE(s.cmd(std::string("set terminal idle-timeout ") + limit, kPrompt));
        s.pty.send("connect\r");
        ASSERT_TRUE(s.pty.expect("------\n")) << s.pty.text();
        s.pty.send(std::string("typed ") + limit + "\r");
        EXPECT_TRUE(s.pty.expect(std::string("typed ") + limit)) << s.pty.text();
        ASSERT_TRUE(s.back()) << s.pty.text();
        EXPECT_EQ(s.value("cx_status"), "1") << limit;
    }
    EXPECT_EQ(sanitizer_report(s.pty.text()), "");
}

TEST(TerminalSession, PeerClosingEndsTheSession)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("bye.sh", "read x\necho \"got $x, bye\"\n");
    ASSERT_TRUE(s.cmd("set host /pty sh bye.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send("it\r");
    EXPECT_TRUE(s.pty.expect("got it, bye"));
    EXPECT_TRUE(s.pty.expect("Communications disconnect")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_EQ(s.value("cx_status"), "103");
}

TEST(TerminalSession, SessionLogAndLearnedScript)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("login.sh", "stty -echo\nprintf 'Welcome\\r\\nlogin: '\nread u\n"
                            "echo \"hello $u\"\nexec cat\n");
    ASSERT_TRUE(s.cmd("log session s.log", kPrompt));
    ASSERT_TRUE(s.cmd("learn l.qz", kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh login.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("Session Log: "));
    ASSERT_TRUE(s.pty.expect("login: "));
    s.pty.send("guest\r");
    ASSERT_TRUE(s.pty.expect("hello guest"));
    ASSERT_TRUE(s.back());
    ASSERT_TRUE(s.cmd("close session", kPrompt));
    ASSERT_TRUE(s.cmd("learn /close", kPrompt));
    std::string log = s.dir.read("s.log");
    EXPECT_NE(log.find("login: "), std::string::npos) << log;
    EXPECT_NE(log.find("hello guest\n"), std::string::npos) << log;   // text log: no CR
    EXPECT_EQ(log.find('\r'), std::string::npos);
    std::string l = s.dir.read("l.qz");
    EXPECT_NE(l.find("\nINPUT "), std::string::npos) << l;
    EXPECT_NE(l.find("login: }\nIF FAIL STOP 1 INPUT timeout\nPAUSE 1\nOUTPUT guest\\{13}"),
              std::string::npos)
        << l;
    EXPECT_EQ(l.find("Welcome"), std::string::npos) << l;   // only the last line is waited for
}

// A host that cuts a character short loses only that character: the screen and the
// text session log keep the byte that cut it, be it a letter, a line end or the escape
// of a colour code.
TEST(TerminalSession, ACutUtf8SequenceKeepsTheByteThatCutIt)
{
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("cut.sh", "stty raw -echo\n"
                          "printf '<x\\303y|\\342\\202z|>ab\\303\\r\\ncd\\342\\202\\033[0m|end\\r\\n'\n"
                          "exec cat\n");
    for (const char *c : {"set terminal bytesize 8", "set terminal character-set utf8 latin1-iso",
                          "log session s.log", "set host /pty sh cut.sh"})
        ASSERT_TRUE(s.cmd(c, kPrompt));
    size_t from = s.pty.raw().size();
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("|end")) << visible(s.pty.raw());
    std::string shown = s.pty.raw().substr(from);
    EXPECT_NE(shown.find("<x?y|?z|>ab?\r\ncd?\x1b[0m|end"), std::string::npos) << visible(shown);
    ASSERT_TRUE(s.back());
    ASSERT_TRUE(s.cmd("close session", kPrompt));
    std::string log = s.dir.read("s.log");
    EXPECT_NE(log.find("<x?y|?z|>ab?\ncd?\x1b[0m|end\n"), std::string::npos) << visible(log);
}

// The direct commands open the connection and go into the session at once.
struct DirectCase {
    const char *name;
    const char *command;
    const char *announce;
    const char *setup = "";   // a command before, when there is one
};
void PrintTo(const DirectCase &c, std::ostream *os) { *os << c.name; }
class DirectCommands : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectCommands, ConnectAtOnce)
{
    const auto &c = GetParam();
    Session s;
    ASSERT_TRUE(s.ready());
    s.dir.write("fakessh.sh", "echo \"ssh to $*\"\nexec cat\n");
    if (*c.setup) {
        ASSERT_TRUE(s.cmd(c.setup, kPrompt));
    }
    s.pty.send(std::string(c.command) + "\r");
    ASSERT_TRUE(s.pty.expect(c.announce)) << s.pty.text();
    ASSERT_TRUE(s.pty.expect("------\n"));
    s.pty.send("typed\r");
    EXPECT_TRUE(s.pty.expect("typed"));
    ASSERT_TRUE(s.back());
    EXPECT_EQ(s.value("cx_status"), "1");
    // a direct PIPE or PTY leaves SET HOST's network type as it was
    ASSERT_TRUE(s.cmd("set exit warning off", kPrompt));
    EXPECT_TRUE(s.cmd("set host 127.0.0.1 1", "Can't connect to 127.0.0.1:1")) << s.pty.text();
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, DirectCommands,
    ::testing::Values(DirectCase{"Pipe", "pipe cat", "Connecting via command \"cat\""},
                      DirectCase{"Pty", "pty cat", "Connecting via command \"cat\""},
                      DirectCase{"SetHostConnect", "set host /connect /pipe cat",
                                 "Connecting via command \"cat\""},
                      DirectCase{"Ssh", "ssh -p 2222 far.example",
                                 "Connecting via command \"sh fakessh.sh -p 2222 far.example\"",
                                 "set ssh command sh fakessh.sh"}),
    [](const auto &i) { return std::string(i.param.name); });

// TELNET to a loopback peer that shows in hex what it gets: a typed CR goes as CR LF,
// escape A sends Are-You-There, escape U hangs up.
TEST(TerminalSession, TelnetToALoopbackPeer)
{
    int port = free_port();
    TempDir pdir;
    RunOptions o = in(pdir);
    o.program = "/usr/bin/socat";
    // first CR NUL, which a Telnet peer not in binary mode sends for a bare CR
    pdir.write("peer.sh", "printf 'a\\r\\000b|'\nexec od -An -tx1 -w1 -v\n");
    o.args = {"TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
              "EXEC:sh peer.sh,pty,raw,echo=0"};
    if (access(o.program.c_str(), X_OK) != 0)
        GTEST_SKIP() << "socat is not installed (scripts/deps.sh installs it)";
    Proc peer;
    ASSERT_TRUE(peer.start(o));
    ASSERT_TRUE(wait_listening(port));
    Session s;
    ASSERT_TRUE(s.ready());
    // the peer speaks no Telnet: no waiting for answers to our requests
    s.pty.send("set telnet wait-for-negotiations off\r");
    ASSERT_TRUE(s.pty.expect(kPrompt));
    s.pty.send("telnet 127.0.0.1 " + std::to_string(port) + "\r");
    ASSERT_TRUE(s.pty.expect("Connecting to host 127.0.0.1")) << s.pty.text();
    ASSERT_TRUE(s.pty.expect("------\n"));
    ASSERT_TRUE(s.pty.expect("b|"));
    EXPECT_NE(s.pty.raw().find("a\rb|"), std::string::npos) << visible(s.pty.raw());
    s.pty.send("A\r");
    EXPECT_TRUE(s.pty.expect(" 41\n 0d\n 0a\n")) << s.pty.text();
    s.pty.send(std::string(kEsc) + "a");
    EXPECT_TRUE(s.pty.expect(" ff\n f6\n")) << s.pty.text();
    s.pty.send(std::string(kEsc) + "u");
    ASSERT_TRUE(s.pty.expect("Hanging up"));
    ASSERT_TRUE(s.pty.expect(kPrompt));
    EXPECT_EQ(s.value("cx_status"), "104");
    peer.signal(SIGTERM);
    peer.wait_exit();
}

// A second copy on a pseudo-terminal, in remote mode, sends a file while the first is in
// CONNECT to it: the first recognises the transfer, receives the file and goes back
// into the session. With AUTODOWNLOAD ASK the user names the file first.
struct AutodlCase {
    const char *name;
    const char *setting;
    const char *answer;   // typed at the confirmation, null when none is asked
    const char *saved;    // the name the file is received under
};
void PrintTo(const AutodlCase &c, std::ostream *os) { *os << c.name; }
class Autodownload : public ::testing::TestWithParam<AutodlCase> {};

TEST_P(Autodownload, ReceivesAndResumes)
{
    const auto &c = GetParam();
    Session s;
    ASSERT_TRUE(s.ready());
    std::string data = random_bytes(20000, 7);
    ASSERT_EQ(system(("mkdir " + s.dir.file("src")).c_str()), 0);
    s.dir.write("src/data.bin", data);
    s.dir.write("peer.sh", "cd src && exec " + std::string(QZ_BINARY) + " -Y\n");
    ASSERT_TRUE(s.cmd(c.setting, kPrompt));
    ASSERT_TRUE(s.cmd("set host /pty sh peer.sh", kPrompt));
    s.pty.send("connect\r");
    ASSERT_TRUE(s.pty.expect("------\n"));
    ASSERT_TRUE(s.pty.expect(kPrompt, 20000)) << s.pty.text();   // the peer's prompt
    s.pty.send("send /binary data.bin\r");
    if (c.answer) {
        ASSERT_TRUE(s.pty.expect("Please confirm output file specification", 20000))
            << s.pty.text();
        s.pty.send(std::string(c.answer) + "\r");
    }
    // back in the session: the peer's prompt again, then escape C
    ASSERT_TRUE(s.pty.expect(kPrompt, 30000)) << s.pty.text();
    s.pty.send("\r");
    ASSERT_TRUE(s.pty.expect(kPrompt, 10000));
    ASSERT_TRUE(s.back());
    EXPECT_TRUE(s.dir.read(c.saved) == data) << s.pty.text();
}

INSTANTIATE_TEST_SUITE_P(
    TerminalSession, Autodownload,
    ::testing::Values(AutodlCase{"On", "set terminal autodownload on", nullptr, "data.bin"},
                      AutodlCase{"Ask", "set terminal autodownload ask", "renamed.bin",
                                 "renamed.bin"}),
    [](const auto &i) { return std::string(i.param.name); });

// The front end's refusals and parse errors, at no terminal.
TEST(TerminalSession, FrontEndMessages)
{
    // each error ends the command file, which then says where
    const ScriptCase cases[] = {
        {"NoLine", "connect\n", "Sorry, you must SET LINE or SET HOST first\n"},
        {"NeedsArgument", "connect /trigger\n", "?This switch requires an argument\n"},
        {"TakesNone", "connect /quietly:1\n", "?This switch does not take arguments\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_script(c.text);
        EXPECT_EQ(problems(r), "");
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
    }
}

}  // namespace
