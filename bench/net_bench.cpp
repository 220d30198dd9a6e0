// Network line throughput: 256 MB each way through ttol and ttxin on a raw TCP
// connection over loopback, beside plain write(2) and read(2) on an identical
// connection in this run, the best of three each; prints bytes per second and the
// ratio (ours / plain).
#include "net/tcp.h"
#include "net/telnet.h"
#include "sys/line.h"
#include "bench/spawn.h"

#include <arpa/inet.h>
#include <chrono>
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

// One direction; ours: through the line layer, else plain calls on the socket.
double run(bool ours, bool sending)
{
    int port = 0, ls = qzbench::listen_loopback(&port);
    if (ls < 0)
        return -1;
    int fd = -1, peer = -1;
    std::thread acc([&] { peer = accept(ls, nullptr, nullptr); });
    if (ours) {
        char name[64];
        snprintf(name, sizeof name, "127.0.0.1:%d", port);
        int lcl = -1;
        ttnproto = 8;
        if (ttopen(name, &lcl, -1, 0) < 0) {
            acc.join();
            return -1;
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
    size_t done = 0;
    while (done < TOTAL) {
        int k = TOTAL - done < (size_t)CHUNK ? (int)(TOTAL - done) : CHUNK;
        long n;
        if (sending)
            n = ours ? ttol(b.data(), k) : write(fd, b.data(), (size_t)k);
        else if (ours) {
            // What is waiting is taken at once; the wait is only for an empty line.
            int w = ttchk();
            if (w <= 0)
                w = ttwait(fd, 5) ? ttchk() : -1;
            n = w > 0 ? ttxin(w < k ? w : k, b.data()) : -1;
        }
        else
            n = read(fd, b.data(), (size_t)k);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    double t = secs(t0);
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
    return done == TOTAL ? t : -1;
}

}  // namespace

int main()
{
    for (bool sending : {true, false}) {
        // The best of three each, taken in turns (the machine may be busy with other work).
        double plain = -1, ours = -1;
        for (int i = 0; i < 3; i++) {
            double p = run(false, sending), o = run(true, sending);
            if (p > 0 && (plain <= 0 || p < plain))
                plain = p;
            if (o > 0 && (ours <= 0 || o < ours))
                ours = o;
        }
        if (plain <= 0 || ours <= 0) {
            std::printf("network %s: failed\n", sending ? "write" : "read");
            return 1;
        }
        std::printf("network %s: ours %.0f MB/s, plain %.0f MB/s, ratio %.2f\n",
                    sending ? "write" : "read", TOTAL / ours / 1e6, TOTAL / plain / 1e6,
                    plain / ours);
    }
    return 0;
}
