// Start-up benchmark: the time from exec to the end of `quenzo -Y` fed "exit"
// on standard input (start-up, first prompt, EXIT), against `/bin/sh -c exit`
// measured in the same run; prints both and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Sample {
    double ms = 0;
    int status = -1;
};

// Runs argv once with the given standard input text, output discarded.
Sample run_once(const std::vector<std::string> &args, const std::string &input, char **envp)
{
    Sample s;
    int in[2];
    if (pipe(in) != 0)
        return s;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp);
    close(in[0]);
    if (rc == 0) {
        // Small enough for the pipe buffer: the write never blocks.
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        }
        close(in[1]);
        int st = 0;
        waitpid(pid, &st, 0);
        s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    } else {
        close(in[1]);
    }
    auto t1 = std::chrono::steady_clock::now();
    s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
    posix_spawn_file_actions_destroy(&fa);
    return s;
}

// Median of n runs after one warm-up run; reports the last status seen.
Sample measure(const std::vector<std::string> &args, const std::string &input, char **envp, int n)
{
    run_once(args, input, envp);
    std::vector<double> t;
    Sample last;
    for (int i = 0; i < n; i++) {
        last = run_once(args, input, envp);
        t.push_back(last.ms);
    }
    std::sort(t.begin(), t.end());
    last.ms = t[t.size() / 2];
    return last;
}

}  // namespace

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 30;

    // A private home, so no initialization file of the user's is found.
    char tmpl[] = "/tmp/qzbench.XXXXXX";
    const char *home = mkdtemp(tmpl);
    if (!home) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string h = std::string("HOME=") + home;
    std::vector<std::string> envs = {h, "PATH=/usr/bin:/bin", "TERM=dumb"};
    std::vector<char *> envp;
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Sample qz = measure({QZ_BINARY, "-Y"}, "exit\n", envp.data(), n);
    Sample sh = measure({"/bin/sh", "-c", "exit"}, "", envp.data(), n);

    std::printf("startup (median of %d runs)\n", n);
    std::printf("  quenzo -Y, \"exit\" on stdin: %8.3f ms (exit status %d)\n", qz.ms, qz.status);
    std::printf("  /bin/sh -c exit:             %8.3f ms (exit status %d)\n", sh.ms, sh.status);
    if (sh.ms > 0)
        std::printf("  ratio quenzo / sh:           %8.2f\n", qz.ms / sh.ms);
    if (qz.status != 0)
        std::printf("  note: quenzo did not end with status 0; its time is not a start-up time\n");

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
