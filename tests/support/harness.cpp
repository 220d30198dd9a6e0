// Test harness: child processes on pipes or a pseudo-terminal with captured
// output and bounded waits, text rendering, descriptor pairs and a fault relay.
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qztest {

using Clock = std::chrono::steady_clock;

// Starts programs under test, feeds them input and gathers what they print. Proc uses pipes, Pty a
// pseudo-terminal and Tmux a pane of its own tmux server; Proc and Pty share prepare, child_exec
// and the loops wait_end, wait_text and send_all. Those loops call the object's pump, which reaps
// the child and moves its output into strings, so output arrives only while a test waits, sends or
// pumps. Relay works otherwise: its own thread carries bytes between two descriptors and adds
// faults on the way. The rest turns raw output into comparable text and builds sockets, lines and
// file trees for the tests.
static int ms_left(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : (int)left;
}

static void close_fd(int &fd)
{
    // Resetting the caller's variable to -1 makes a second close harmless; the old number could by
    // then belong to another open file.
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Decodes a wait status the way a shell reports it.
static int decode_status(int st)
{
    // A child killed by SIGKILL, signal 9, gives 137.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

TempDir::TempDir()
{
    // mkdtemp writes the chosen name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/qztest.XXXXXX";
    const char *p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // When mkdtemp failed, path is the shared /tmp itself, which must not be removed. The
    // error_code form reports trouble without throwing out of a destructor.
    if (path != "/tmp")
        std::filesystem::remove_all(path, ec);
}

SmallDisk::SmallDisk(const char *size)
{
    // Exactly one of two things results: mounted is set, or why says what prevented it, so a test
    // can skip with a reason.
    std::string opts = std::string("size=") + size;
    if (geteuid() != 0)
        why = "mounting a small tmpfs needs root";
    else if (mount("tmpfs", dir.path.c_str(), "tmpfs", 0, opts.c_str()) != 0)
        why = std::string("cannot mount a tmpfs: ") + strerror(errno);
    else
        mounted = true;
}

SmallDisk::~SmallDisk()
{
    // Runs before dir's own destructor, which then removes a plain directory. MNT_DETACH lets the
    // unmount succeed while files on it are still open.
    if (mounted)
        umount2(dir.path.c_str(), MNT_DETACH);
}

void TempDir::write(const std::string &name, const std::string &text) const
{
    std::ofstream f(file(name), std::ios::binary);
    f << text;
}

std::string TempDir::read(const std::string &name) const
{
    std::ifstream f(file(name), std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    // A file that cannot be opened reads as "", the same as an empty one.
    return ss.str();
}

std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty set. Only names of
    // regular files are kept, without their path.
    for (const auto &e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec))
            names.insert(e.path().filename().string());
    return names;
}

// Everything a child needs, built before fork so that the child only calls
// dup2, close, chdir and execve (the test process may have threads).
struct Launch {
    std::string exe, cwd;
    std::vector<std::string> argv, envv;
    // Pointers into the strings of argv and envv above, so those vectors must not change, nor the
    // struct be copied for use, once prepare has filled these.
    std::vector<char *> argp, envp;
    // Each pair is the number the child shall see, then the descriptor open in this process.
    std::vector<std::pair<int, int>> fds;
    long fsize = 0;
};

static bool names_lock_dir(const std::vector<std::pair<std::string, std::string>> &env)
{
    return std::any_of(env.begin(), env.end(), [](auto &e) { return e.first == "QZ_LOCKDIR"; });
}

static bool prepare(const RunOptions &opt, const char *term,
                    std::vector<std::unique_ptr<TempDir>> &keep, Launch &l)
{
    std::string home = opt.home;
    if (home.empty()) {
        // Temporary directories go into keep, owned by the caller, because the child uses them
        // long after this function returns.
        keep.push_back(std::make_unique<TempDir>());
        home = keep.back()->path;
    }
    l.exe = opt.program;
    std::string a0 = opt.argv0.empty() ? opt.program : opt.argv0;
    if (!opt.personality.empty()) {
        keep.push_back(std::make_unique<TempDir>());
        // The program is started through a link with the chosen name, for one that acts by the
        // name it is called by. An explicit argv0 still decides what argv[0] says.
        std::string link = keep.back()->file(opt.personality);
        if (symlink(opt.program.c_str(), link.c_str()) != 0)
            return false;
        l.exe = link;
        if (opt.argv0.empty())
            a0 = link;
    }
    l.cwd = opt.cwd.empty() ? home : opt.cwd;
    l.fsize = opt.file_size_limit;
    l.argv.push_back(a0);
    for (auto &a : opt.args)
        l.argv.push_back(a);

    // A clean environment; the sanitizers' settings pass through so that a
    // child reports the way the suite was asked to (leak checks included).
    std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", "/usr/local/bin:/usr/bin:/bin"}, {"HOME", home}, {"TERM", term}};
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char *v = getenv(name))
            env.push_back({name, v});
    }
    // Line locks in a directory of the child's own, unless the test names one: a lock
    // left by a copy killed in another test, its pid soon another process's, must not
    // hold a pty of the same number here.
    if (!names_lock_dir(opt.env)) {
        keep.push_back(std::make_unique<TempDir>());
        env.push_back({"QZ_LOCKDIR", keep.back()->path});
    }
    // A value from the test replaces the default in place. Two entries of one name would leave it
    // to the program which one counts.
    for (auto &e : opt.env) {
        auto it = std::find_if(env.begin(), env.end(), [&](auto &x) { return x.first == e.first; });
        if (it != env.end())
            it->second = e.second;
        else
            env.push_back(e);
    }
    for (auto &e : env)
        l.envv.push_back(e.first + "=" + e.second);
    // Taken only now that both vectors are complete; a later push_back could move the strings and
    // leave these pointers dangling.
    for (auto &s : l.argv)
        l.argp.push_back(s.data());
    l.argp.push_back(nullptr);
    for (auto &s : l.envv)
        l.envp.push_back(s.data());
    l.envp.push_back(nullptr);
    l.fds = opt.fds;
    return true;
}

// In the child: place the inherited descriptors, close the rest, exec.
[[noreturn]] static void child_exec(Launch &l)
{
    // Sources are first copied to numbers from 512 up, then put in place. For the pairs {3,4} and
    // {4,3} a direct dup2(4, 3) would destroy the old 3 before the second pair could use it.
    int moved[64];
    size_t n = std::min<size_t>(l.fds.size(), 64);
    for (size_t i = 0; i < n; i++)
        moved[i] = fcntl(l.fds[i].second, F_DUPFD, 512);
    for (size_t i = 0; i < n; i++)
        dup2(moved[i], l.fds[i].first);
    // Removes the high copies and whatever else was open below 1024. The wanted ones survive
    // execve because dup2 leaves close-on-exec off; 0 to 2 were set by the caller.
    for (int fd = 3; fd < 1024; fd++) {
        bool wanted = false;
        for (size_t i = 0; i < n; i++)
            wanted = wanted || l.fds[i].first == fd;
        if (!wanted)
            close(fd);
    }
    // The parent ignores SIGPIPE, and an ignored signal stays ignored across execve, so the
    // program would otherwise not start with the usual behaviour.
    signal(SIGPIPE, SIG_DFL);
    if (l.fsize > 0) {
        // Ignored, so that a write past the limit fails with EFBIG instead of killing the program.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {};
        getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = (rlim_t)l.fsize;
        // Status 126 means the setup failed, 127 that execve did.
        if (setrlimit(RLIMIT_FSIZE, &rl) != 0)
            _exit(126);
    }
    if (chdir(l.cwd.c_str()) != 0)
        _exit(126);
    execve(l.exe.c_str(), l.argp.data(), l.envp.data());
    _exit(127);
}

// Reads what is waiting on a non-blocking descriptor; false at end of file or error.
static bool drain(int fd, std::string &into)
{
    char buf[4096];
    for (;;) {
        // Goes on until the descriptor has nothing more, so it must be non-blocking; a blocking
        // one would stall the test here.
        ssize_t k = read(fd, buf, sizeof buf);
        if (k > 0) {
            into.append(buf, k);
            continue;
        }
        // An interrupted read counts as still open; the bytes are picked up at the next pump.
        if (k < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        return false;
    }
}

/* ---- the process side ---- */

bool Child::reap()
{
    // Collects the status once. After that the kernel may give the pid to another process, so
    // exited guards this and the kills below.
    if (!exited && pid > 0) {
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid) {
            exited = true;
            status = decode_status(st);
            termsig = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
        }
    }
    return exited;
}

void Child::signal(int sig)
{
    if (pid > 0 && !exited)
        ::kill(pid, sig);
}

void Child::kill_now()
{
    if (pid > 0 && !exited) {
        ::kill(pid, SIGKILL);
        int st;
        // Waits without a limit, which SIGKILL makes short. A child that had already ended by
        // itself keeps its true status here.
        if (waitpid(pid, &st, 0) == pid)
            status = decode_status(st);
        exited = true;
    }
}

// Waits for the child's end while pump(ms) collects its output.
template <class Pump>
static int wait_end(Child &c, int ms, Pump pump)
{
    // The slices of at most 50 ms let pump notice the child's end even when it prints nothing. A
    // child still running at the deadline gives -1 and is not killed.
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!c.exited && ms_left(deadline) > 0)
        pump(std::min(ms_left(deadline), 50));
    if (c.exited)
        pump(0);   // what it wrote last
    return c.exited ? c.status : -1;
}

// Waits for want in text() past mark and moves the mark past it; pump(ms)
// collects more and is false when nothing more can come.
template <class Text, class Pump>
static bool wait_text(Text text, size_t &mark, std::string_view want, int ms, Pump pump)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    // The text is searched before the clock is read, so a limit of 0 still finds what has already
    // arrived. After pump reports the end, one more search covers the last bytes.
    for (bool more = true;;) {
        const std::string &t = text();
        size_t at = t.find(want, mark);
        if (at != std::string::npos) {
            // A match is used up: with "ab ab" collected, two waits for "ab" leave the mark at 2
            // and then at 5, and a third finds nothing.
            mark = at + want.size();
            return true;
        }
        int left = ms_left(deadline);
        if (left == 0 || !more)
            return false;
        more = pump(std::min(left, 50));
    }
}

// Writes all bytes to a non-blocking descriptor, collecting output
// meanwhile so that the child can go on reading; false when it stopped reading.
template <class Pump>
static bool send_all(int fd, std::string_view bytes, Pump pump)
{
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!bytes.empty() && fd >= 0 && ms_left(deadline) > 0) {
        // A write may take only part of the bytes; the rest is tried again at once.
        ssize_t k = write(fd, bytes.data(), bytes.size());
        if (k > 0) {
            bytes.remove_prefix(k);
            continue;
        }
        if (k < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        // The pipe is full: wait up to 10 ms for room, then collect output, since a child blocked
        // on its own full output would never read more input.
        pollfd p = {fd, POLLOUT, 0};
        poll(&p, 1, 10);
        pump(0);
    }
    return true;
}

/* ---- Proc ---- */

Proc::~Proc()
{
    // The child must be dead before the members go, as keep_ then removes the directories it was
    // using.
    kill_now();
    close_fd(in_);
    close_fd(outfd_);
    close_fd(errfd_);
}

bool Proc::start(const RunOptions &opt)
{
    Launch l;
    if (!prepare(opt, "dumb", keep_, l))
        return false;
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps these ends out of children started by other threads; a stray copy of a write
    // end would hold back the end of file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
        return false;
    ::signal(SIGPIPE, SIG_IGN);
    ch_.pid = fork();
    if (ch_.pid == 0) {
        setsid();   // no controlling terminal
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        child_exec(l);
    }
    // The parent gives up the child's ends. Were out[1] left open here, outfd_ would never reach
    // end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    outfd_ = out[0];
    errfd_ = err[0];
    if (ch_.pid < 0) {
        close_fd(in_);
        close_fd(outfd_);
        close_fd(errfd_);
        return false;
    }
    // drain and send_all rely on calls that return at once when there is nothing to read or no
    // room to write.
    fcntl(in_, F_SETFL, O_NONBLOCK);
    fcntl(outfd_, F_SETFL, O_NONBLOCK);
    fcntl(errfd_, F_SETFL, O_NONBLOCK);
    return true;
}

bool Proc::pump(int ms)
{
    if (ch_.exited || ch_.reap())
        ms = 0;   // collect what is left without waiting
    pollfd fds[2] = {{outfd_, POLLIN, 0}, {errfd_, POLLIN, 0}};
    if (outfd_ < 0 && errfd_ < 0) {
        if (ch_.exited)
            return false;
        // Both outputs are closed but the child lives on, so a short sleep stands in for poll and
        // keeps the callers' loops from spinning.
        poll(nullptr, 0, std::min(ms, 20));
        return true;
    }
    if (poll(fds, 2, ms) < 0 && errno != EINTR)
        return false;
    // A closed descriptor is -1, which poll skips. A hangup sets revents as well, so drain gets to
    // see the end of file.
    if (outfd_ >= 0 && fds[0].revents && !drain(outfd_, out_))
        close_fd(outfd_);
    if (errfd_ >= 0 && fds[1].revents && !drain(errfd_, err_))
        close_fd(errfd_);
    // Stays true after the child's end while a pipe is still open, so its last output is not
    // missed.
    return !(ch_.exited && outfd_ < 0 && errfd_ < 0);
}

void Proc::send(std::string_view bytes)
{
    // After a write error the input is closed and in_ is -1, so later sends return without
    // writing.
    if (!send_all(in_, bytes, [this](int ms) { return pump(ms); }))
        close_fd(in_);
}

void Proc::close_input()
{
    close_fd(in_);
}

bool Proc::expect(std::string_view text, int ms)
{
    return wait_text([this]() -> const std::string & { return out_; }, out_mark_, text, ms,
                     [this](int t) { return pump(t); });
}

bool Proc::expect_err(std::string_view text, int ms)
{
    // Standard error has a mark of its own; waiting on one stream does not move the other's place.
    return wait_text([this]() -> const std::string & { return err_; }, err_mark_, text, ms,
                     [this](int t) { return pump(t); });
}

int Proc::wait_exit(int ms)
{
    return wait_end(ch_, ms, [this](int t) { return pump(t); });
}

RunResult run(const RunOptions &opt)
{
    RunResult r;
    Proc p;
    if (!p.start(opt))
        return r;
    // send collects output as it writes, so large input and large output cannot block each other.
    // Closing afterwards gives the program its end of input.
    p.send(opt.input);
    p.close_input();
    r.status = p.wait_exit(opt.timeout_ms);
    if (r.status < 0) {
        r.timed_out = true;
        p.kill_now();
    }
    // After a timeout the signal would be the harness's own SIGKILL, so it is not reported as the
    // program's.
    r.signal = r.timed_out ? 0 : p.termsig();
    r.out = p.out();
    r.err = p.err();
    return r;
}

RunResult run_input(const std::string &input, std::vector<std::string> args)
{
    RunOptions o;
    o.input = input;
    o.args = std::move(args);
    return run(o);
}

RunResult run_script(const std::string &text, RunOptions opt)
{
    TempDir dir;
    dir.write("script.qz", text);
    // The script's path goes first, so the caller's arguments follow it on the command line.
    opt.args.insert(opt.args.begin(), dir.file("script.qz"));
    // run returns only after the child has ended or been killed, so dir may serve as home and
    // working directory.
    if (opt.home.empty())
        opt.home = dir.path;
    if (opt.cwd.empty())
        opt.cwd = dir.path;
    return run(opt);
}

/* ---- a program in a terminal of tmux ---- */

static const char *const kTmux = "/usr/bin/tmux";

bool Tmux::available() { return access(kTmux, X_OK) == 0; }

RunResult Tmux::tmux(std::vector<std::string> args)
{
    RunOptions o;
    o.program = kTmux;
    // The private socket and configuration file give each object its own server, apart from one
    // the user may be running.
    o.args = {"-S", sock_, "-f", dir_.file("tmux.conf")};
    o.args.insert(o.args.end(), args.begin(), args.end());
    o.env = env_;
    o.home = dir_.path;
    o.timeout_ms = 10000;
    return run(o);
}

Tmux::Tmux(const RunOptions &opt, int rows, int cols)
{
    if (!available())
        return;
    sock_ = dir_.file("sock");
    // remain-on-exit keeps the pane after the program ends, so its last screen can be read and
    // program_ended() has a pane to ask about. Without the status line the program gets every row.
    dir_.write("tmux.conf", "set -g status off\nset -g alternate-screen off\n"
                            "set -g remain-on-exit on\nset -g history-limit 0\n");
    env_ = opt.env;
    env_.push_back({"HOME", opt.home.empty() ? dir_.path : opt.home});
    // prepare would otherwise make a lock directory that lasts for one tmux command only, while
    // the program in the pane keeps running after it.
    if (!names_lock_dir(env_))   // one that outlives the tmux commands
        env_.push_back({"QZ_LOCKDIR", locks_.path});
    std::vector<std::string> a = {"new-session", "-d", "-x", std::to_string(cols), "-y",
                                  std::to_string(rows), "-c", opt.cwd.empty() ? dir_.path : opt.cwd,
                                  opt.program};
    a.insert(a.end(), opt.args.begin(), opt.args.end());
    ok_ = tmux(a).status == 0;
}

Tmux::~Tmux()
{
    if (ok_)
        tmux({"kill-server"});
}

// With -l the text is typed letter by letter, so "Enter" is five characters here but the Enter key
// in key().
void Tmux::type(std::string_view text) { tmux({"send-keys", "-l", std::string(text)}); }

void Tmux::key(const std::string &name) { tmux({"send-keys", name}); }

std::string Tmux::screen() { return tmux({"capture-pane", "-p"}).out; }

bool Tmux::wait_screen(std::string_view text, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Each look runs a tmux command, and the first comes before the deadline is tested, so ms
        // may be 0.
        if (screen().find(text) != std::string::npos)
            return true;
        if (ms_left(deadline) == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms_left(deadline), 50)));
    }
}

bool Tmux::program_ended() { return tmux({"display-message", "-p", "#{pane_dead}"}).out == "1\n"; }

std::string case_name(size_t index, std::string_view text)
{
    // The leading index keeps names unique even when the texts reduce to the same letters. Each
    // run of other characters becomes one underscore: index 3 with "a + b" gives 3_a_b.
    std::string name = std::to_string(index);
    bool gap = true;
    for (char c : text) {
        if (name.size() >= 48)
            break;
        if (std::isalnum((unsigned char)c)) {
            if (gap)
                name += '_';
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

std::string visible(std::string_view text)
{
    std::string v;
    for (char c : text) {
        // The unsigned value matters: as a negative char, a byte above 127 would count as below 32
        // and be escaped. Such bytes pass unchanged, while ESC becomes \x1B.
        unsigned char u = (unsigned char)c;
        if (c == '\r')
            v += "\\r";
        else if (c == '\n')
            v += "\\n";
        else if (c == '\t')
            v += "\\t";
        else if (u < 32 || u == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            v += hex;
        } else
            v += c;
    }
    return v;
}

// The system call a blocked process is in, from /proc: its number and first
// arguments, or an empty list when it is running or cannot be read.
static std::vector<unsigned long long> blocked_call(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string word;
    std::vector<unsigned long long> v;
    while (in >> word && v.size() < 4) {
        if (word == "running")
            return {};
        // Base 0 reads both the decimal call number and the arguments written with 0x.
        v.push_back(std::strtoull(word.c_str(), nullptr, 0));
    }
    return v;
}

// Waits up to ms for the process to block in poll or ppoll with (timed) or without a
// time limit.
static bool wait_in_poll(pid_t pid, int ms, bool timed)
{
#if defined(__x86_64__)
    constexpr unsigned long long poll_nr = 7, ppoll_nr = 271;
#elif defined(__aarch64__)
    // This machine type has no poll call, only ppoll, so poll's number is set to a value that
    // matches no call.
    constexpr unsigned long long poll_nr = ~0ULL, ppoll_nr = 73;
#else
    constexpr unsigned long long poll_nr = ~0ULL, ppoll_nr = ~0ULL;
#endif
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Four entries are the call number and three arguments, so c[3] is the third one. A
        // process blocked outside a system call gives fewer and never matches. The cast to int
        // turns a limit passed as 0xffffffff back into -1.
        auto c = blocked_call(pid);
        // poll's third argument is its time limit, -1 for none; ppoll's a pointer to one.
        if (c.size() == 4 && ((c[0] == poll_nr && ((int)c[3] >= 0) == timed) ||
                              (c[0] == ppoll_nr && (c[3] != 0) == timed)))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        struct pollfd none {};
        poll(&none, 0, 10);
    }
}

bool wait_in_timed_wait(pid_t pid, int ms) { return wait_in_poll(pid, ms, true); }

// A poll without a time limit is taken to mean that the program is idle and waiting for input.
bool wait_for_next_command(pid_t pid, int ms) { return wait_in_poll(pid, ms, false); }

void expect_script(const ScriptCase &c, const std::string &prefix)
{
    // The added exit makes the script end by itself, and c.text must end in a newline for it to be
    // a line of its own.
    RunResult r = run_script(prefix + c.text + "exit\n");
    EXPECT_EQ(problems(r), "");
    EXPECT_EQ(r.out, c.out) << r.err;
}

std::string problems(const RunResult &r)
{
    // Tested first because a timed-out run also has a negative status, which would read as "did
    // not start" below. The sanitizer's line comes before the signal, as it says more about the
    // cause.
    if (r.timed_out)
        return "timed out";
    std::string rep = sanitizer_report(r.err);
    if (!rep.empty())
        return rep;
    if (r.signal)
        return "ended by signal " + std::to_string(r.signal);
    if (r.status < 0)
        return "did not start";
    return "";
}

std::string sanitizer_report(std::string_view err)
{
    static constexpr std::string_view marks[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: UndefinedBehaviorSanitizer"};
    for (auto m : marks) {
        size_t at = err.find(m);
        if (at != std::string_view::npos) {
            // Widens the match to its whole line. The marks are tried in their listed order, so
            // the report is not always the earliest one in the text.
            size_t start = err.rfind('\n', at);
            start = start == std::string_view::npos ? 0 : start + 1;
            size_t end = err.find('\n', at);
            return std::string(err.substr(start, end == std::string_view::npos ? end : end - start));
        }
    }
    return "";
}

/* ---- text ---- */

// Length of the escape sequence at raw[i] (raw[i] is ESC), or 0 when it is unfinished.
static size_t escape_length(std::string_view raw, size_t i)
{
    if (i + 1 >= raw.size())
        return 0;
    char c = raw[i + 1];
    if (c == '[') {
        // A control sequence ends at the first byte from 0x40 to 0x7e: ESC [ 12;5H is 7 bytes
        // long, with H as the last.
        for (size_t j = i + 2; j < raw.size(); j++)
            if (raw[j] >= 0x40 && raw[j] <= 0x7e)
                return j - i + 1;
        return 0;
    }
    if (c == ']') {   // operating-system command: ends with BEL or ESC backslash
        for (size_t j = i + 2; j < raw.size(); j++) {
            if (raw[j] == '\a')
                return j - i + 1;
            if (raw[j] == '\x1b' && j + 1 < raw.size() && raw[j + 1] == '\\')
                return j - i + 2;
        }
        return 0;
    }
    if (c == '(' || c == ')')   // character-set designation: one more byte
        return i + 2 < raw.size() ? 3 : 0;
    // Any other escape counts as two bytes, such as ESC 7.
    return 2;
}

// Appends raw[from..] to out without escapes, CR, BEL and NUL; stops before an
// unfinished escape sequence and returns where it stopped.
static size_t strip_into(std::string_view raw, size_t from, std::string &out)
{
    size_t i = from;
    for (; i < raw.size(); i++) {
        char c = raw[i];
        if (c == '\x1b') {
            size_t n = escape_length(raw, i);
            if (n == 0)
                break;   // unfinished: wait for the rest
            // One less than the length, since the loop adds the last step itself.
            i += n - 1;
        } else if (c != '\r' && c != '\a' && c != '\0') {
            out += c;
        }
    }
    // The caller passes this back as from when raw has grown, so nothing is appended twice. If raw
    // ends "ab ESC [", 2 comes back, and once "1mc" has arrived the sequence is skipped whole and
    // only c is added.
    return i;
}

std::string strip_escapes(std::string_view raw)
{
    std::string s;
    // With no later call to finish it, an incomplete sequence at the end is dropped.
    strip_into(raw, 0, s);
    return s;
}

std::vector<std::string> lines(std::string_view text)
{
    std::vector<std::string> v;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            v.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // A last line without a newline still counts, but a final newline adds no empty line:
    // "a\n\nb\n" gives a, an empty line and b.
    if (!cur.empty())
        v.push_back(cur);
    return v;
}

bool has_line(const std::vector<std::string> &v, std::string_view line)
{
    return std::find(v.begin(), v.end(), line) != v.end();
}

std::vector<std::string> all_lines(const RunResult &r)
{
    // Standard output comes first, then standard error; the order in which the two were written is
    // not kept.
    std::vector<std::string> v = lines(strip_escapes(r.out));
    for (auto &l : lines(strip_escapes(r.err)))
        v.push_back(l);
    return v;
}

// Numeric parameter k of a CSI sequence body ("12;5"), or dflt.
static int csi_param(std::string_view body, int k, int dflt)
{
    int idx = 0, val = -1;
    for (char c : body) {
        if (c == ';') {
            if (idx == k)
                break;
            idx++;
            val = -1;
        } else if (c >= '0' && c <= '9' && idx == k) {
            val = (val < 0 ? 0 : val * 10) + (c - '0');
        }
    }
    // An absent parameter and a 0 both give the default, as terminals read them. In "12;5"
    // parameter 1 is 5 and parameter 2 is dflt.
    return val <= 0 ? dflt : val;
}

std::vector<std::string> render(std::string_view raw, int cols, int rows)
{
    // Holds the rows that scrolled off as well as the screen. r counts from the oldest row, and c
    // may equal cols after a character in the last column.
    std::vector<std::string> scr(1);
    size_t r = 0;
    int c = 0;
    auto line = [&]() -> std::string & {
        // Rows come into being when the cursor reaches them. Adding rows can move the strings, so
        // a reference from here must not be used after scr changes.
        while (scr.size() <= r)
            scr.emplace_back();
        return scr[r];
    };
    // The first row still on the screen: with 30 rows stored and 24 shown it is 6. Cursor moves
    // count from here, so they cannot reach scrolled-off rows.
    auto top = [&]() { return scr.size() > (size_t)rows ? scr.size() - rows : 0; };
    for (size_t i = 0; i < raw.size(); i++) {
        unsigned char ch = raw[i];
        if (ch == '\x1b') {
            size_t n = escape_length(raw, i);
            if (n == 0)
                break;
            std::string_view seq = raw.substr(i, n);
            i += n - 1;
            if (seq.size() < 3 || seq[1] != '[')
                continue;
            char fin = seq.back();
            std::string_view body = seq.substr(2, seq.size() - 3);
            std::string &l = line();
            switch (fin) {
            case 'K': {
                // 0 cuts the line from the cursor on, 1 blanks it up to and including the cursor,
                // 2 empties it.
                int mode = csi_param(body, 0, 0);
                if (body.empty() || body == "0")
                    mode = 0;
                if (mode == 0 && (size_t)c < l.size())
                    l.resize(c);
                else if (mode == 1)
                    for (int k = 0; k <= c && (size_t)k < l.size(); k++)
                        l[k] = ' ';
                else if (mode == 2)
                    l.clear();
                break;
            }
            case 'J':
                if (body == "2" || body == "3") {
                    scr.assign(1, "");   // the cursor keeps its column, as on a terminal
                    r = 0;
                } else {
                    if ((size_t)c < l.size())
                        l.resize(c);
                    scr.resize(std::max(r + 1, (size_t)1));
                }
                break;
            case 'C': c = std::min(cols - 1, c + csi_param(body, 0, 1)); break;
            case 'D': c = std::max(0, c - csi_param(body, 0, 1)); break;
            case 'A': r = (size_t)std::max<long>((long)top(), (long)r - csi_param(body, 0, 1)); break;
            case 'B': r += csi_param(body, 0, 1); break;
            case 'H':
            case 'f':
                // Positions count from 1 and start at the screen's top: "12;5" with top 6 gives
                // row 17 and column 4. Without parameters the cursor goes to the top left.
                r = top() + csi_param(body, 0, 1) - 1;
                c = csi_param(body, 1, 1) - 1;
                break;
            default: break;   // colours and modes change nothing visible here
            }
            continue;
        }
        switch (ch) {
        case '\r': c = 0; break;
        // Keeps the column; the move to the left edge comes from the CR that precedes it.
        case '\n': r++; line(); break;
        case '\b': if (c > 0) c--; break;
        // Moves to the next multiple of 8, so 3 goes to 8 and 8 to 16, but not past the last
        // column.
        case '\t': c = std::min(cols - 1, (c / 8 + 1) * 8); break;
        case '\a':
        case '\0': break;
        default:
            if (ch < 0x20 || ch == 0x7f)
                break;
            // The wrap waits for the next printable character, so a line that exactly fills the
            // width and then ends in CR LF is not followed by an empty row.
            if (c >= cols) {
                r++;
                c = 0;
            }
            std::string &l = line();
            // A cursor moved beyond the line's end leaves a gap, filled with spaces here.
            if (l.size() <= (size_t)c)
                l.resize(c + 1, ' ');
            l[c++] = (char)ch;
        }
    }
    // Trailing spaces and empty rows at the bottom are cut, so expected text need not be padded to
    // the screen size. One row is left even for an empty screen.
    for (auto &l : scr)
        while (!l.empty() && l.back() == ' ')
            l.pop_back();
    while (scr.size() > 1 && scr.back().empty())
        scr.pop_back();
    return scr;
}

/* ---- Pty ---- */

Pty::Pty(const RunOptions &opt, int rows, int cols) : rows_(rows), cols_(cols)
{
    Launch l;
    if (!prepare(opt, "vt100", keep_, l))
        return;
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
        return;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Read before the fork, so these are the modes from before the program could change them.
    tcgetattr(slave_, &initial_);
    ::signal(SIGPIPE, SIG_IGN);
    ch_.pid = fork();
    if (ch_.pid == 0) {
        setsid();
        // Only a session leader without a terminal can take one, so setsid must come first. It
        // makes the keyboard signals and SIGWINCH reach the program.
        ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(slave_, 2);
        child_exec(l);
    }
    // Set on the master alone; the slave's flags are shared with the child, which expects a
    // blocking terminal.
    fcntl(master_, F_SETFL, O_NONBLOCK);
}

Pty::~Pty()
{
    kill_now();
    close_fd(master_);
    close_fd(slave_);
}

bool Pty::pump(int ms)
{
    if (ch_.exited || ch_.reap())
        ms = 0;
    if (master_ < 0) {   // hung up: only the child's end is left to wait for
        if (ch_.exited)
            return false;
        poll(nullptr, 0, std::min(ms, 20));
        return true;
    }
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) > 0) {
        drain(master_, raw_);
        // stripped_ remembers how far raw_ has been turned into text_, so an escape sequence split
        // between two reads is handled once it is complete.
        stripped_ = strip_into(raw_, stripped_, text_);
    }
    // The slave stays open here, so the master never reaches end of file:
    // an ended child with nothing left to read is the end.
    if (ch_.exited) {
        pollfd q = {master_, POLLIN, 0};
        return poll(&q, 1, 0) > 0;
    }
    return true;
}

void Pty::send(std::string_view bytes)
{
    send_all(master_, bytes, [this](int ms) { return pump(ms); });
}

std::string Pty::since_mark() const
{
    return mark_ < text_.size() ? text_.substr(mark_) : "";
}

void Pty::mark()
{
    // Takes in what has already arrived, so that older output falls before the mark and cannot
    // satisfy a later expect.
    pump(0);
    mark_ = text_.size();
}

bool Pty::expect(std::string_view want, int ms)
{
    return wait_text([this]() -> const std::string & { return text_; }, mark_, want, ms,
                     [this](int t) { return pump(t); });
}

void Pty::hangup()
{
    // Saves the output so far, which can no longer be read once the master is closed. Closing it
    // hangs up the child's terminal; from then on pump only waits for the child's end.
    pump(0);
    close_fd(master_);
}

void Pty::resize(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    winsize ws{};
    ws.ws_row = rows;
    ws.ws_col = cols;
    ioctl(master_, TIOCSWINSZ, &ws);   // the kernel sends SIGWINCH to the foreground group
}

int Pty::wait_exit(int ms)
{
    return wait_end(ch_, ms, [this](int t) { return pump(t); });
}

termios Pty::modes() const
{
    termios t{};
    // Asks the slave kept open here, so the modes a program left behind can be read after it has
    // ended.
    if (slave_ >= 0)
        tcgetattr(slave_, &t);
    return t;
}

bool same_modes(const termios &a, const termios &b)
{
    // Compares the four flag words and these control characters only; a comparison of the whole
    // structure would also take in speeds and padding.
    static constexpr int cc[] = {VINTR, VQUIT, VERASE, VKILL, VEOF, VMIN, VTIME, VSTART, VSTOP, VSUSP};
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
        return false;
    for (int i : cc)
        if (a.c_cc[i] != b.c_cc[i])
            return false;
    return true;
}

/* ---- descriptor pairs and the relay ---- */

FdPair::~FdPair()
{
    close_a();
    close_b();
}

void FdPair::close_a() { close_fd(a); }
void FdPair::close_b() { close_fd(b); }

bool socket_pair(FdPair &p)
{
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    p.a = sv[0];
    p.b = sv[1];
    return true;
}

static sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int free_port()
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = -1;
    // Binding to port 0 lets the kernel choose, and getsockname tells which port it was. The
    // socket is closed again so that the server under test can bind the port.
    if (bind(s, (sockaddr *)&a, sizeof a) == 0 && getsockname(s, (sockaddr *)&a, &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

int listen_local(int *port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    // The socket listens before the port is handed out, so a client can connect at once. The
    // caller's port is written only on success.
    if (bind(s, (sockaddr *)&a, sizeof a) != 0 || listen(s, 8) != 0 ||
        getsockname(s, (sockaddr *)&a, &len) != 0) {
        close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

int connect_local(int port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    sockaddr_in a = loopback(port);
    if (connect(s, (sockaddr *)&a, sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

bool wait_listening(int port, int ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Tests with a real connection, so the server sees a client that comes and leaves at once.
        int s = connect_local(port);
        if (s >= 0) {
            close(s);
            return true;
        }
        if (ms_left(deadline) == 0)
            return false;
        poll(nullptr, 0, 20);
    }
}

std::string read_bytes(int fd, size_t n, int ms)
{
    std::string got;
    auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    char buf[4096];
    while (got.size() < n) {
        pollfd p = {fd, POLLIN, 0};
        int left = ms_left(deadline);
        if (left == 0 || poll(&p, 1, left) <= 0)
            break;
        // Asks for no more than is still missing, so bytes beyond n stay in the descriptor for the
        // next reader. On a timeout or end of file the result is shorter than n.
        ssize_t k = read(fd, buf, std::min(sizeof buf, n - got.size()));
        if (k > 0)
            got.append(buf, k);
        else if (k == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    return got;
}

PtyLine::~PtyLine()
{
    close_fd(master);
    close_fd(slave);
}

char **ArgVector::set(std::vector<std::string> args, const char *arg0)
{
    words = std::move(args);
    words.insert(words.begin(), arg0);
    argv.clear();
    // The pointers lead into words and are taken after the insert, which may move the strings.
    // They hold until the next set() or the end of the object.
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv.data();
}

bool PtyLine::open()
{
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    termios t;
    if (tcgetattr(slave, &t) == 0) {
        // Raw mode turns off echo and the changes to CR and LF, so the line carries bytes as they
        // are.
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    slave_name = name;
    return true;
}

Relay::~Relay()
{
    stop();
}

bool Relay::start(int fd1, int fd2, Fault one_to_two, Fault two_to_one)
{
    // Refuses a second start while the thread has not been joined by stop().
    if (t_.joinable() || pipe2(wake_, O_CLOEXEC) != 0)
        return false;
    ::signal(SIGPIPE, SIG_IGN);
    fd_[0] = fd1;
    fd_[1] = fd2;
    fcntl(fd1, F_SETFL, fcntl(fd1, F_GETFL) | O_NONBLOCK);
    fcntl(fd2, F_SETFL, fcntl(fd2, F_GETFL) | O_NONBLOCK);
    fault_[0] = one_to_two;
    fault_[1] = two_to_one;
    // The thread starts last, after the descriptors and faults it reads are in place. The two
    // descriptors stay the caller's; stop() closes only the wake pipe.
    t_ = std::thread([this] { loop(); });
    return true;
}

std::string Relay::chatter(int dir) const
{
    std::lock_guard<std::mutex> g(mu_);
    // Direction 0 runs from fd1 to fd2 and 1 the other way. The copy is made under the lock
    // because the thread may be appending.
    return chatter_[dir & 1];
}

bool Relay::wait_chatter(int dir, std::string_view text, int ms) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (chatter(dir).find(text) != std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Relay::stop()
{
    if (t_.joinable()) {
        char x = 0;
        // The byte wakes the thread from a poll without a time limit or from a stalled write. The
        // pipe is closed only after the join, while nobody polls it.
        if (write(wake_[1], &x, 1) < 0) {
        }
        t_.join();
    }
    close_fd(wake_[0]);
    close_fd(wake_[1]);
}

// Writes all bytes, waiting (bounded) while the far side is full; false when it is gone.
static bool write_all(int fd, const char *p, size_t n, int wake)
{
    int stalls = 0;
    while (n > 0) {
        ssize_t k = write(fd, p, n);
        if (k > 0) {
            p += k;
            n -= k;
            continue;
        }
        if (k < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd q[2] = {{fd, POLLOUT, 0}, {wake, POLLIN, 0}};
        int r = poll(q, 2, 1000);
        // A wake during a stalled write gives up the rest of the bytes, so stop() need not wait
        // for a far side that does not read.
        if (r > 0 && q[1].revents)
            return false;
        if (r == 0 && ++stalls >= 3)
            return false;   // nobody reads the far side any more

    }
    return true;
}

// A Send-Init (S, I) or its acknowledgement (Y of sequence 0) with the system id of
// its parameters replaced by id and its block check (always type 1) made anew. The
// packet is SOH LEN SEQ TYPE DATA CHECK; others are left as they are.
static void put_sysid(std::string &p, const std::string &id)
{
    if (p.size() < 15 || !(p[3] == 'S' || p[3] == 'I' || (p[3] == 'Y' && p[2] == ' ')))
        return;
    // Drops the four header bytes and the check byte at the end, which leaves the parameters
    // alone.
    std::string d = p.substr(4, p.size() - 5);
    size_t lc = 9;   // the last CAPAS byte: each one with bit 1 set has another after it
    while (lc < d.size() && ((d[lc] - 32) & 1))
        lc++;
    // With a single CAPAS byte, at is 18: the length of the system id, stored plus 32, with the id
    // right after it. Parameters that end too early are left unchanged.
    size_t at = lc + 9;   // after WINDO, MAXLX1/2, CHKPNT, CHKINT and WHATAMI
    if (at >= d.size() || at + 1 + size_t(d[at] - 32) > d.size())
        return;
    d.replace(at + 1, size_t(d[at] - 32), id);
    d[at] = char(32 + id.size());
    // The length counts sequence, type, data and check, so 30 bytes of data give 33, sent as the
    // character 65.
    std::string body = std::string(1, char(32 + 3 + d.size())) + p[2] + p[3] + d;
    unsigned sum = 0;
    for (unsigned char c : body)
        sum += c;
    // Folds the top two bits of the sum's low byte into the lower six and adds 32. For a sum of
    // 200 that is (200 + 3) & 63 = 11, sent as 43.
    p = '\1' + body + char(32 + ((sum + ((sum & 192) >> 6)) & 63));
}

void Relay::loop()
{
    bool open[2] = {true, true};
    bool gone[2] = {false, false};
    char buf[4096];
    std::string outb;
    while (open[0] || open[1]) {
        // A direction that has ended is given as -1, which poll skips; otherwise its end of file
        // would wake the loop again and again.
        pollfd p[3] = {{open[0] ? fd_[0] : -1, POLLIN, 0}, {open[1] ? fd_[1] : -1, POLLIN, 0},
                       {wake_[0], POLLIN, 0}};
        if (poll(p, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (p[2].revents)
            return;
        for (int d = 0; d < 2; d++) {
            if (!open[d] || !p[d].revents)
                continue;
            ssize_t k = read(fd_[d], buf, sizeof buf);
            if (k <= 0) {
                if (k < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                open[d] = false;
                if (fault_[d].pass_end)
                    shutdown(fd_[1 - d], SHUT_RDWR);
                continue;
            }
            const Fault &f = fault_[d];
            outb.clear();
            auto pass = [&](char ch) {
                // Text outside packets is kept as chatter and not passed on. A packet runs from
                // byte 1 to the CR, which still goes through; the state is kept per direction
                // because a packet may span two reads.
                if (f.packets_only) {
                    if (ch == 1)
                        inpkt_[d] = true;
                    if (!inpkt_[d]) {
                        std::lock_guard<std::mutex> g(mu_);
                        chatter_[d] += ch;
                        return;
                    }
                    if (ch == '\r')
                        inpkt_[d] = false;
                }
                // Counts dropped bytes too, so the positions of later faults do not shift with
                // earlier ones.
                size_t seen = ++n_[d];
                if (f.cut_after && seen > f.cut_after)
                    return;
                // Drops and flips share the one limit max_faults, where 0 means no limit. With
                // after 100 and drop_every 50, bytes 150 and 200 are the first to go.
                bool may = seen > f.after && (f.max_faults == 0 || f_[d] < f.max_faults);
                size_t j = seen - f.after;
                if (may && f.drop_every && j % f.drop_every == 0) {
                    f_[d]++;
                    return;
                }
                if (may && f.flip_every && j % f.flip_every == 0) {
                    f_[d]++;
                    // Changes the lowest bit, so A becomes @ and the length stays the same.
                    ch ^= 1;
                }
                outb += ch;
            };
            for (ssize_t i = 0; i < k; i++) {
                std::string &h = held_[d];
                if (f.sysid.empty() || (h.empty() && buf[i] != 1)) {
                    pass(buf[i]);
                    continue;
                }
                h += buf[i];
                // Held until the length field says the packet is whole; a long packet
                // (length 0) holds no Send-Init and goes on at once.
                if (h.size() < 2 || (h[1] > ' ' && h.size() < size_t(h[1] - 32) + 2))
                    continue;
                // The change comes before pass, so the byte counts and faults apply to the packet
                // as it will be sent.
                put_sysid(h, f.sysid);
                for (char c : h)
                    pass(c);
                h.clear();
            }
            // A far side that has gone is a dead wire: what comes is still read
            // (and its chatter kept), so the near side is never blocked writing.
            size_t m = outb.size();
            if (!gone[d] && !write_all(fd_[1 - d], outb.data(), m, wake_[0]))
                gone[d] = true;
            // Sleeps for as long as the bytes would take at rate bytes a second: 1000 bytes at
            // 10000 make 0.1 s.
            if (f.rate && m)
                std::this_thread::sleep_for(std::chrono::microseconds(m * 1000000 / f.rate));
        }
    }
}

bool Linked::start(const RunOptions &a_opt, const RunOptions &b_opt, int fd, Fault a_to_b, Fault b_to_a)
{
    if (!socket_pair(a_side_) || !socket_pair(b_side_))
        return false;
    RunOptions ao = a_opt, bo = b_opt;
    // Both programs find their link under the same number fd, each joined to its own socket pair
    // with the relay in between.
    ao.fds.push_back({fd, a_side_.b});
    bo.fds.push_back({fd, b_side_.b});
    if (!relay.start(a_side_.a, b_side_.a, a_to_b, b_to_a) || !a.start(ao) || !b.start(bo))
        return false;
    // Only the copies hold their ends now, so each sees the other's end of file.
    a_side_.close_b();
    b_side_.close_b();
    return true;
}

// The options with every "{line}" in the arguments replaced by the name.
static RunOptions with_line(const RunOptions &o, const std::string &name)
{
    RunOptions r = o;
    for (auto &a : r.args)
        for (size_t at; (at = a.find("{line}")) != std::string::npos;)
            a.replace(at, 6, name);
    return r;
}

bool Linked::start_over_ptys(const RunOptions &a_opt, const RunOptions &b_opt, Fault a_to_b, Fault b_to_a)
{
    if (!a_line_.open() || !b_line_.open())
        return false;
    // The relay holds the masters and each program opens its slave by name. The slaves also stay
    // open here, so a master does not report a hangup before a program has opened its line.
    return relay.start(a_line_.master, b_line_.master, a_to_b, b_to_a) &&
           a.start(with_line(a_opt, a_line_.slave_name)) && b.start(with_line(b_opt, b_line_.slave_name));
}

std::string random_bytes(size_t n, unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes in
    // every run.
    std::mt19937 g(seed);
    std::string s(n, '\0');
    for (auto &c : s)
        c = static_cast<char>(g() & 0xff);
    return s;
}

static RunOptions transfer_side(const TempDir &dir)
{
    RunOptions o;
    o.args = {"-Y"};
    o.cwd = dir.path;
    o.home = dir.path;
    return o;
}

bool TransferPair::start()
{
    RunOptions r = transfer_side(rdir);
    r.env = renv;
    RunOptions o = transfer_side(sdir);
    o.env = senv;
    rcv = std::make_unique<Pty>(r);
    snd = std::make_unique<Pty>(o);
    return rcv->started() && snd->started() && rcv->expect(kPrompt) && snd->expect(kPrompt);
}

bool TransferPair::both(const std::string &cmd)
{
    // Both get the command before either is waited for, so the two work at the same time.
    rcv->send(cmd + "\r");
    snd->send(cmd + "\r");
    return rcv->expect(kPrompt) && snd->expect(kPrompt);
}

bool TransferPair::run(const std::string &rcmd, const std::string &scmd, Fault s2r, Fault r2s, int ms)
{
    // Forced on, so that the prompts and messages of one side are not typed into the other.
    s2r.packets_only = r2s.packets_only = true;
    // The receiver starts first and must announce itself before the sender does, so it is waiting
    // when the first packet comes.
    rcv->send(rcmd + "\r");
    if (!rcv->expect("READY TO"))
        return false;
    snd->send(scmd + "\r");
    if (!snd->expect("READY TO"))
        return false;
    relayp = std::make_unique<Relay>();
    // From here until stop() the relay reads both masters. The Pty objects must not pump
    // meanwhile, or the two would take bytes from each other.
    relayp->start(snd->master_fd(), rcv->master_fd(), s2r, r2s);
    // The prompts that show the end are read by the relay, so they are looked for in its chatter:
    // 0 is the sender's, 1 the receiver's.
    bool done = relayp->wait_chatter(0, kPrompt, ms) && relayp->wait_chatter(1, kPrompt, ms);
    relayp->stop();
    return done;
}

std::pair<int, int> TransferPair::finish()
{
    rcv->send("exit\r");
    // Both are told to exit before the first wait. A side that has not ended after 10 seconds is
    // given as -1.
    snd->send("exit\r");
    return {rcv->wait_exit(10000), snd->wait_exit(10000)};
}

std::string telnet_data(const std::string &in, std::string *refusals)
{
    std::string out;
    for (size_t i = 0; i < in.size(); i++) {
        unsigned char c = in[i];
        // 255 starts a Telnet command. As the very last byte it has nothing after it to read and
        // is kept as data.
        if (c != 255 || i + 1 >= in.size()) {
            out += (char)c;
            continue;
        }
        unsigned char v = in[i + 1];
        if (v >= 251 && v <= 254) {
            // An offer, WILL (251), is answered with DONT (254), and a request, DO (253), with
            // WONT (252), each with the same option byte. WONT and DONT get no answer.
            if (refusals && (v == 251 || v == 253) && i + 2 < in.size())
                *refusals += {(char)255, (char)(v == 253 ? 252 : 254), in[i + 2]};
            i += 2;
        } else if (v == 250) {
            size_t e = in.find("\xff\xf0", i + 2);
            // Skips a subnegotiation up to and including its end mark; without one, the rest of
            // the input is skipped.
            i = e == std::string::npos ? in.size() : e + 1;
        } else {
            out += in.substr(i, 2);
            i++;
        }
    }
    return out;
}

}  // namespace qztest

namespace qztest {

void make_link_tree(const TempDir &d)
{
    // Parents stand before their children, as mkdir makes one level only. A failed ASSERT leaves
    // this function but not the calling test.
    for (const char *dir : {"tree", "tree/sub", "tree/empty", "tree/sub/emptier", "tree/~"})
        ASSERT_EQ(mkdir(d.file(dir).c_str(), 0755), 0) << dir;
    for (const char *f : {"beside.txt", "tree/f1.txt", "tree/sub/f2.txt", "tree/~/inner.txt", "tree/~qznouser9"})
        d.write(f, std::string(f) + "\n");
    // The targets are relative to where each link lies: tree/a leads to the directory above tree,
    // tree/sub/back to tree, and tree/me to itself. Code that follows links would go round in
    // them.
    const std::pair<const char *, const char *> links[] = {
        {"..", "tree/a"}, {"..", "tree/sub/back"}, {"me", "tree/me"}};
    for (const auto &l : links)
        ASSERT_EQ(symlink(l.first, d.file(l.second).c_str()), 0) << l.second;
}

static void tree_walk(const std::string &dir, const std::string &rel, std::set<std::string> &out)
{
    DIR *dp = opendir(dir.c_str());
    if (!dp)
        return;
    while (dirent *e = readdir(dp)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        struct stat st;
        std::string path = dir + "/" + n;
        // lstat looks at the link itself, so links are neither followed nor listed; following
        // those of make_link_tree would lead back into the same tree.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The slash tells directories from files and lets an empty directory show in the
            // result.
            out.insert(rel + n + "/");
            tree_walk(path, rel + n + "/", out);
        } else if (S_ISREG(st.st_mode)) {
            out.insert(rel + n);
        }
    }
    closedir(dp);
}

std::set<std::string> tree_of(const std::string &dir)
{
    std::set<std::string> out;
    tree_walk(dir, "", out);
    return out;
}

}  // namespace qztest
