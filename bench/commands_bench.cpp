// Command reading benchmark: 200,000 ECHO commands piped into `quenzo -Y` and the
// same lines run as a command file (the private home holds no initialization file), against bash running the same lines with its
// own echo (piped through /dev/stdin, and sourced from the file) in the same run;
// prints the times and the ratios. Output goes to /dev/null: what is measured is
// reading and running commands.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double ms = 0;
    int status = -1;
};

// Runs argv once; standard input is the text through a pipe when piped, else
// /dev/null. Output is discarded.
Sample run_once(const std::vector<std::string> &args, const std::string &text, bool piped,
                char **envp)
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
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp);
    if (piped) {
        close(in[0]);
        // The child reads as we write; a child that stops reading ends the writes.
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

void report(const char *what, const Sample &qz, const Sample &sh)
{
    std::printf("  %-22s quenzo %9.1f ms (status %d)   bash %9.1f ms (status %d)", what, qz.ms,
                qz.status, sh.ms, sh.status);
    if (sh.ms > 0)
        std::printf("   ratio %6.2f", qz.ms / sh.ms);
    std::printf("\n");
}

}  // namespace

int main(int argc, char **argv)
{
    long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    if (count < 1)
        count = 200000;

    char tmpl[] = "/tmp/qzbench.XXXXXX";
    const char *home = mkdtemp(tmpl);
    if (!home) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string text;
    for (long i = 0; i < count; i++)
        text += "echo line " + std::to_string(i) + "\n";
    std::string file = std::string(home) + "/commands.qz";
    if (FILE *f = std::fopen(file.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::string h = std::string("HOME=") + home;
    std::vector<std::string> envs = {h, "PATH=/usr/bin:/bin", "TERM=dumb"};
    std::vector<char *> envp;
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string bash = "/bin/bash";

    std::printf("%ld echo commands\n", count);
    Sample qp = run_once({QZ_BINARY, "-Y"}, text, true, envp.data());
    Sample bp = run_once({bash, "-c", "source /dev/stdin"}, text, true, envp.data());
    report("piped on stdin:", qp, bp);
    Sample qf = run_once({QZ_BINARY, file}, "", false, envp.data());
    Sample bf = run_once({bash, "-c", "source \"$0\"", file}, "", false, envp.data());
    report("as a command file:", qf, bf);
    if (qp.status != 0 || qf.status != 0)
        std::printf("  note: quenzo did not end with status 0; its times are not reading times\n");

    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
