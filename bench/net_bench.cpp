// Network line throughput: 256 MB each way through ttol and ttxin on a raw TCP
// connection over loopback, beside plain write(2) and read(2) on an identical
// connection in this run: the same 64 KB requests and the same bytes, the median of
// five each; prints bytes per second, the CPU time of the thread that moves them and
// the ratios (ours / plain). Reads are measured twice: whole requests as the plain
// loop makes them, and taking what is waiting as the terminal session does.
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "bench/spawn.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TOTAL = 256u << 20;
constexpr int CHUNK = 65536;
using clk = std::chrono::steady_clock;

void drain(int fd, size_t n)
{
    std::vector<char> b(CHUNK);
    for (size_t got = 0; got < n;) {
        ssize_t r = read(fd, b.data(), b.size());
        if (r <= 0)
            return;
        got += (size_t)r;
    }
}

void fill(int fd, size_t n)
{
    std::vector<char> b(CHUNK, 'q');
    for (size_t done = 0; done < n;) {
        size_t k = n - done < b.size() ? n - done : b.size();
        ssize_t w = write(fd, b.data(), k);
        if (w <= 0)
            return;
        done += (size_t)w;
    }
}

double secs(clk::time_point t0) { return std::chrono::duration<double>(clk::now() - t0).count(); }

// How ours reads: whole 64 KB requests as the plain loop makes them, or what is waiting
// (asked first, a wait only for an empty line), as the terminal session reads.
enum Reads { WHOLE, WAITING };

struct Took {
    double wall = -1, cpu = -1;   // seconds, and CPU seconds of the thread that reads or writes
};

double cpunow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// One direction; ours: through the line layer, else plain calls on the socket.
Took run(bool ours, bool sending, Reads how)
{
    int port = 0, ls = qzbench::listen_loopback(&port);
    if (ls < 0)
        return {};
    int fd = -1, peer = -1;
    std::thread acc([&] { peer = accept(ls, nullptr, nullptr); });
    if (ours) {
        char name[64];
        snprintf(name, sizeof name, "127.0.0.1:%d", port);
        int lcl = -1;
        ttnproto = 8;
        if (ttopen(name, &lcl, -1, 0) < 0) {
            acc.join();
            return {};
        }
        fd = ttyfd;
    } else {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons((uint16_t)port);
        connect(fd, (sockaddr *)&a, sizeof a);
    }
    acc.join();
    std::thread other([&] {
        if (sending)
            drain(peer, TOTAL);
        else
            fill(peer, TOTAL);
        shutdown(peer, SHUT_WR);
    });
    std::vector<unsigned char> b(CHUNK + 1, 'x');   // ttxin adds a NUL
    auto t0 = clk::now();
    double c0 = cpunow();
    size_t done = 0;
    while (done < TOTAL) {
        int k = TOTAL - done < (size_t)CHUNK ? (int)(TOTAL - done) : CHUNK;
        long n;
        if (sending)
            n = ours ? ttol(b.data(), k) : write(fd, b.data(), (size_t)k);
        else if (ours && how == WHOLE)
            n = ttxin(k, b.data());   // returns once k bytes came, as many reads as it takes
        else if (ours) {
            int w = ttchk();
            if (w <= 0)
                w = ttwait(fd, 5) ? ttchk() : -1;
            n = w > 0 ? ttxin(w < k ? w : k, b.data()) : -1;
        } else
            n = read(fd, b.data(), (size_t)k);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    Took t{secs(t0), cpunow() - c0};
    if (sending && ours)
        ttclos(0);
    else if (sending)
        close(fd);
    other.join();
    if (!sending) {
        if (ours)
            ttclos(0);
        else
            close(fd);
    }
    close(peer);
    close(ls);
    return done == TOTAL ? t : Took{};
}

// The median of a run of times.
double median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace

int main()
{
    constexpr int RUNS = 5;
    struct Row {
        const char *name;
        bool sending;
        Reads how;
    } rows[] = {{"network write", true, WHOLE},
                {"network read", false, WHOLE},
                {"network read, what is waiting", false, WAITING}};
    for (auto &r : rows) {
        // The median of five each, taken in turns (the machine may be busy with other
        // work, and a turn sees the same load for both).
        std::vector<double> plain, ours, pcpu, ocpu;
        for (int i = 0; i < RUNS; i++) {
            Took p = run(false, r.sending, r.how), o = run(true, r.sending, r.how);
            if (p.wall <= 0 || o.wall <= 0) {
                std::printf("%s: failed\n", r.name);
                return 1;
            }
            plain.push_back(p.wall);
            ours.push_back(o.wall);
            pcpu.push_back(p.cpu);
            ocpu.push_back(o.cpu);
        }
        double pm = median(plain), om = median(ours);
        std::printf("%-30s ours %5.0f MB/s, plain %5.0f MB/s, ratio %.2f; CPU ours %.3f s, plain "
                    "%.3f s, ratio %.2f (medians of %d)\n",
                    r.name, TOTAL / om / 1e6, TOTAL / pm / 1e6, pm / om, median(ocpu),
                    median(pcpu), median(pcpu) / median(ocpu), RUNS);
    }
    return 0;
}
