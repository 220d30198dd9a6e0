// File-transfer throughput: 64 MB between two copies of the program, each on its
// own pseudo-terminal, with the bytes carried between the two terminals by this
// program; beside sz to rz over the same kind of link and cat through it (the
// ceiling), in the same run. Prints MB/s and the ratios.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t TOTAL = 64u << 20;
using clk = std::chrono::steady_clock;

struct Side {
    pid_t pid = -1;
    int fd = -1;
    std::string said;    // what it showed outside packets
    bool inpkt = false;
};

// Starts argv in dir on a fresh pseudo-terminal; raw unless the program sets its own modes.
Side spawn(const std::string &dir, const std::vector<std::string> &args, bool raw)
{
    Side s;
    struct termios t;
    memset(&t, 0, sizeof t);
    cfmakeraw(&t);
    s.pid = forkpty(&s.fd, nullptr, raw ? &t : nullptr, nullptr);
    if (s.pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        setenv("HOME", dir.c_str(), 1);
        std::vector<char *> av;
        for (auto &a : args)
            av.push_back(const_cast<char *>(a.c_str()));
        av.push_back(nullptr);
        execvp(av[0], av.data());
        _exit(127);
    }
    fcntl(s.fd, F_SETFL, fcntl(s.fd, F_GETFL) | O_NONBLOCK);
    return s;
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

// Carries bytes between the two until done() says so or limit seconds pass; with
// packets_only, what lies outside packets is kept in said instead.
template <class Done>
bool relay(Side &a, Side &b, bool packets_only, double limit, Done done)
{
    char buf[65536], out[65536];
    auto t0 = clk::now();
    while (!done()) {
        if (std::chrono::duration<double>(clk::now() - t0).count() > limit)
            return false;
        pollfd p[2] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}};
        if (poll(p, 2, 200) < 0 && errno != EINTR)
            return false;
        Side *s[2] = {&a, &b};
        for (int d = 0; d < 2; d++) {
            if (!(p[d].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t k = read(s[d]->fd, buf, sizeof buf);
            if (k <= 0)
                continue;
            size_t m = 0;
            for (ssize_t i = 0; i < k; i++) {
                char c = buf[i];
                if (packets_only) {
                    if (c == 1)
                        s[d]->inpkt = true;
                    if (!s[d]->inpkt) {
                        s[d]->said += c;
                        continue;
                    }
                    if (c == '\r')
                        s[d]->inpkt = false;
                }
                out[m++] = c;
            }
            if (m && !writeall(s[1 - d]->fd, out, m))
                return false;
        }
    }
    return true;
}

bool waitfor(Side &s, const char *text, double limit)
{
    auto t0 = clk::now();
    char buf[4096];
    while (s.said.find(text) == std::string::npos) {
        if (std::chrono::duration<double>(clk::now() - t0).count() > limit)
            return false;
        pollfd p{s.fd, POLLIN, 0};
        poll(&p, 1, 100);
        ssize_t k = read(s.fd, buf, sizeof buf);
        if (k > 0)
            s.said.append(buf, (size_t)k);
    }
    return true;
}

void end(Side &s)
{
    if (s.pid > 0) {
        kill(s.pid, SIGKILL);
        waitpid(s.pid, nullptr, 0);
    }
    if (s.fd >= 0)
        close(s.fd);
}

bool exited(Side &s)
{
    int st;
    return s.pid > 0 && waitpid(s.pid, &st, WNOHANG) == s.pid && (s.pid = -1, true);
}

double ours(const std::string &sdir, const std::string &rdir, const char *name,
            const std::vector<std::string> &settings)
{
    Side r = spawn(rdir, {QZ_BINARY, "-Y"}, false), s = spawn(sdir, {QZ_BINARY, "-Y"}, false);
    double secs = -1;
    if (waitfor(r, "C-Quenzo>", 10) && waitfor(s, "C-Quenzo>", 10)) {
        for (Side *x : {&r, &s})
            for (auto &set : settings) {
                x->said.clear();
                std::string c = set + "\r";
                writeall(x->fd, c.data(), c.size());
                waitfor(*x, "C-Quenzo>", 10);
            }
        std::string rc = "receive\r", sc = std::string("send /binary ") + name + "\r";
        r.said.clear();
        s.said.clear();
        writeall(r.fd, rc.data(), rc.size());
        if (waitfor(r, "READY TO", 10)) {
            writeall(s.fd, sc.data(), sc.size());
            if (waitfor(s, "READY TO", 10)) {
                size_t rs = r.said.size(), ss = s.said.size();
                auto t0 = clk::now();
                bool ok = relay(s, r, true, 600, [&] {
                    return r.said.find("C-Quenzo>", rs) != std::string::npos &&
                           s.said.find("C-Quenzo>", ss) != std::string::npos;
                });
                if (ok)
                    secs = std::chrono::duration<double>(clk::now() - t0).count();
            }
        }
    }
    end(r);
    end(s);
    return secs;
}

double peer(const std::string &sdir, const std::string &rdir, std::vector<std::string> sargs,
            std::vector<std::string> rargs)
{
    Side r = spawn(rdir, rargs, true), s = spawn(sdir, sargs, true);
    auto t0 = clk::now();
    bool ok = relay(s, r, false, 600, [&] { return exited(r) && (exited(s) || s.pid < 0); });
    double secs = ok ? std::chrono::duration<double>(clk::now() - t0).count() : -1;
    end(r);
    end(s);
    return secs;
}

bool same(const std::string &a, const std::string &b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(x), {}) == std::string(std::istreambuf_iterator<char>(y), {});
}

void report(const char *what, double secs, double base, const char *basename)
{
    double mbs = secs > 0 ? TOTAL / secs / 1e6 : 0;
    if (base > 0 && secs > 0)
        printf("%-34s %8.2f MB/s   %5.2fx %s\n", what, mbs, base / secs, basename);
    else
        printf("%-34s %8.2f MB/s\n", what, mbs);
}

} // namespace

int main()
{
    signal(SIGPIPE, SIG_IGN);
    char tmpl[] = "/tmp/qzbench.XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    std::string top = tmpl, sdir = top + "/s", rdir = top + "/r";
    std::filesystem::create_directories(sdir);
    std::filesystem::create_directories(rdir);
    {
        std::mt19937_64 g(42);
        std::ofstream f(sdir + "/random.bin", std::ios::binary);
        std::string chunk(1 << 20, '\0');
        for (size_t done = 0; done < TOTAL; done += chunk.size()) {
            for (size_t i = 0; i < chunk.size(); i += 8) {
                uint64_t v = g();
                memcpy(&chunk[i], &v, 8);
            }
            f.write(chunk.data(), (std::streamsize)chunk.size());
        }
    }
    std::string file = sdir + "/random.bin";

    double cat = peer(sdir, rdir, {"cat", "random.bin"}, {"sh", "-c", "head -c 67108864 > cat.out"});
    double sz = peer(sdir, rdir, {"sz", "-q", "random.bin"}, {"sh", "-c", "cd zm 2>/dev/null || mkdir zm && cd zm; rz -q -y"});
    double stream = ours(sdir, rdir, "random.bin", {"set streaming on"});
    bool ok1 = same(file, rdir + "/random.bin");
    std::filesystem::remove(rdir + "/random.bin");
    double win = ours(sdir, rdir, "random.bin", {"set streaming off", "set window 30", "set receive packet-length 9024"});
    bool ok2 = same(file, rdir + "/random.bin");

    printf("64 MB of random bytes over a pty pair, carried by this program\n");
    report("cat (the link's ceiling)", cat, 0, "");
    report("sz -> rz", sz, 0, "");
    report("quenzo streaming", stream, cat, "of cat");
    if (sz > 0 && stream > 0)
        printf("%-34s %8s        %5.2fx sz/rz\n", "", "", sz / stream);
    report("quenzo window 30, 9024-byte packets", win, cat, "of cat");
    if (sz > 0 && win > 0)
        printf("%-34s %8s        %5.2fx sz/rz\n", "", "", sz / win);
    if (!ok1 || !ok2)
        printf("FILES DIFFER (streaming %s, window %s)\n", ok1 ? "ok" : "bad", ok2 ? "ok" : "bad");
    std::filesystem::remove_all(top);
    return (ok1 && ok2) ? 0 : 1;
}
