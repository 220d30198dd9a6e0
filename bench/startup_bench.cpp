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

struct Contender {
    std::vector<std::string> args;
    std::string input;
    std::vector<double> t;
    Sample last;
};

// n rounds after one warm-up round, each contender run once a round in turn, so that
// both meet the same state of the machine; each gets the median of its times and
// the last status it ended with.
void measure(std::vector<Contender> &cs, char **envp, int n)
{
    for (int i = -1; i < n; i++)
        for (auto &c : cs) {
            c.last = run_once(c.args, c.input, true, envp);
            if (i >= 0)
                c.t.push_back(c.last.ms);
        }
    for (auto &c : cs) {
        std::sort(c.t.begin(), c.t.end());
        c.last.ms = c.t[c.t.size() / 2];
    }
}

}  // namespace

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 100;

    qzbench::Home home;
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    char **envp = home.envp.data();

    std::vector<Contender> cs = {{{QZ_BINARY, "-Y"}, "exit\n", {}, {}},
                                 {{"/bin/sh", "-c", "exit"}, "", {}, {}}};
    measure(cs, envp, n);
    const Sample &qz = cs[0].last, &sh = cs[1].last;

    std::printf("startup (median of %d runs each, in turns)\n", n);
    std::printf("  quenzo -Y, \"exit\" on stdin: %8.3f ms (exit status %d)\n", qz.ms, qz.status);
    std::printf("  /bin/sh -c exit:             %8.3f ms (exit status %d)\n", sh.ms, sh.status);
    if (sh.ms > 0)
        std::printf("  ratio quenzo / sh:           %8.2f\n", qz.ms / sh.ms);
    if (qz.status != 0)
        std::printf("  note: quenzo did not end with status 0; its time is not a start-up time\n");

    return 0;
}
