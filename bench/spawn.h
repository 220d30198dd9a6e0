// Shared by the benchmarks: run a program once as a whole process with a given
// standard input, output to a file or discarded, timed from spawn to exit; a
// private home for the programs measured; a loopback listener; the files a
// transfer carries and the check that they arrived whole.
#pragma once
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qzbench {

// A listening TCP socket on 127.0.0.1 at a free port (given back in *port); -1 failed.
inline int listen_loopback(int *port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t l = sizeof a;
    if (s < 0 || bind(s, (sockaddr *)&a, sizeof a) || listen(s, 2) || getsockname(s, (sockaddr *)&a, &l)) {
        if (s >= 0)
            close(s);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return s;
}

struct Sample {
    double ms = 0;
    int status = -1;
};

// Standard input is the text through a pipe when piped (written while the child
// reads), else /dev/null; standard output goes to out.
inline Sample run_once(const std::vector<std::string> &args, const std::string &text, bool piped,
                       char **envp, const char *out = "/dev/null")
{
    Sample s;
    int in[2] = {-1, -1};
    if (piped && pipe(in) != 0)
        return s;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (piped) {
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_addclose(&fa, in[1]);
    } else {
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp);
    if (piped) {
        close(in[0]);
        // A child that stops reading ends the writes.
        for (size_t off = 0; rc == 0 && off < text.size();) {
            ssize_t w = write(in[1], text.data() + off, text.size() - off);
            if (w <= 0)
                break;
            off += (size_t)w;
        }
        close(in[1]);
    }
    if (rc == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    auto t1 = std::chrono::steady_clock::now();
    s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    posix_spawn_file_actions_destroy(&fa);
    return s;
}

// The best time of three runs with output to out. A run that exits with a status other
// than 0, or whose result check (when given) rejects, is reported on standard error.
inline double best_of_three(const std::vector<std::string> &args, const std::string &input,
                            char **envp, const std::string &out,
                            const std::function<bool()> &check = {})
{
    double b = 1e18;
    for (int i = 0; i < 3; i++) {
        Sample s = run_once(args, input, !input.empty(), envp, out.c_str());
        if (s.status != 0)
            std::fprintf(stderr, "  (%s exited %d)\n", args[0].c_str(), s.status);
        if (check && !check())
            std::fprintf(stderr, "  (%s: wrong result)\n", args.back().c_str());
        if (s.ms < b)
            b = s.ms;
    }
    return b;
}

// One line of a report: our time beside the peer's, and their ratio.
inline void ratio_line(const char *what, double ours, const char *peer, double theirs)
{
    std::printf("%-28s %10.1f ms   %-16s %10.1f ms   ratio %.2f\n", what, ours, peer, theirs,
                theirs > 0 ? ours / theirs : 0.0);
}

// A private home directory (so that no initialization file of the user's is found)
// and the environment the measured programs get; the directory goes with the object.
struct Home {
    std::string dir;
    std::vector<std::string> envs;
    std::vector<char *> envp;
    explicit Home(std::vector<std::string> extra = {})
    {
        char tmpl[] = "/tmp/qzbench.XXXXXX";
        if (!mkdtemp(tmpl))
            return;
        dir = tmpl;
        envs = {"HOME=" + dir, "PATH=/usr/bin:/bin", "TERM=dumb"};
        envs.insert(envs.end(), extra.begin(), extra.end());
        for (auto &e : envs)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }
    ~Home()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    Home(const Home &) = delete;
    Home &operator=(const Home &) = delete;
};

// The three scripts of one comparison and the directory they run in.
struct Scripts {
    std::string dir;
    std::string qz, sh, tcl;
};

// The last non-empty line of a file: the count a script ends by printing.
inline std::string lastline(const std::string &file)
{
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty())
            last = line;
    return last;
}

struct Round {
    Sample qz, sh, tcl;
    bool ok = true;   // every run ended with the expected line
};

// Runs the script in quenzo, bash and tclsh, one after the other.
inline Round measure(const Scripts &f, char **envp, const std::string &want)
{
    Round r;
    std::string out = f.dir + "/run.out";
    r.qz = run_once({QZ_BINARY, f.qz}, "", false, envp, out.c_str());
    r.ok = lastline(out) == want;
    r.sh = run_once({"bash", f.sh}, "", false, envp, out.c_str());
    r.ok = r.ok && lastline(out) == want;
    r.tcl = run_once({"tclsh", f.tcl}, "", false, envp, out.c_str());
    r.ok = r.ok && lastline(out) == want;
    return r;
}

inline void report(const char *title, const Round &r)
{
    std::printf("%s\n", title);
    std::printf("  quenzo: %9.1f ms (exit status %d)\n", r.qz.ms, r.qz.status);
    std::printf("  bash:   %9.1f ms (exit status %d)\n", r.sh.ms, r.sh.status);
    std::printf("  tclsh:  %9.1f ms (exit status %d)\n", r.tcl.ms, r.tcl.status);
    if (r.sh.ms > 0)
        std::printf("  ratio quenzo / bash:  %6.2f\n", r.qz.ms / r.sh.ms);
    if (r.tcl.ms > 0)
        std::printf("  ratio quenzo / tclsh: %6.2f\n", r.qz.ms / r.tcl.ms);
    if (!r.ok)
        std::printf("  note: a run did not end with the expected count; its time means little\n");
}

// True when the two files hold the same bytes.
inline bool same_file(const std::string &a, const std::string &b)
{
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y)
        return false;
    std::vector<char> p(1 << 20), q(1 << 20);
    for (;;) {
        x.read(p.data(), (std::streamsize)p.size());
        y.read(q.data(), (std::streamsize)q.size());
        if (x.gcount() != y.gcount() || memcmp(p.data(), q.data(), (size_t)x.gcount()))
            return false;
        if (x.gcount() == 0)
            return x.eof() && y.eof();
    }
}

// dir/random.bin (total random bytes) and dir/text.txt (total bytes of text: lines of
// words of varied length, as in prose or source code), the same every run.
inline void make_files(const std::string &dir, size_t total)
{
    std::mt19937_64 g(42);
    std::ofstream bin(dir + "/random.bin", std::ios::binary);
    std::string chunk(1 << 20, '\0');
    for (size_t done = 0; done < total; done += chunk.size()) {
        for (size_t i = 0; i < chunk.size(); i += 8) {
            uint64_t v = g();
            memcpy(&chunk[i], &v, 8);
        }
        bin.write(chunk.data(), (std::streamsize)std::min(chunk.size(), total - done));
    }
    static const char *words[] = {"the", "transfer", "of", "a", "file", "between", "two",
                                  "programs", "over", "line", "packet", "window", "{", "}",
                                  "int", "return", "0;", "if", "(x)", "and", "with", "text"};
    std::ofstream txt(dir + "/text.txt", std::ios::binary);
    std::string t;
    size_t col = 0;
    while (t.size() < total) {
        const char *w = words[g() % (sizeof words / sizeof *words)];
        size_t n = strlen(w);
        if (col + n > 60 || g() % 17 == 0) {
            t += '\n';
            col = 0;
        } else if (col) {
            t += ' ';
            col++;
        }
        t += w;
        col += n;
    }
    t.resize(total - 1);
    t += '\n';
    txt.write(t.data(), (std::streamsize)t.size());
}

}  // namespace qzbench
