// Start-up benchmark: the time from exec to the end of `quenzo -Y` fed "exit"
// on standard input (start-up, first prompt, EXIT), against `/bin/sh -c exit`
// measured in the same run; prints both and their ratio.
#include "bench/spawn.h"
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

namespace {

using qzbench::run_once;
using qzbench::Sample;

// Median of n runs after one warm-up run; reports the last status seen.
Sample measure(const std::vector<std::string> &args, const std::string &input, char **envp, int n)
{
    run_once(args, input, true, envp);
    std::vector<double> t;
    Sample last;
    for (int i = 0; i < n; i++) {
        last = run_once(args, input, true, envp);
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

    qzbench::Home home;
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    char **envp = home.envp.data();

    Sample qz = measure({QZ_BINARY, "-Y"}, "exit\n", envp, n);
    Sample sh = measure({"/bin/sh", "-c", "exit"}, "", envp, n);

    std::printf("startup (median of %d runs)\n", n);
    std::printf("  quenzo -Y, \"exit\" on stdin: %8.3f ms (exit status %d)\n", qz.ms, qz.status);
    std::printf("  /bin/sh -c exit:             %8.3f ms (exit status %d)\n", sh.ms, sh.status);
    if (sh.ms > 0)
        std::printf("  ratio quenzo / sh:           %8.2f\n", qz.ms / sh.ms);
    if (qz.status != 0)
        std::printf("  note: quenzo did not end with status 0; its time is not a start-up time\n");

    return 0;
}
