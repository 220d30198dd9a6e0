// INPUT, MINPUT, REINPUT and OUTPUT through the built program, on command pipes and
// pseudo-terminals to shell-script peers: what is matched, the INPUT variables, the
// buffer, and the bytes the peer receives.
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

using namespace qztest;

namespace {

// A peer shell script in its own directory, and the program run there with a script
// that opens the peer first.
// A peer that says "ready" and then writes what it receives to got.bin, outliving the
// hang-up signal of the close so that it writes all it read.
constexpr const char *kSink = "trap '' HUP; printf ready; exec cat > got.bin\n";
constexpr const char *kOpenSink = "set host /pipe sh peer.sh\nset input echo off\ninput 5 ready";
// SCRIPT first consumes what has arrived: this peer says "ready" only once a line has
// come, which the script sends when its first expect string does not arrive.
constexpr const char *kScriptSink = "trap '' HUP; read x; printf ready; exec cat > got.bin\n";
constexpr const char *kScriptStart = "~w1nothing-~n~c-";

struct Dialogue {
    TempDir dir;
    // The script run against the sink peer, the connection closed at its end.
    RunResult sink(const std::string &open, const std::string &script,
                   const std::string &peer = kSink)
    {
        return run(peer, open, script + "close\n");
    }
    std::string got() const { return dir.read("got.bin"); }
    // The program on a terminal in the directory, at its prompt.
    std::unique_ptr<Pty> at_prompt()
    {
        RunOptions o;
        o.cwd = dir.path;
        o.home = dir.path;
        auto t = std::make_unique<Pty>(o);
        EXPECT_TRUE(t->expect(kPrompt)) << t->text();
        return t;
    }
    RunResult run(const std::string &peer, const std::string &open, const std::string &script,
                  std::vector<std::pair<std::string, std::string>> env = {})
    {
        dir.write("peer.sh", peer);
        RunOptions o;
        o.cwd = dir.path;
        o.home = dir.path;
        o.env = std::move(env);
        return run_script(open + "\n" + script + "exit\n", o);
    }
};

struct InputCase {
    const char *name;
    const char *peer;     // the peer's shell script
    const char *script;   // after the connection is open, INPUT echo off
    const char *out;      // the whole standard output
};
void PrintTo(const InputCase &c, std::ostream *os) { *os << c.name; }

// The peers print and then wait for the program to close the connection. An INPUT that
// must see all the peer printed before its time runs out gives it three seconds: the
// peer's shell may be slow to start on a loaded machine.
const InputCase inputs[] = {
    {"minput_second_string_ignoring_case", "printf 'User: x\\r\\nPASSWORD: '; read x\n",
     "set input case ignore\nminput 5 {ogin:} {ssword:}\n"
     "echo [\\v(status)] [\\v(minput)] [\\v(inmatch)] [\\v(instatus)]\n",
     "[0] [2] [ssword:] [0]\n"},
    {"minput_joined_array_gives_a_string_each", "printf 'xx beta yy'; read x\n",
     "declare \\&a[3] = alpha beta gamma\nminput 3 \\fjoin(&a)\n"
     "echo [\\v(status)] [\\v(minput)] [\\v(inmatch)]\n",
     "[0] [2] [beta]\n"},
    {"string_found_after_a_longer_false_start", "printf 'xaaab'; read x\n",
     "input 5 aab\necho [\\v(instatus)] [\\v(inmatch)] [\\v(incount)]\n", "[0] [aab] [5]\n"},
    {"case_observed", "printf 'LOGIN:'; read x\n",
     "set input case observe\ninput 3 login:\necho [\\v(status)] [\\v(instatus)] [\\v(input)]\n",
     "[1] [1] [LOGIN:]\n"},
    {"pattern_gives_the_matched_text", "printf 'user id=4711; rest'; read x\n",
     "input 5 \\fpattern(id=[0-9]*;)\necho [\\v(instatus)] [\\v(inmatch)]\n",
     "[0] [id=4711;]\n"},
    {"count_reads_that_many_bytes", "printf 'abcdefgh'; read x\n",
     "input /count:5 5\necho [\\v(instatus)] [\\v(incount)] [\\v(inmatch)] [\\v(inchar)]\n",
     "[0] [5] [abcde] [e]\n"},
    {"no_string_takes_the_first_byte", "printf 'Qrst'; read x\n",
     "input 5\necho [\\v(instatus)] [\\v(incount)] [\\v(inchar)] [\\v(inmatch)]\n",
     "[0] [1] [Q] [Q]\n"},
    {"time_limit_fails_with_status_1", "printf 'abc'; read x\n",
     "input 3 xyz\necho [\\v(status)] [\\v(instatus)] [\\v(incount)] [\\v(inmatch)] [\\v(inwait)]\n"
     "if < \\v(intime) 2900 echo too soon\n",
     "[1] [1] [3] [] [3]\n"},
    {"input_0_looks_at_what_has_arrived", "printf 'ready more'; read x\n",
     "input 5 ready\ninput 0 more\necho [\\v(instatus)]\ninput 0 more\necho [\\v(instatus)]\n",
     "[0]\n[3]\n"},
    {"nul_bytes_never_stored", "printf 'a\\000b\\000c'; read x\n",
     "input /count:3 5\necho [\\v(instatus)] [\\v(input)] [\\v(inmatch)]\n", "[0] [abc] [abc]\n"},
    {"nomatch_keeps_everything", "printf 'hello there'; read x\n",
     "input /nomatch 3\necho [\\v(status)] [\\v(inmatch)]\n", "[0] [hello there]\n"},
    {"buffer_wraps_and_reinput_finds_what_is_left",
     "printf '0123456789abcdefghijKLMN'; read x\n",
     "set input buffer-length 16\ninput 5 KLMN\necho [\\v(instatus)]\nreinput 1 hij\necho [\\v(status)] [\\v(inmatch)]\n"
     "reinput 1 345\necho [\\v(status)] [\\v(inmatch)]\nreinput 1 \\fpattern(c*f)\n"
     "echo [\\v(status)] [\\v(inmatch)]\n",
     "[0]\n[0] [hij]\n[1] []\n[0] [cdef]\n"},
    {"nowrap_stops_at_a_full_buffer", "printf '0123456789klmno'; read x\n",
     "set input buffer-length 10\ninput /nowrap 5 zzz\necho [\\v(status)] [\\v(instatus)] [\\v(input)]\n"
     "input /nowrap 2 o\necho [\\v(status)] [\\v(instatus)] [\\v(input)]\n",
     "[1] [6] [0123456789]\n[0] [0] [klmno]\n"},
    {"clear_empties_the_buffer", "printf 'first second'; read x\n",
     "input 5 first\ninput /clear 5 second\necho [\\v(input)]\n", "[ second]\n"},
    {"session_log_gets_what_arrives", "printf 'ab\\r\\ncd'; read x\n",
     "log session s.log\ninput 5 d\nclose session-log\ntype s.log\n", "ab\ncd\n"},
    {"echo_shows_what_arrives", "printf 'abc'; read x\n",
     "set input echo on\ninput 5 c\necho [\\v(instatus)]\n", "abc[0]\n"},
    {"negative_time_limit_waits_for_the_text", "sleep 1.5; printf LATE; read x\n",
     "input -1 {LATE}\necho [\\v(status)] [\\v(instatus)] [\\v(inmatch)]\n", "[0] [0] [late]\n"},
    {"case_ignored_match_is_the_folded_string", "printf 'xLogin:y'; read x\n",
     "set input case ignore\ninput 3 {LOGIN:}\necho [\\v(inmatch)]\nreinput 1 {LOGIN:}\n"
     "echo [\\v(inmatch)]\nminput 3 {Q} {Y}\necho [\\v(inmatch)]\n",
     "[login:]\n[login:]\n[y]\n"},
    // the matched string is longer than the bytes of this INPUT kept for patterns
    {"match_longer_than_the_match_buffer_is_whole",
     "printf xx; head -c 9000 /dev/zero | tr '\\0' L; read x\n",
     "input 5 \\frepeat(L,9000)\necho [\\v(status)] [\\flength(\\v(inmatch))]\n", "[0] [9000]\n"},
    {"time_limit_too_big_fails_the_command", "printf 'a'; read x\n",
     "set command error 0\ninput 999999999999 a\necho [\\v(status)] [\\v(instatus)]\n"
     "minput 99999999999 a b\necho [\\v(status)] [\\v(instatus)]\n",
     "?Magnitude of result too large for integer - 999999999999\n[1] [-1]\n"
     "?Magnitude of result too large for integer - 99999999999\n[1] [-1]\n"},
};

class InputCases : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputCases, Output)
{
    const InputCase &c = GetParam();
    Dialogue d;
    RunResult r = d.run(c.peer, "set host /pipe sh peer.sh\nset input echo off", c.script);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, c.out) << visible(r.out);
}

INSTANTIATE_TEST_SUITE_P(Input, InputCases, ::testing::ValuesIn(inputs),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(Input, PeerThatEndsClosesTheConnection)
{
    Dialogue d;
    RunResult r = d.run("printf 'bye'\n", "set host /pipe sh peer.sh\nset input echo off",
                        "input 5 never\necho [\\v(instatus)] [\\v(input)]\ninput 1 x\n"
                        "echo [\\v(instatus)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "Connection closed.\n[4] [bye]\n?Connection to sh peer.sh is not open.\n[4]\n")
        << visible(r.out);
}

// The start-up buffer filled up: \v(input) is its 4096 bytes, however the memory
// after them was left (here not zero, where the sanitizer fills new memory).
TEST(Input, FullStartUpBufferEndsItsText)
{
    Dialogue d;
    const char *a = getenv("ASAN_OPTIONS");
    RunResult r = d.run("printf xx; head -c 5000 /dev/zero | tr '\\0' L; printf END; read x\n",
                        "set host /pipe sh peer.sh\nset input echo off",
                        "input 5 END\necho [\\v(status)] [\\flength(\\v(input))]\n",
                        {{"ASAN_OPTIONS", std::string(a ? a : "") + ":max_malloc_fill_size=65536"}});
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0] [4096]\n") << visible(r.out);
}

TEST(Input, TimeOutQuitsTheCommandFile)
{
    Dialogue d;
    d.dir.write("inner.qz", "set input timeout quit\ninput 1 never\necho not reached\n");
    RunResult r = d.run("read x\n", "set host /pipe sh peer.sh",
                        "take inner.qz\necho back [\\v(instatus)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out.find("not reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("back [1]"), std::string::npos) << r.out;
}

// A login dialogue on a pseudo-terminal: the peer reads the answers through its
// terminal, so LINEOUT's carriage return ends each of its lines.
TEST(Input, LoginDialogueOnAPty)
{
    Dialogue d;
    RunResult r = d.run(
        "printf 'login: '; read u; printf 'Password: '; read p\n"
        "printf '\\r\\nWelcome %s/%s\\r\\n$ ' \"$u\" \"$p\"; read x\n",
        "set host /pty sh peer.sh\nset input echo off",
        "input 5 login:\nlineout guest\ninput 5 Password:\nlineout s3\ninput 5 {$ }\n"
        "echo [\\v(instatus)]\nreinput 1 \\fpattern(Welcome*\\13)\necho [\\v(inmatch)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0]\n[Welcome guest/s3\r]\n") << visible(r.out);
}

// A window change tells a pty host the terminal size set, and so does the next pty
// host started; the size may pass 16 bits: the host gets the largest they hold, not
// what is left of it (65560 rows were 24).
TEST(Input, PtyHostToldTheLargestSizeSixteenBitsHold)
{
    Dialogue d;
    const char *size = "input 5 \\fpattern(size * *.)\necho [\\v(inmatch)]\n";
    RunResult r = d.run("echo \"size $(stty size).\"\ntrap 'echo \"size $(stty size).\"' WINCH\n"
                        "while :; do sleep 0.1; done\n",
                        "set terminal height 65560\nset terminal width 70000\n"
                        "set host /pty sh peer.sh\nset input echo off",
                        size + std::string("run kill -WINCH \\v(pid)\n") + size +
                            "close\nset host /pty sh peer.sh\n" + size);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[size 24 80.]\n[size 65535 65535.]\n[size 65535 65535.]\n") << visible(r.out);
}

// A raw TCP peer on loopback: INPUT and LINEOUT over a socket.
TEST(Input, OverATcpConnection)
{
    int port = 0;
    int ls = listen_local(&port);
    ASSERT_GE(ls, 0);
    std::string answer, rest;
    std::thread peer([&] {
        int fd = accept(ls, nullptr, nullptr);
        if (fd < 0)
            return;
        const char hello[] = "Name: ";
        if (write(fd, hello, sizeof hello - 1) > 0) {
            answer = read_bytes(fd, 6, 10000);   // "guest\r"
            const char bye[] = "\r\nHi guest\r\n";
            if (write(fd, bye, sizeof bye - 1) > 0)
                rest = read_bytes(fd, 1, 10000);   // ends at the close
        }
        close(fd);
    });
    Dialogue d;
    RunResult r = d.run("", "set host 127.0.0.1 " + std::to_string(port) + " /raw-socket",
                        "set input echo off\ninput 5 Name:\nlineout guest\ninput 5 Hi guest\n"
                        "echo [\\v(status)] [\\v(inmatch)]\nclose\n");
    peer.join();
    close(ls);
    EXPECT_EQ(problems(r), "");
    // case is ignored by default: the matched text is the string folded
    EXPECT_TRUE(has_line(all_lines(r), "[0] [hi guest]")) << r.out;
    EXPECT_EQ(visible(answer), "guest\\r");
    EXPECT_EQ(rest, "");
}

// In remote mode the console is the connection: INPUT reads what follows on standard
// input and OUTPUT writes to standard output.
TEST(Input, RemoteModeReadsTheConsole)
{
    RunResult r = run_input("set input echo off\ninput 5 hello\nxx hello\n"
                            "echo [\\v(instatus)] [\\v(inmatch)] [\\v(local)]\noutput abc\\13\n"
                            "exit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0] [hello] [0]\nabc\r");
}

// ---------------------------------------------------------------- OUTPUT

struct OutputCase {
    const char *name;
    const char *script;
    std::string sent;   // the bytes the peer received
};
void PrintTo(const OutputCase &c, std::ostream *os) { *os << c.name; }

const OutputCase outputs[] = {
    {"nul_escape", "output a\\Nb\n", std::string("a\0b", 3)},
    {"escapes_off_send_them_as_text", "set output special-escapes off\noutput a\\Nb\n", "a\\Nb"},
    {"double_backslash_is_one", "output x\\\\y\n", "x\\y"},
    {"evaluated_escapes", "output \\13|\\{65}BC\n", "\r|ABC"},
    {"trailing_backslash_is_sent", "output ab\\\n", "ab\\"},
    {"lineout_adds_cr", "lineout abc\nlineout\n", "abc\r\r"},
    {"terminal_newline_mode_adds_lf", "set terminal newline-mode on\nlineout abc\n", "abc\r\n"},
    {"paced_bytes_all_arrive", "set output pacing 5\noutput hello\\13\n", "hello\r"},
    {"long_text_in_pieces", "output \\frepeat(0123456789,25)\n",
     [] {
         std::string s;
         for (int i = 0; i < 25; i++)
             s += "0123456789";
         return s;
     }()},
};

class OutputBytes : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputBytes, PeerReceives)
{
    const OutputCase &c = GetParam();
    Dialogue d;
    RunResult r = d.sink(kOpenSink, c.script);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(visible(d.got()), visible(c.sent));
}

INSTANTIATE_TEST_SUITE_P(Output, OutputBytes, ::testing::ValuesIn(outputs),
                         [](const auto &i) { return std::string(i.param.name); });

TEST(Output, NoConnectionSaysSo)
{
    Dialogue d;
    RunResult r = d.run("printf x\n", "set host /pipe sh peer.sh\nset input echo off",
                        "input 5 never\noutput abc\necho [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "Connection closed.\n?Connection to sh peer.sh is not open.\n[1]\n")
        << visible(r.out);
}

// ---------------------------------------------------------------- TRANSMIT


struct TransmitCase {
    const char *name;
    std::string file;     // written as f.txt
    const char *script;   // after the connection is open and the prompt wait is off
    std::string sent;
};
void PrintTo(const TransmitCase &c, std::ostream *os) { *os << c.name; }

const TransmitCase transmits[] = {
    {"lines_get_cr_and_empty_lines_the_fill", "one\n\ntwo\n", "transmit /text f.txt\n",
     "one\r \rtwo\r"},
    {"no_fill", "a\n\nb\n", "set transmit fill 0\ntransmit /text f.txt\n", "a\r\rb\r"},
    {"cr_lf_line_ends_send_one_cr", "a\r\nb\r\n", "transmit /text f.txt\n", "a\rb\r"},
    {"linefeed_after_cr", "a\nb", "set transmit linefeed on\ntransmit /text f.txt\n",
     "a\r\nb"},
    {"eof_text_at_the_end", "a\n", "set transmit eof \\4\ntransmit /text f.txt\n", "a\r\x04"},
    {"ucs2_little_endian_mark_skipped", std::string("\xff\xfe" "A\0B\0\n\0", 8),
     "set file character-set ucs2\ntransmit /text f.txt\n", "AB\n"},
    {"utf8_file_to_a_latin1_host", "caf\xc3\xa9\n",
     "set file character-set utf8\nset terminal character-set latin1 latin1\n"
     "transmit /text f.txt\n",
     "caf\xe9\r"},
    {"latin1_file_to_a_utf8_host", "caf\xe9\n",
     "set file character-set latin1\nset terminal character-set utf8 latin1\n"
     "transmit /text f.txt\n",
     "caf\xc3\xa9\r"},
    {"ucs2_big_endian_to_a_utf8_host", std::string("\xfe\xff\0a\0\xe9", 6),
     "set file character-set ucs2\nset terminal character-set utf8 latin1\n"
     "transmit /text f.txt\n",
     "a\xc3\xa9"},
    {"transparent_leaves_bytes_alone", "caf\xc3\xa9\n",
     "set file character-set utf8\nset terminal character-set latin1 latin1\n"
     "transmit /transparent f.txt\n",
     "caf\xc3\xa9\r"},
    {"binary_byte_exact", random_bytes(3000, 7), "transmit /binary f.txt\n",
     random_bytes(3000, 7)},
    {"binary_by_content", std::string("\0\1\2\3\xff\n\r", 7) + random_bytes(500, 3),
     "transmit f.txt\n", std::string("\0\1\2\3\xff\n\r", 7) + random_bytes(500, 3)},
    {"command_output", "", "transmit /pipe {printf 'x\\\\ny\\\\n'}\n", "x\ry\r"},
};

class TransmitBytes : public ::testing::TestWithParam<TransmitCase> {};

TEST_P(TransmitBytes, PeerReceives)
{
    const TransmitCase &c = GetParam();
    Dialogue d;
    d.dir.write("f.txt", c.file);
    RunResult r = d.sink(kOpenSink, std::string("set transmit prompt 0\n") + c.script +
                                         "echo [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0]\n");
    EXPECT_EQ(visible(d.got()), visible(c.sent));
}

INSTANTIATE_TEST_SUITE_P(Transmit, TransmitBytes, ::testing::ValuesIn(transmits),
                         [](const auto &i) { return std::string(i.param.name); });

// Each line waits for the host's prompt character: a pty echoes the line with its LF.
TEST(Transmit, PromptCharacterPacesTheLines)
{
    Dialogue d;
    d.dir.write("f.txt", "one\ntwo\n");
    RunResult r = d.run("exec cat\n", "set host /pty sh peer.sh",
                        "set transmit echo off\ntransmit f.txt\necho [\\v(status)]\n"
                        "set host /pipe sh peer.sh\ntransmit f.txt\necho [\\v(status)]\n"
                        "transmit /nowait f.txt\necho [\\v(status)]\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0]\n?Timeout\n[1]\n[0]\n") << visible(r.out);
}

// Ctrl-C stops a transmission between bytes, with failure, back at the prompt.
TEST(Transmit, CtrlCStopsIt)
{
    Dialogue d;
    std::string many;
    for (int i = 0; i < 200; i++)
        many += "line\n";
    d.dir.write("f.txt", many);
    d.dir.write("peer.sh", kSink);
    auto tp = d.at_prompt();
    Pty &t = *tp;
    // One at a time: a key typed ahead would end an INPUT.
    for (const char *cmd : {"set host /pipe sh peer.sh", "set input echo off", "input 5 ready",
                            "set transmit prompt 0", "set transmit pause 100"}) {
        t.send(std::string(cmd) + "\r");
        ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    }
    t.send("transmit f.txt\r");
    ASSERT_TRUE(t.expect("transmit f.txt"));
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send(key::CtrlC);
    EXPECT_TRUE(t.expect("^C...")) << t.text();
    EXPECT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo [\\v(status)]\r");
    EXPECT_TRUE(t.expect("[1]")) << t.text();
    t.send("close\rexit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// A key typed while INPUT waits ends it with status 2 and the key kept.
TEST(Input, KeyInterruptsIt)
{
    Dialogue d;
    d.dir.write("peer.sh", "read x\n");
    auto tp = d.at_prompt();
    Pty &t = *tp;
    t.send("set host /pipe sh peer.sh\rinput 30 never\r");
    ASSERT_TRUE(t.expect("input 30 never"));
    ASSERT_TRUE(wait_in_timed_wait(t.pid())) << t.text();
    t.send("q");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo [\\v(instatus)] [\\v(kbchar)]\r");
    EXPECT_TRUE(t.expect("[2] [q]")) << t.text();
    t.send("close\rexit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// ---------------------------------------------------------------- SCRIPT

struct ScriptSendCase {
    const char *name;
    const char *words;   // what follows the expect word "ready"
    std::string sent;
    const char *status = "[0]\n";
};
void PrintTo(const ScriptSendCase &c, std::ostream *os) { *os << c.name; }

const ScriptSendCase scriptsends[] = {
    {"send_gets_a_carriage_return", "guest", "guest\r"},
    {"tilde_c_leaves_it_out", "guest~c", "guest"},
    {"escapes", "a~sb~tc~n~q~\"~x~101~c", "a b\tc\n?\"\x11" "A"},
    {"eot", "EOT", "\x04"},
    {"delay_splits_the_word", "ab~dcd", "abcd\r"},
    {"second_expect_times_out", "one~c ~w1ready two~c", "one", "[1]\n"},
};

class ScriptSends : public ::testing::TestWithParam<ScriptSendCase> {};

TEST_P(ScriptSends, PeerReceives)
{
    const ScriptSendCase &c = GetParam();
    Dialogue d;
    RunResult r = d.sink("set host /pipe sh peer.sh",
                         std::string("script ") + kScriptStart + "ready " + c.words +
                             "\necho [\\v(status)]\n",
                         kScriptSink);
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, c.status);
    EXPECT_EQ(visible(d.got()), visible(c.sent));
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptSends, ::testing::ValuesIn(scriptsends),
                         [](const auto &i) { return std::string(i.param.name); });

// A long expect string matches on its last seven characters.
TEST(Script, LongExpectMatchesItsLastSeven)
{
    Dialogue d;
    RunResult r = d.run("trap '' HUP; read x; printf 'zzefword:'; exec cat > got.bin\n",
                        "set host /pipe sh peer.sh",
                        std::string("script ") + kScriptStart +
                            "abcdefword: hello~c\necho [\\v(status)]\nclose\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, "[0]\n");
    EXPECT_EQ(d.got(), "hello");
}

// Logging in to a peer that asks for its user name first: the alternate sends a
// carriage return when "login:" does not come in time, and the answers arrive.
const char *kLoginPeer =
    "printf 'Username? '; read a; printf 'login: '; read u; printf 'Password: '; read p\n"
    "printf '\\r\\nWelcome %s/%s\\r\\n$ ' \"$u\" \"$p\"; read x\n";

TEST(Script, LogsInToAScriptedPeer)
{
    Dialogue d;
    d.dir.write("peer.sh", kLoginPeer);
    auto tp = d.at_prompt();
    Pty &t = *tp;
    t.send("set host /pty sh peer.sh\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("set script echo on\r");
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("script ~w2login:--login: guest ssword: s~d3~c~r guest/s3\r");
    EXPECT_TRUE(t.expect("Executing SCRIPT to host sh peer.sh.")) << t.text();
    EXPECT_TRUE(t.expect("Script successful.", 15000)) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo [\\v(status)]\r");
    EXPECT_TRUE(t.expect("[0]")) << t.text();
    t.send("script ~w1nothing\r");
    EXPECT_TRUE(t.expect("Sorry, script failed", 10000)) << t.text();
    ASSERT_TRUE(t.expect(kPrompt)) << t.text();
    t.send("echo [\\v(status)]\r");
    EXPECT_TRUE(t.expect("[1]")) << t.text();
    t.send("close\rexit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

// ---------------------------------------------------------------- Telnet

// A loopback TCP peer that says "ready" and keeps what it receives until the close.
struct TcpSink {
    int ls = -1, port = 0;
    std::string got;
    std::thread t;
    bool start()
    {
        ls = listen_local(&port);
        if (ls < 0)
            return false;
        t = std::thread([this] {
            int fd = accept(ls, nullptr, nullptr);
            if (fd < 0)
                return;
            // "ready" once the program has sent a line end, so that SCRIPT sees it.
            std::string trigger;
            while (trigger.find('\n') == std::string::npos) {
                std::string b = read_bytes(fd, 1, 10000);
                if (b.empty())
                    break;
                trigger += b;
            }
            if (write(fd, "ready", 5) == 5)
                got = read_bytes(fd, 1 << 20, 15000);
            close(fd);
        });
        return true;
    }
    ~TcpSink()
    {
        if (t.joinable())
            t.join();
        if (ls >= 0)
            close(ls);
    }
};

struct TelnetCase {
    const char *name;
    std::string file;     // written as f.txt
    const char *script;
    std::string sent;
};
void PrintTo(const TelnetCase &c, std::ostream *os) { *os << c.name; }

// On a Telnet connection a sent 255 is doubled and CR is followed as the newline mode says.
const TelnetCase telnets[] = {
    {"lineout_cr_lf_by_default", "", "lineout abc\n", "abc\r\n"},
    {"lineout_cr_nul", "", "set telnet newline-mode nvt off\nlineout abc\n",
     std::string("abc\r\0", 5)},
    {"transmit_text_line_end", "a\nb\n", "transmit /text f.txt\n", "a\r\nb\r\n"},
    {"transmit_binary_doubles_255", std::string("\xff\x01\xff", 3), "transmit /binary f.txt\n",
     std::string("\xff\xff\x01\xff\xff", 5)},
    {"script_send_line_end", "", "set telnet newline-mode nvt off\nscript ~w1x-~n~c-ready abc\n",
     std::string("abc\r\0", 5)},
};

class TelnetBytes : public ::testing::TestWithParam<TelnetCase> {};


TEST_P(TelnetBytes, PeerReceives)
{
    const TelnetCase &c = GetParam();
    TcpSink peer;
    ASSERT_TRUE(peer.start());
    Dialogue d;
    d.dir.write("f.txt", c.file);
    // the peer speaks no Telnet: no waiting for answers to our requests
    std::string open = "set telnet wait-for-negotiations off\nset host 127.0.0.1 " +
                       std::to_string(peer.port) + " /telnet";
    bool script = std::string(c.script).find("script") != std::string::npos;
    RunResult r = d.run("", open,
                        std::string("set transmit prompt 0\nset input echo off\n") +
                            (script ? "" : "output \\10\ninput 5 ready\n") + c.script +
                            "close\n");
    peer.t.join();
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(visible(telnet_data(peer.got)), visible(c.sent)) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Telnet, TelnetBytes, ::testing::ValuesIn(telnets),
                         [](const auto &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- refusals

struct RefusalCase {
    const char *name;
    const char *script;
    const char *message;   // one line of the output
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

const RefusalCase refusals[] = {
    {"input_bad_time_of_day", "input 99:99:99 x\n", "?Number, expression, or time of day required"},
    {"input_switch_without_value", "input /clear:3 1 x\n", "?This switch does not take an argument"},
    {"input_count_needs_value", "input /count 1\n", "?This switch requires an argument"},
    {"transmit_one_file_only", "transmit *.txt\n", "?Only a single file may be transmitted"},
    {"transmit_switch_without_value", "transmit /text:1 a.txt\n",
     "?This switch does not take an argument"},
    {"transmit_needs_a_command", "transmit /pipe {}\n", "?Sorry, a command to send from is required"},
};

class DialogueRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DialogueRefusals, SayWhy)
{
    const RefusalCase &c = GetParam();
    Dialogue d;
    d.dir.write("a.txt", "a\n");
    d.dir.write("b.txt", "b\n");
    RunResult r = d.run("read x\n", "set host /pipe sh peer.sh",
                        std::string(c.script) + "if failure echo failed\n");
    EXPECT_EQ(problems(r), "");
    auto v = all_lines(r);
    EXPECT_TRUE(has_line(v, c.message)) << r.out;
    EXPECT_TRUE(has_line(v, "failed")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Dialogue, DialogueRefusals, ::testing::ValuesIn(refusals),
                         [](const auto &i) { return std::string(i.param.name); });

}  // namespace
