// Line throughput: 64 MB through ttol and ttxin over a pty pair and over a command
// pipe, each beside cat moving the same bytes through the same kind of link in this
// run; prints bytes per second and the ratio (ours / cat).
#include "sys/line.h"
#include "core/strings.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TOTAL = 64u << 20;
constexpr int CHUNK = 4096;
using clock_t_ = std::chrono::steady_clock;

double secs_since(clock_t_::time_point t0)
{
    return std::chrono::duration<double>(clock_t_::now() - t0).count();
}

// Runs a shell command and waits for it; seconds taken.
double timed_shell(const std::string &cmd)
{
    auto t0 = clock_t_::now();
    pid_t p = fork();
    if (p == 0) {
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
        _exit(127);
    }
    int st;
    waitpid(p, &st, 0);
    return secs_since(t0);
}

// Reads fd until n bytes came or it ends; the count.
size_t drain(int fd, size_t n)
{
    std::vector<char> b(65536);
    size_t got = 0;
    while (got < n) {
        ssize_t r = read(fd, b.data(), b.size());
        if (r <= 0)
            break;
        got += (size_t)r;
    }
    return got;
}

void fill(int fd, size_t n)
{
    std::vector<char> b(65536, 'q');
    size_t done = 0;
    while (done < n) {
        size_t k = n - done < b.size() ? n - done : b.size();
        ssize_t w = write(fd, b.data(), k);
        if (w <= 0)
            break;
        done += (size_t)w;
    }
}

struct Pair {
    int master = -1, slave = -1;
    char name[256] = "";
    bool open()
    {
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return false;
        termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        return true;
    }
    ~Pair()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
};

void row(const char *what, double ours, double cat)
{
    double a = (double)TOTAL / ours, b = (double)TOTAL / cat;
    std::printf("%-22s ours %9.1f MB/s   cat %9.1f MB/s   ratio %.2f\n", what, a / 1e6, b / 1e6,
                a / b);
}

int openline(const char *name, int type)
{
    char nm[4097];
    qzstrncpy(nm, name, (int)sizeof nm);
    int lcl = 1;
    return ttopen(nm, &lcl, type, 0);
}

}  // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    char dir[] = "/tmp/qzlinebench.XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    qzstrncpy(lockdir, dir, (int)sizeof lockdir);
    exithangup = 0;
    std::string data = std::string(dir) + "/data";
    {
        int fd = open(data.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        fill(fd, TOTAL);
        close(fd);
    }
    std::vector<unsigned char> buf(CHUNK, 'q');

    // Pty, out: ttol to the slave / cat of the file to the slave; the master drained.
    {
        Pair p;
        if (!p.open() || openline(p.name, 0) < 0)
            return 1;
        auto t0 = clock_t_::now();
        std::thread r([&] { drain(p.master, TOTAL); });
        for (size_t done = 0; done < TOTAL; done += CHUNK)
            if (ttol(buf.data(), CHUNK) != CHUNK)
                return 1;
        r.join();
        double ours = secs_since(t0);
        ttclos(0);
        t0 = clock_t_::now();
        std::thread r2([&] { drain(p.master, TOTAL); });
        (void)timed_shell("cat '" + data + "' > " + p.name);
        r2.join();
        row("pty pair, ttol", ours, secs_since(t0));
    }
    // Pty, in: the master filled and then closed; ttxin / cat read the slave.
    {
        Pair p;
        if (!p.open() || openline(p.name, 0) < 0)
            return 1;
        close(p.slave);
        p.slave = -1;
        auto t0 = clock_t_::now();
        std::thread w([&] { fill(p.master, TOTAL); });
        for (size_t got = 0; got < TOTAL; got += CHUNK)
            if (ttxin(CHUNK, buf.data()) != CHUNK)
                return 1;
        w.join();
        double ours = secs_since(t0);
        ttclos(0);
        close(p.master);
        p.master = -1;
        Pair q;
        if (!q.open())
            return 1;
        std::string slave = q.name;
        close(q.slave);
        q.slave = -1;
        t0 = clock_t_::now();
        pid_t c = fork();
        if (c == 0) {
            close(q.master);   // else the master never closes for cat
            execl("/bin/sh", "sh", "-c", ("cat " + slave + " > /dev/null").c_str(), (char *)nullptr);
            _exit(127);
        }
        usleep(50000);   // cat has the slave open before the master is filled and closed
        fill(q.master, TOTAL);
        tcdrain(q.master);
        int st;
        // The master closed: cat reads to the end of what was written, then stops.
        close(q.master);
        q.master = -1;
        waitpid(c, &st, 0);
        row("pty pair, ttxin", ours, secs_since(t0) - 0.05);
    }
    double catpipe = timed_shell("cat '" + data + "' | cat > /dev/null");
    // Command pipe, out: ttol into "cat > /dev/null".
    {
        auto t0 = clock_t_::now();
        if (openline("cat > /dev/null", -11) < 0)
            return 1;
        for (size_t done = 0; done < TOTAL; done += CHUNK)
            if (ttol(buf.data(), CHUNK) != CHUNK)
                return 1;
        ttclos(0);
        row("command pipe, ttol", secs_since(t0), catpipe);
    }
    // Command pipe, in: ttxin from "cat data".
    {
        auto t0 = clock_t_::now();
        if (openline(("cat '" + data + "'").c_str(), -11) < 0)
            return 1;
        for (size_t got = 0; got < TOTAL; got += CHUNK)
            if (ttxin(CHUNK, buf.data()) != CHUNK)
                return 1;
        double ours = secs_since(t0);
        ttclos(0);
        row("command pipe, ttxin", ours, catpipe);
    }
    unlink(data.c_str());
    rmdir(dir);
    return 0;
}
