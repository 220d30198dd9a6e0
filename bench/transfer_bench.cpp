// File-transfer throughput between two copies of the program: 64 MB of random bytes
// and 64 MB of text over a socket pair, a pty pair, one pty and loopback TCP, streaming
// and with a window of 30, beside sz to rz over the same kind of link and cat through
// it (the link's ceiling), in the same run. On all but the one pty this program carries
// every byte between the two sides and times each run twice: from the first packet
// (for the others: the first byte) to the last byte carried, and as a whole run from
// starting both sides to both having ended. On the one pty the sender has the master
// and the receiver the raw slave, with nothing between them: whole runs only. The best
// of three runs (nine on the one pty), taken in turns, counts for each. Prints MB/s,
// the ratios and the retransmissions.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>
#include "bench/spawn.h"

namespace {

constexpr size_t TOTAL = 64u << 20;
// A run over the one pty takes a third of a second, and how the kernel schedules the
// pty's two ends moves it by a third either way, for cat as for this program: more
// turns there let the best of each come near its ceiling.
constexpr int ONEPTY_TURNS = 9;
using clk = std::chrono::steady_clock;

enum Kind { SOCKETS, PTYS, ONEPTY, TCP };
const char *kindname[] = {"socket pair", "pty pair", "one pty", "loopback TCP"};

// One side of a link: the descriptor this program carries bytes through, and what the
// program at that side gets: a descriptor, or the name of a terminal to open.
struct End {
    int mine = -1;
    int theirs = -1;
    std::string tty;
};

void closefd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

int tcpconnect(int port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, (sockaddr *)&a, sizeof a) == 0)
        return s;
    close(s);
    return -1;
}

// A connected pair of the kind: mine for this program, theirs for a child.
bool makeend(Kind k, End &e)
{
    if (k == SOCKETS) {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv))
            return false;
        e.mine = sv[0];
        e.theirs = sv[1];
    } else if (k == PTYS) {
        e.mine = posix_openpt(O_RDWR | O_NOCTTY);
        if (e.mine < 0 || grantpt(e.mine) || unlockpt(e.mine))
            return false;
        e.tty = ptsname(e.mine);
        e.theirs = open(e.tty.c_str(), O_RDWR | O_NOCTTY);
        termios t{};
        if (e.theirs < 0 || tcgetattr(e.theirs, &t))
            return false;
        cfmakeraw(&t);
        tcsetattr(e.theirs, TCSANOW, &t);
    } else {
        int port = 0, l = qzbench::listen_loopback(&port);
        if (l < 0)
            return false;
        e.mine = tcpconnect(port);
        e.theirs = accept(l, nullptr, nullptr);
        close(l);
    }
    return e.mine >= 0 && e.theirs >= 0;
}

// Starts args in dir with descriptor fd (or none) as the given descriptors, other
// standard descriptors on /dev/null, standard output and error to log.
pid_t start(const std::string &dir, const std::vector<std::string> &args, int fd, std::vector<int> as,
            const std::string &log)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(dir.c_str()) != 0)
        _exit(127);
    setenv("HOME", dir.c_str(), 1);
    int nul = open("/dev/null", O_RDWR), out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int keep = fd >= 0 ? dup(fd) : -1;
    dup2(nul, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (int d : as)
        dup2(keep, d);
    setsid();
    std::vector<char *> av;
    for (auto &a : args)
        av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    execvp(av[0], av.data());
    _exit(127);
}

bool writeall(int fd, const char *p, size_t n)
{
    while (n) {
        ssize_t k = write(fd, p, n);
        if (k > 0) {
            p += k;
            n -= (size_t)k;
            continue;
        }
        if (k < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd q{fd, POLLOUT, 0};
        if (poll(&q, 1, 5000) <= 0)
            return false;
    }
    return true;
}

// A descriptor that polls readable once the child has ended (-1 when the kernel has
// none to give): the end of a whole run is seen when it happens, not at a poll's tick.
int pidfd(pid_t pid)
{
    return pid > 0 ? (int)syscall(SYS_pidfd_open, pid, 0) : -1;
}

bool reaped(pid_t &pid)
{
    int st;
    if (pid > 0 && waitpid(pid, &st, WNOHANG) == pid)
        pid = -1;
    return pid < 0;
}

void finish(pid_t &pid)
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

struct Times {
    double data = -1;    // first byte (the first Ctrl-A with packets) to the last one
    double whole = -1;   // from t0, when both children were started, to both having ended
};

// Carries bytes between a and b until both children have ended (or limit seconds
// pass). With no a and b (-1) the children have their own link: only the whole run
// is timed.
Times carry(int a, int b, pid_t &pa, pid_t &pb, bool packets, double limit, clk::time_point t0)
{
    std::vector<char> buf(1 << 16);
    auto first = t0, last = t0;
    bool relayed = a >= 0 && b >= 0;
    bool started = !relayed, open[2] = {relayed, relayed};
    int fd[2] = {a, b}, ends[2] = {pidfd(pa), pidfd(pb)};
    Times t;
    while (!(reaped(pa) && reaped(pb))) {
        if (std::chrono::duration<double>(clk::now() - t0).count() > limit)
            break;
        pollfd p[4] = {{open[0] ? a : -1, POLLIN, 0}, {open[1] ? b : -1, POLLIN, 0},
                       {pa > 0 ? ends[0] : -1, POLLIN, 0}, {pb > 0 ? ends[1] : -1, POLLIN, 0}};
        if (poll(p, 4, ends[0] >= 0 && ends[1] >= 0 ? 1000 : 5) < 0 && errno != EINTR)
            break;
        for (int d = 0; d < 2; d++) {
            if (!(p[d].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t k = read(fd[d], buf.data(), buf.size());
            if (k <= 0) {
                if (k == 0 || errno != EAGAIN)
                    open[d] = false;   // a side gone (a pty says EIO)
                continue;
            }
            auto now = clk::now();
            if (!started && (!packets || memchr(buf.data(), 1, (size_t)k))) {
                started = true;
                first = now;
            }
            last = now;
            if (open[1 - d] && !writeall(fd[1 - d], buf.data(), (size_t)k))
                open[1 - d] = false;
        }
    }
    if (reaped(pa) && reaped(pb) && started) {
        if (relayed)
            t.data = std::chrono::duration<double>(last - first).count();
        t.whole = std::chrono::duration<double>(clk::now() - t0).count();
    }
    for (int e : ends)
        if (e >= 0)
            close(e);
    return t;
}

struct Result {
    Times secs;
    long retrans = -1;   // ours only: from the sender's statistics
    bool same = false;
};

std::string slurp(const std::string &f)
{
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Dirs {
    std::string top, s, r;
};

// Sender args on link end s, receiver args on end r; the file arrives as rdir/name.
Result run(Kind k, const Dirs &d, const std::string &name, std::vector<std::string> sargs,
           std::vector<std::string> rargs, bool ours, const std::string &got)
{
    Result res;
    End s, r;
    std::filesystem::remove(got);
    if (k == ONEPTY ? !makeend(PTYS, r) : !makeend(k, s) || !makeend(k, r)) {
        closefd(s.mine), closefd(s.theirs), closefd(r.mine), closefd(r.theirs);
        return res;
    }
    std::string slog = d.top + "/send.log", rlog = d.top + "/recv.log";
    pid_t rp, sp;
    int tcpl = -1;
    auto t0 = clk::now();
    if (ours && k == TCP) {
        // The copies make their own connections: the receiver listens, the sender
        // calls this program, which connects to the receiver.
        closefd(s.mine), closefd(s.theirs), closefd(r.mine), closefd(r.theirs);
        int rport = 0, sport = 0;
        int probe = qzbench::listen_loopback(&rport);
        closefd(probe);
        tcpl = qzbench::listen_loopback(&sport);
        // Raw sockets, as sz and rz get: a Telnet start would first wait a second to
        // see whether the other side negotiates.
        rargs[rargs.size() - 1] = "set host * " + std::to_string(rport) + " /raw-socket, " + rargs.back();
        sargs[sargs.size() - 1] =
            "set host 127.0.0.1 " + std::to_string(sport) + " /raw-socket, " + sargs.back();
        rp = start(d.r, rargs, -1, {}, rlog);
        for (int i = 0; i < 4000 && r.mine < 0; i++) {
            r.mine = tcpconnect(rport);
            if (r.mine < 0)
                usleep(1000);
        }
        sp = start(d.s, sargs, -1, {}, slog);
        pollfd p{tcpl, POLLIN, 0};
        if (poll(&p, 1, 10000) == 1)
            s.mine = accept(tcpl, nullptr, nullptr);
        closefd(tcpl);
    } else {
        auto place = [&](std::vector<std::string> &a, End &e) {
            for (auto &w : a)
                if (w == "{line}")
                    w = e.tty.empty() ? "3" : e.tty;
        };
        if (k == ONEPTY) {
            // The sender gets the master by number, the receiver opens the slave.
            s.theirs = r.mine;
            r.mine = -1;
        }
        place(rargs, r);
        place(sargs, s);
        // The copies find their line as descriptor 3 (or open the terminal by name,
        // holding descriptor 3 on it too); the others read and write it as standard
        // input and output.
        std::vector<int> as = ours ? std::vector<int>{3} : std::vector<int>{0, 1};
        rp = start(d.r, rargs, r.theirs, as, rlog);
        // The sender has no start command for the other side, so the receiver must
        // be receiving already: RECEIVE discards what waits on its line before it
        // puts the line in packet mode, and a first packet taken that way costs a
        // time-out. On a pty that mode (NOFLSH among the bits) shows when it is there.
        termios t{};
        for (int i = 0; ours && k != SOCKETS && i < 50000; i++) {
            if (tcgetattr(r.theirs, &t) == 0 && (t.c_lflag & NOFLSH))
                break;
            usleep(100);
        }
        sp = start(d.s, sargs, s.theirs, as, slog);
        closefd(r.theirs);
        closefd(s.theirs);
    }
    if (k == ONEPTY) {
        res.secs = carry(-1, -1, sp, rp, ours, 600, t0);
    } else if (s.mine >= 0 && r.mine >= 0) {
        fcntl(s.mine, F_SETFL, fcntl(s.mine, F_GETFL) | O_NONBLOCK);
        fcntl(r.mine, F_SETFL, fcntl(r.mine, F_GETFL) | O_NONBLOCK);
        res.secs = carry(s.mine, r.mine, sp, rp, ours, 600, t0);
    }
    finish(sp);
    finish(rp);
    closefd(s.mine);
    closefd(r.mine);
    res.same = qzbench::same_file(d.s + "/" + name, got);
    if (ours) {
        std::string log = slurp(slog);
        size_t at = log.find("retransmissions");
        if (at != std::string::npos && (at = log.find(':', at)) != std::string::npos)
            res.retrans = strtol(log.c_str() + at + 1, nullptr, 10);
    }
    if (!res.same)
        res.secs = Times{};
    return res;
}

// The best of some runs for each measure (the machine may be busy with other work),
// taken in turns: one run of each contender per round, so a busy spell falls on all of
// them alike. The file must arrive every time, and the most retransmissions of any run
// are reported.
void keep(Result &b, const Result &r, bool first)
{
    if (first) {
        b = r;
        return;
    }
    auto better = [](double x, double y) { return x > 0 && (y <= 0 || x < y); };
    b.same = b.same && r.same;
    b.retrans = std::max(b.retrans, r.retrans);
    if (better(r.secs.data, b.secs.data))
        b.secs.data = r.secs.data;
    if (better(r.secs.whole, b.secs.whole))
        b.secs.whole = r.secs.whole;
}

std::vector<Result> inturns(const std::vector<std::function<Result()>> &runs, int turns)
{
    std::vector<Result> b(runs.size());
    for (int i = 0; i < turns; i++)
        for (size_t j = 0; j < runs.size(); j++)
            keep(b[j], runs[j](), i == 0);
    for (auto &r : b)
        if (!r.same)
            r.secs = Times{};
    return b;
}

double mbs(double secs) { return secs > 0 ? TOTAL / secs / 1e6 : 0; }
double times(double theirs, double ours) { return theirs > 0 && ours > 0 ? theirs / ours : 0; }

} // namespace

// Arguments, when given, pick the files ("random", "text") and links ("sockets",
// "ptys", "onepty", "tcp") to measure; by default all of them.
bool picked(int argc, char **argv, const char *what, const char *const *group, int ngroup)
{
    bool any = false;
    for (int i = 1; i < argc; i++)
        for (int g = 0; g < ngroup; g++)
            if (!strcmp(argv[i], group[g])) {
                any = true;
                if (!strcmp(argv[i], what))
                    return true;
            }
    return !any;
}

int main(int argc, char **argv)
{
    static const char *const files[] = {"random", "text"}, *const links[] = {"sockets", "ptys", "onepty", "tcp"};
    signal(SIGPIPE, SIG_IGN);
    char tmpl[] = "/tmp/qzbench.XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    Dirs d{tmpl, std::string(tmpl) + "/s", std::string(tmpl) + "/r"};
    std::filesystem::create_directories(d.s);
    std::filesystem::create_directories(d.r + "/zm");
    qzbench::make_files(d.s, TOTAL);
    bool allok = true;

    // What a user sets on a clean fast link, on both sides: streaming or a full window,
    // the longest packets, a clear channel (only the bytes the link itself needs are
    // prefixed), and no software flow control: every link here is flow-controlled by
    // the kernel, and a terminal that watches for Xon/Xoff makes the kernel look at
    // each byte it carries (cat's terminal does not). The receiver is started before
    // the sender, so the sender has no command to send to start it (and no pause
    // after one). sz and rz run with their defaults.
    const std::string common = "set flow none, set clear-channel on, set receive packet-length 9024";
    const std::string sender = "set protocol quenzo {} {} {}, ";
    struct Mode {
        const char *name;
        std::string settings;
    } modes[] = {{"streaming", "set streaming on, " + common},
                 {"window 30", "set streaming off, set window 30, " + common}};
    for (auto &m : modes)
        printf("quenzo %-10s: %s\n", m.name, m.settings.c_str());
    printf("the sender also: %s\n", sender.substr(0, sender.size() - 2).c_str());
    printf("pty pair: each side on the slave of its own pty, this program carrying the bytes\n"
           "  between the masters; one pty: the sender on the master (-l 3, by number), the\n"
           "  receiver on the raw slave (-l /dev/pts/N, by name), nothing between them; on a\n"
           "  pty both copies also get -b 115200 and set exit hangup off (the half second a\n"
           "  terminal line is held hung up at exit is for modems, no part of the transfer);\n"
           "  the best of 3 runs in turns (%d on the one pty)\n",
           ONEPTY_TURNS);
    for (const char *file : {"random.bin", "text.txt"}) {
        bool text = file[0] == 't';
        if (!picked(argc, argv, files[text], files, 2))
            continue;
        printf("64 MB of %s, carried by this program\n", text ? "text (sent as text)" : "random bytes");
        printf("  %-13s %-6s %8s %8s  %-10s %8s %7s %7s %5s\n", "link", "timed", "cat", "sz->rz", "quenzo",
               "MB/s", "x cat", "x sz", "retr");
        for (Kind k : {SOCKETS, PTYS, ONEPTY, TCP}) {
            if (!picked(argc, argv, links[k], links, 4))
                continue;
            std::string got = d.r + "/" + file, line = "{line}";
            std::vector<std::function<Result()>> runs = {
                [&] {
                    return run(k, d, file, {"cat", file},
                               {"sh", "-c", "head -c " + std::to_string(TOTAL) + " > " + file}, false, got);
                },
                [&] {
                    // sz sets the modes of its terminal, and on a master those are the
                    // slave's, under rz: on the one pty there is no fair run of theirs.
                    if (k == ONEPTY) {
                        Result none;
                        none.same = true;
                        return none;
                    }
                    return run(k, d, file, {"sz", "-q", file}, {"sh", "-c", "cd zm && exec rz -q -y"}, false,
                               d.r + "/zm/" + file);
                }};
            for (auto &m : modes) {
                std::vector<std::string> base = {QZ_BINARY, "-Y"};
                if (k != TCP)
                    base.insert(base.end(), {"-l", line});
                if (k == PTYS || k == ONEPTY)
                    base.insert(base.end(), {"-b", "115200"});
                std::vector<std::string> sa = base, ra = base;
                // A terminal line is hung up for half a second as it closes at exit.
                const std::string nohangup = k == PTYS || k == ONEPTY ? ", set exit hangup off" : "";
                sa.insert(sa.end(), {"-C", sender + m.settings + nohangup + ", send " + (text ? "/text " : "/binary ") +
                                               file + ", statistics /verbose, exit"});
                ra.insert(ra.end(), {"-C", m.settings + nohangup + ", receive, exit"});
                runs.push_back([&, sa, ra] { return run(k, d, file, sa, ra, true, got); });
            }
            std::vector<Result> res = inturns(runs, k == ONEPTY ? ONEPTY_TURNS : 3);
            const Result &cat = res[0], &sz = res[1];
            allok = allok && cat.same && sz.same;
            for (size_t mi = 0; mi < std::size(modes); mi++) {
                auto &m = modes[mi];
                const Result &q = res[2 + mi];
                allok = allok && q.same && q.retrans == 0;
                auto row = [&](const char *timed, double c, double z, double o, bool first) {
                    char zs[16] = "       -", xz[16] = "      -";
                    if (z > 0) {
                        snprintf(zs, sizeof zs, "%8.1f", mbs(z));
                        snprintf(xz, sizeof xz, "%7.2f", times(z, o));
                    }
                    printf("  %-13s %-6s %8.1f %s  %-10s %8.1f %7.2f %s ", first ? kindname[k] : "", timed,
                           mbs(c), zs, first ? m.name : "", mbs(o), times(c, o), xz);
                    if (first)
                        printf("%5ld%s", q.retrans, q.same ? "" : "  FILE DIFFERS");
                    printf("\n");
                };
                // Without a relay nothing sees the first packet: whole runs only.
                if (k != ONEPTY)
                    row("data", cat.secs.data, sz.secs.data, q.secs.data, true);
                row("whole", cat.secs.whole, sz.secs.whole, q.secs.whole, k == ONEPTY);
                fflush(stdout);
            }
        }
    }
    printf("(MB/s of file data; timed data: first packet to last byte, whole: from starting both\n"
           " sides to both having ended; x cat and x sz: how many times their rate; retr:\n"
           " retransmissions)\n");
    std::filesystem::remove_all(d.top);
    return allok ? 0 : 1;
}
