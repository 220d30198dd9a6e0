// Command reading benchmark: 200,000 ECHO commands piped into `quenzo -Y` and the
// same lines run as a command file (the private home holds no initialization file), against bash running the same lines with its
// own echo (piped through /dev/stdin, and sourced from the file) in the same run;
// prints the times and the ratios. Output goes to /dev/null: what is measured is
// reading and running commands.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using qzbench::Sample;
using qzbench::run_once;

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
