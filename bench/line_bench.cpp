// Line throughput: 64 MB through ttol and ttxin over a pty pair and over a command
// pipe, each beside cat moving the same bytes through the same kind of link in this
// run, five times each in turns; prints bytes per second of the medians and the ratio
// (ours / cat).
#include "sys/line.h"
#include "core/strings.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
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
constexpr int RUNS = 5;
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

double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void row(const char *what, double ours, double cat)
{
    double a = (double)TOTAL / ours, b = (double)TOTAL / cat;
    std::printf("%-22s ours %9.1f MB/s   cat %9.1f MB/s   ratio %.2f (medians of %d)\n", what,
                a / 1e6, b / 1e6, a / b, RUNS);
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
    auto ptyout = [&](bool ours) {
        Pair p;
        if (!p.open() || (ours && openline(p.name, 0) < 0))
            return -1.0;
        auto t0 = clock_t_::now();
        std::thread r([&] { drain(p.master, TOTAL); });
        if (ours) {
            for (size_t done = 0; done < TOTAL; done += CHUNK)
                if (ttol(buf.data(), CHUNK) != CHUNK)
                    std::exit(1);
        } else {
            (void)timed_shell("cat '" + data + "' > " + p.name);
        }
        r.join();
        double t = secs_since(t0);
        if (ours)
            ttclos(0);
        return t;
    };
    // Pty, in: the master filled and then closed; ttxin / cat read the slave.
    auto ptyin = [&](bool ours) {
        Pair p;
        if (!p.open() || (ours && openline(p.name, 0) < 0))
            return -1.0;
        std::string slave = p.name;
        close(p.slave);
        p.slave = -1;
        if (ours) {
            auto t0 = clock_t_::now();
            std::thread w([&] { fill(p.master, TOTAL); });
            for (size_t got = 0; got < TOTAL; got += CHUNK)
                if (ttxin(CHUNK, buf.data()) != CHUNK)
                    std::exit(1);
            w.join();
            double t = secs_since(t0);
            ttclos(0);
            return t;
        }
        auto t0 = clock_t_::now();
        pid_t c = fork();
        if (c == 0) {
            close(p.master);   // else the master never closes for cat
            execl("/bin/sh", "sh", "-c", ("cat " + slave + " > /dev/null").c_str(), (char *)nullptr);
            _exit(127);
        }
        usleep(50000);   // cat has the slave open before the master is filled and closed
        fill(p.master, TOTAL);
        tcdrain(p.master);
        int st;
        // The master closed: cat reads to the end of what was written, then stops.
        close(p.master);
        p.master = -1;
        waitpid(c, &st, 0);
        return secs_since(t0) - 0.05;
    };
    // Command pipe: ttol into "cat > /dev/null", ttxin from "cat data", each from the
    // start of the command to its end; cat: the file through a pipe between two cats.
    auto pipeout = [&](bool ours) {
        if (!ours)
            return timed_shell("cat '" + data + "' | cat > /dev/null");
        auto t0 = clock_t_::now();
        if (openline("cat > /dev/null", -11) < 0)
            return -1.0;
        for (size_t done = 0; done < TOTAL; done += CHUNK)
            if (ttol(buf.data(), CHUNK) != CHUNK)
                std::exit(1);
        ttclos(0);
        return secs_since(t0);
    };
    auto pipein = [&](bool ours) {
        if (!ours)
            return timed_shell("cat '" + data + "' | cat > /dev/null");
        auto t0 = clock_t_::now();
        if (openline(("cat '" + data + "'").c_str(), -11) < 0)
            return -1.0;
        for (size_t got = 0; got < TOTAL; got += CHUNK)
            if (ttxin(CHUNK, buf.data()) != CHUNK)
                std::exit(1);
        double t = secs_since(t0);
        ttclos(0);
        return t;
    };
    struct {
        const char *name;
        std::function<double(bool)> once;
    } rows[] = {{"pty pair, ttol", ptyout},
                {"pty pair, ttxin", ptyin},
                {"command pipe, ttol", pipeout},
                {"command pipe, ttxin", pipein}};
    for (auto &r : rows) {
        // The median of five each, taken in turns: a turn sees the same load for both.
        std::vector<double> ours, cat;
        for (int i = 0; i < RUNS; i++) {
            ours.push_back(r.once(true));
            cat.push_back(r.once(false));
            if (ours.back() <= 0 || cat.back() <= 0)
                return 1;
        }
        row(r.name, median(ours), median(cat));
    }
    unlink(data.c_str());
    rmdir(dir);
    return 0;
}
