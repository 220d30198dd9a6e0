// Test harness: child processes with captured output and bounded waits.
#include "tests/support/harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <filesystem>

namespace qztest {

TempDir::TempDir()
{
    char tmpl[] = "/tmp/qztest.XXXXXX";
    const char *p = mkdtemp(tmpl);
    path = p ? p : "/tmp";
}

TempDir::~TempDir()
{
    std::error_code ec;
    if (path != "/tmp")
        std::filesystem::remove_all(path, ec);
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
    return ss.str();
}

RunResult run(const RunOptions &opt)
{
    RunResult r;
    TempDir home;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd = 3; fd < 256; fd++)
            close(fd);
        setsid();   // no controlling terminal
        std::string h = home.path;
        clearenv();
        setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
        setenv("HOME", h.c_str(), 1);
        setenv("TERM", "dumb", 1);
        for (auto &e : opt.env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        const std::string &dir = opt.cwd.empty() ? h : opt.cwd;
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        std::vector<char *> argv;
        std::string a0 = opt.argv0.empty() ? opt.program : opt.argv0;
        argv.push_back(a0.data());
        std::vector<std::string> args = opt.args;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(opt.program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    if (opt.input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(opt.timeout_ms);
    bool out_open = true, err_open = true;
    while (out_open || err_open) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            r.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int nf = 0;
        fds[nf++] = {out_open ? out[0] : -1, POLLIN, 0};
        fds[nf++] = {err_open ? err[0] : -1, POLLIN, 0};
        fds[nf++] = {in[1], POLLOUT, 0};
        if (poll(fds, nf, (int)left) < 0 && errno != EINTR)
            break;
        char buf[4096];
        if (fds[0].revents) {
            ssize_t k = read(out[0], buf, sizeof buf);
            if (k > 0) r.out.append(buf, k); else out_open = false;
        }
        if (fds[1].revents) {
            ssize_t k = read(err[0], buf, sizeof buf);
            if (k > 0) r.err.append(buf, k); else err_open = false;
        }
        if (in[1] >= 0 && fds[2].revents) {
            ssize_t k = write(in[1], opt.input.data() + sent, opt.input.size() - sent);
            if (k > 0) sent += k;
            if (k < 0 && errno != EAGAIN) sent = opt.input.size();
            if (sent >= opt.input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0)
        close(in[1]);
    close(out[0]);
    close(err[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

}  // namespace qztest
