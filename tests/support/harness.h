// Test harness: run the built program with arguments, environment and input,
// on pipes or on a pseudo-terminal, each test in its own temporary directory;
// connect two copies over a socket pair or a pty pair through a relay that
// can drop or flip bytes.
#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

namespace qztest {

// A temporary directory removed with its contents when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &text) const;
    std::string read(const std::string &name) const;
};

// The regular files in a directory (links followed), by name.
std::set<std::string> files_in(const std::string &dir);

// A small file system of its own (a tmpfs of the given size) mounted on a temporary
// directory, for what a full disk does; mounted is false, and why says why, where it
// cannot be had (mounting needs root).
struct SmallDisk {
    TempDir dir;
    bool mounted = false;
    std::string why;
    explicit SmallDisk(const char *size = "512k");
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
};

// Keys as a terminal sends them.
namespace key {
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Return = "\r";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view CtrlH = "\b";
inline constexpr std::string_view CtrlC = "\x03";
inline constexpr std::string_view CtrlD = "\x04";
inline constexpr std::string_view CtrlR = "\x12";
inline constexpr std::string_view CtrlU = "\x15";
inline constexpr std::string_view CtrlW = "\x17";
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
}  // namespace key

// The program's prompt ends with this text.
inline constexpr std::string_view kPrompt = "C-Quenzo>";

struct RunResult {
    std::string out;     // standard output
    std::string err;     // standard error
    int status = -1;     // exit status, or 128+signal
    int signal = 0;      // the signal that ended it, 0 when it exited
    bool timed_out = false;
};

struct RunOptions {
    std::vector<std::string> args;                        // after argv[0]
    std::vector<std::pair<std::string, std::string>> env; // added to a clean environment
    std::string input;                                    // standard input text (run only)
    std::string cwd;                                      // working directory (default: home)
    std::string home;                                     // HOME (default: a fresh temp dir)
    std::string program = QZ_BINARY;                      // what to run
    std::string argv0;                                    // argv[0] (default: program)
    // Start the program through a symbolic link of this name made in a temp
    // dir ("telnet", "rlogin", "ftp", "http", "iqsd", "quenzo-sshsub" ...),
    // so that it takes the personality of that name.
    std::string personality;
    // Descriptors the child inherits: {descriptor number in the child, parent's descriptor}.
    std::vector<std::pair<int, int>> fds;
    // Above 0: a write past this many bytes of any file fails (EFBIG, its signal
    // ignored), as on a full disk.
    long file_size_limit = 0;
    int timeout_ms = 20000;
};

// Runs the program to its end without a terminal (no controlling tty,
// standard input a pipe closed after the input text).
RunResult run(const RunOptions &opt);

// Runs the program with commands on standard input, no terminal.
RunResult run_input(const std::string &input, std::vector<std::string> args = {});

// Runs a command file named on the command line: the text is written to
// "script.qz" in a fresh temp dir, which is also HOME and the working
// directory unless the options say otherwise; opt.args follow the file name.
RunResult run_script(const std::string &text, RunOptions opt = {});

// "" for a run that ended by itself without a signal or sanitizer report,
// else what went wrong (time-out, the signal, the report line).
std::string problems(const RunResult &r);

// The first sanitizer report line in a program's standard error, or "" when
// there is none (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer).
std::string sanitizer_report(std::string_view err);

// One case of a table of scripts: the command-file text and the whole standard output
// it must give.  The script-table suites share it, and check it with expect_script.
struct ScriptCase {
    const char *name;
    const char *text;
    const char *out;
};
inline void PrintTo(const ScriptCase &c, std::ostream *os) { *os << c.name; }
// Runs prefix, the text and "exit" as a command file: no problems, exactly the output.
void expect_script(const ScriptCase &c, const std::string &prefix = "");
// A readable name for one case of INSTANTIATE_TEST_SUITE_P: the case number, then
// the text with each run of characters other than letters and digits made one "_"
// ("3_se_x" for case 3, "se x\r"), cut to a readable length.
std::string case_name(size_t index, std::string_view text);
// The text with control characters shown as \r, \n, \t or \xNN, for case printers.
std::string visible(std::string_view text);

// Text helpers for program output.
std::string strip_escapes(std::string_view raw);             // drops ESC sequences, CR, BEL, NUL
std::vector<std::string> lines(std::string_view text);       // split at LF, CRs removed
bool has_line(const std::vector<std::string> &v, std::string_view line);
// Standard output then standard error, escapes stripped, as lines.
std::vector<std::string> all_lines(const RunResult &r);
// What a terminal of the given width would show: CR, BS, TAB, wrap, erase
// and cursor-movement sequences applied; one string per line, trailing blanks cut.
std::vector<std::string> render(std::string_view raw, int cols = 80, int rows = 24);

// The process side shared by Proc and Pty.
struct Child {
    pid_t pid = -1;
    bool exited = false;
    int status = -1;          // exit status, or 128+signal
    int termsig = 0;          // the signal that ended it, 0 when it exited
    bool reap();              // true once it has ended (does not wait)
    void signal(int sig);
    void kill_now();          // SIGKILL and reap
};

// A child process started with the harness environment. Output is collected
// while any of the waits below runs.
class Proc {
public:
    Proc() = default;
    ~Proc();
    Proc(const Proc &) = delete;
    Proc &operator=(const Proc &) = delete;

    // Starts on pipes; false when it could not start.
    bool start(const RunOptions &opt);
    pid_t pid() const { return ch_.pid; }
    bool running() const { return ch_.pid > 0 && !ch_.exited; }

    void send(std::string_view bytes);    // to standard input
    void close_input();
    bool expect(std::string_view text, int ms = 10000);  // in stdout past the mark; moves the mark
    bool expect_err(std::string_view text, int ms = 10000);
    const std::string &out() const { return out_; }
    const std::string &err() const { return err_; }
    void signal(int sig) { ch_.signal(sig); }
    // Waits for the end; exit status (128+signal), or -1 on time-out.
    int wait_exit(int ms = 10000);
    void kill_now() { ch_.kill_now(); }
    int termsig() const { return ch_.termsig; }

private:
    bool pump(int ms);                     // one poll round; false when nothing more can come
    Child ch_;
    int in_ = -1, outfd_ = -1, errfd_ = -1;
    std::string out_, err_;
    size_t out_mark_ = 0, err_mark_ = 0;
    std::vector<std::unique_ptr<TempDir>> keep_;  // home and link dirs, for the child's life
};

// The program on a pseudo-terminal: type keys, read what it shows.
class Pty {
public:
    // Starts at once; started() tells whether it did.
    explicit Pty(const RunOptions &opt, int rows = 24, int cols = 80);
    ~Pty();
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;

    bool started() const { return ch_.pid > 0; }
    pid_t pid() const { return ch_.pid; }
    bool running() const { return ch_.pid > 0 && !ch_.exited; }

    void send(std::string_view bytes);
    // Waits for the text in the output (escapes stripped) past the mark,
    // then moves the mark past it. False on time-out or when the program ended without it.
    bool expect(std::string_view text, int ms = 10000);
    void mark();                             // move the mark to the end of what was read
    const std::string &raw() const { return raw_; }   // everything read, escapes kept
    const std::string &text() const { return text_; }  // everything read, escapes stripped
    std::string since_mark() const;          // stripped text past the mark
    std::vector<std::string> screen() const { return render(raw_, cols_, rows_); }

    void resize(int rows, int cols);         // the child gets SIGWINCH
    void hangup();                           // close the terminal's master side: the child gets SIGHUP
    void signal(int sig) { ch_.signal(sig); }
    int wait_exit(int ms = 10000);           // exit status (128+signal), or -1 on time-out
    void kill_now() { ch_.kill_now(); }
    // The terminal's master side, for a relay to another copy (while it runs, the
    // waits above see nothing).
    int master_fd() const { return master_; }

    // Modes of the terminal now (readable after the program ended) and as
    // they were when it started, to check that the program restored them.
    termios modes() const;
    const termios &initial_modes() const { return initial_; }

private:
    bool pump(int ms);
    Child ch_;
    int master_ = -1, slave_ = -1;
    int rows_, cols_;
    std::string raw_;
    std::string text_;                       // raw_ stripped up to stripped_
    size_t stripped_ = 0;
    size_t mark_ = 0;                        // in text_
    termios initial_{};
    std::vector<std::unique_ptr<TempDir>> keep_;
};

// The program in a terminal of tmux, on a private socket of its own: keys are typed
// with send-keys and the screen is read with capture-pane, as a user would see it.
// The terminal has no status line and no alternate screen (what a program leaves on
// the screen stays), and the pane stays after the program ends. The tmux server,
// and with it the program, is killed when the object goes.
class Tmux {
public:
    static bool available();                 // tmux is installed
    explicit Tmux(const RunOptions &opt, int rows = 24, int cols = 80);
    ~Tmux();
    Tmux(const Tmux &) = delete;
    Tmux &operator=(const Tmux &) = delete;

    bool started() const { return ok_; }
    void type(std::string_view text);        // the text as typed, no key names
    void key(const std::string &name);       // a key by its tmux name: "Enter", "C-l"
    std::string screen();                    // what the terminal shows, one line each
    // Waits until the screen shows the text; false after ms.
    bool wait_screen(std::string_view text, int ms = 10000);
    bool program_ended();                    // the program in the pane has ended

private:
    RunResult tmux(std::vector<std::string> args);
    TempDir dir_, locks_;
    std::string sock_;
    bool ok_ = false;
    std::vector<std::pair<std::string, std::string>> env_;
};

// Waits up to ms for the process to block in a wait with a time limit (PAUSE, a
// sleep, a timed read), as opposed to the unlimited wait for the next command; true
// once it is there. For a signal test that must not signal before the wait begins.
bool wait_in_timed_wait(pid_t pid, int ms = 10000);
// Waits up to ms for the process to block in a wait without a time limit, as for the
// next command once the commands before it are done (their output may still sit in a
// buffer); true once it is there.
bool wait_for_next_command(pid_t pid, int ms = 10000);

// Whether two terminal mode sets agree in what a program may change.
bool same_modes(const termios &a, const termios &b);

// Two connected descriptors; closed when the object goes.
struct FdPair {
    int a = -1, b = -1;
    FdPair() = default;
    ~FdPair();
    FdPair(const FdPair &) = delete;
    FdPair &operator=(const FdPair &) = delete;
    void close_a();
    void close_b();
};
bool socket_pair(FdPair &p);                 // AF_UNIX stream socket pair
// Loopback TCP for server fixtures: a port that was free a moment ago, a
// connection to 127.0.0.1 (-1 when nothing listens), and a bounded wait for a
// server (started as a Proc) to accept connections.
int free_port();
int listen_local(int *port);   // a listening socket on 127.0.0.1, its port in *port; -1 failed
int connect_local(int port);
bool wait_listening(int port, int ms = 10000);
// Reads until n bytes have come, the descriptor ends, or ms pass.
std::string read_bytes(int fd, size_t n, int ms = 10000);

// A program argument vector, arg0 and then args, for the in-process parsers that read
// xargv and xargc; the words live as long as the object.
struct ArgVector {
    std::vector<std::string> words;
    std::vector<char *> argv;
    char **set(std::vector<std::string> args, const char *arg0 = "quenzo");
    int count() const { return (int)words.size(); }
};

// A pseudo-terminal for a copy of the program to open as its line by name.
struct PtyLine {
    int master = -1;
    int slave = -1;                          // held open so the master never reads EIO
    std::string slave_name;                  // e.g. "/dev/pts/7"
    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;
    bool open();                             // raw modes on the slave
};

// What the relay does to one direction of the stream.
struct Fault {
    size_t after = 0;      // pass this many bytes untouched first
    size_t drop_every = 0; // then drop every n-th byte (0: never)
    size_t flip_every = 0; // then flip the low bit of every n-th byte (0: never)
    size_t max_faults = 0; // stop after this many faults (0: no limit)
    // Pass only packets (from a Ctrl-A through the next CR); the rest, what the
    // program shows between transfers, is kept as chatter instead of being typed
    // at the other side.
    bool packets_only = false;
    size_t cut_after = 0;  // pass nothing more after this many bytes (0: never)
    size_t rate = 0;       // pass at most this many bytes a second (0: no limit), a slow line
    // When this direction's source ends (the program there died), end the other
    // side's connection too, as a direct connection would, instead of leaving it a
    // silent wire.
    bool pass_end = false;
    // Put this system id in place of the one in the Send-Init parameters passing this
    // way (a copy of another system type, as the other side sees it); empty: none.
    std::string sysid{};
};

// Copies bytes both ways between two descriptors on a thread, applying a
// fault to each direction. Joins its thread when stopped or destroyed.
class Relay {
public:
    Relay() = default;
    ~Relay();
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;
    bool start(int fd1, int fd2, Fault one_to_two = {}, Fault two_to_one = {});
    void stop();
    size_t passed(int dir) const { return dir == 0 ? n_[0].load() : n_[1].load(); }
    size_t faults(int dir) const { return dir == 0 ? f_[0].load() : f_[1].load(); }
    std::string chatter(int dir) const;   // what packets_only kept back, so far
    // Waits until the chatter of one direction holds the text; false after ms.
    bool wait_chatter(int dir, std::string_view text, int ms = 10000) const;

private:
    void loop();
    int fd_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
    Fault fault_[2];
    std::atomic<size_t> n_[2]{}, f_[2]{};
    bool inpkt_[2] = {false, false};
    std::string held_[2];   // a packet being gathered for a sysid rewrite
    mutable std::mutex mu_;
    std::string chatter_[2];
    std::thread t_;
};

// Two copies joined by a stream through a relay: each copy has its end of
// the stream as descriptor `fd`, and the relay applies the faults. Or joined over two pseudo-terminals: each copy opens its own pty's slave
// by the name put in place of "{line}" in its arguments, and the relay
// copies between the two masters.
class Linked {
    // First, so that they close last: after the copies end and the relay stops.
    FdPair a_side_, b_side_;
    PtyLine a_line_, b_line_;

public:
    bool start(const RunOptions &a_opt, const RunOptions &b_opt, int fd = 3,
               Fault a_to_b = {}, Fault b_to_a = {});
    bool start_over_ptys(const RunOptions &a_opt, const RunOptions &b_opt,
                         Fault a_to_b = {}, Fault b_to_a = {});
    Relay relay;
    Proc a, b;
};

// Random bytes from a seed, the same for the same seed.
std::string random_bytes(size_t n, unsigned seed);

// A tree that walks must take as it stands: d/beside.txt and d/tree with f1.txt,
// sub/f2.txt, links a -> .. and sub/back -> .. out of it and back up, me -> me, the
// empty directories empty and sub/emptier, a directory named "~" holding inner.txt,
// and a file ~qznouser9 (a user that does not exist). The regular files hold their
// own names and a line end.
void make_link_tree(const TempDir &d);
// The regular files and directories below dir, each by its path relative to dir
// (directories with a trailing "/"); links are neither entered nor listed.
std::set<std::string> tree_of(const std::string &dir);

// Two copies for file transfers, each in remote mode on its own terminal, the
// receiver in rdir and the sender in sdir; between transfers each sits at its prompt,
// and during one a relay carries only the packets between the two terminals.
struct TransferPair {
    TempDir rdir, sdir;
    std::unique_ptr<Pty> rcv, snd;
    std::unique_ptr<Relay> relayp = std::make_unique<Relay>();
    // Added to the receiver's and the sender's environment.
    std::vector<std::pair<std::string, std::string>> renv, senv;
    Relay &relay() { return *relayp; }
    // Starts both at their prompts.
    bool start();
    // Gives both copies the same command (a setting) at their prompts.
    bool both(const std::string &cmd);
    // Types the two commands, then relays; true when both sides came back to their
    // prompt within ms.
    bool run(const std::string &rcmd, const std::string &scmd, Fault s2r = {}, Fault r2s = {},
             int ms = 30000);
    // What both sides showed during the last run.
    std::string said() const { return relayp->chatter(0) + relayp->chatter(1); }
    // Ends both copies; their exit statuses (transfer failures show in the bits).
    std::pair<int, int> finish();
};

// What a plain Telnet peer sees of in: the data, without the option requests (IAC WILL,
// WONT, DO or DONT and an option; IAC SB ... IAC SE); a doubled 255 stays doubled. With
// refusals, the answers that refuse every request (WONT for DO, DONT for WILL) are added.
std::string telnet_data(const std::string &in, std::string *refusals = nullptr);

}  // namespace qztest
