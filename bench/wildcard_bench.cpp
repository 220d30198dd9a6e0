// Wildcard expansion benchmark: a recursive pattern expanded over a generated tree
// of 100,000 files, against `find` over the same tree in the same run; prints both
// times, their ratio, and how often the expansion asked for a file's status.
#include "sys/files.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>

// Builds a throwaway tree, times nzxpand and a spawned find on it in three rounds, then runs one
// more expansion with counting on. Calls that resolve to the stat and lstat defined here feed
// statcalls and the perpath map while counting is set. The tree must be complete and be the
// current directory before either contender runs, since both search relative to it. The exit
// status is 0 only when both expansions find the expected number of names and no path was asked
// about twice.
extern char **environ;

// Every status call the expansion makes comes through here while counting is on,
// so the benchmark can show that no file is asked about twice.
static bool counting = false;
static long statcalls = 0;
static std::unordered_map<std::string, int> *perpath = nullptr;

// Tallies by the exact spelling of the path, so two spellings of one file would count as two
// names.
static void count(const char *path)
{
    if (!counting)
        return;
    statcalls++;
    if (perpath)
        (*perpath)[path]++;
}

// Goes through fstatat because calling stat here would only re-enter this function; flag 0 follows
// symbolic links, as stat must.
extern "C" int stat(const char *path, struct stat *st)
{
    count(path);
    return fstatat(AT_FDCWD, path, st, 0);
}

extern "C" int lstat(const char *path, struct stat *st)
{
    count(path);
    return fstatat(AT_FDCWD, path, st, AT_SYMLINK_NOFOLLOW);
}

namespace {

constexpr int TOP = 50, SUB = 20, FILES = 100;   // 100,000 files in 1,000 directories

double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Stops at the first failure and leaves the partial tree in place; main reports errno and deletes
// what was made.
bool make_tree(const std::string &root)
{
    char name[64];
    for (int t = 0; t < TOP; t++) {
        std::snprintf(name, sizeof name, "%s/d%02d", root.c_str(), t);
        if (mkdir(name, 0755) < 0)
            return false;
        for (int s = 0; s < SUB; s++) {
            std::string sub = std::string(name) + "/s" + std::to_string(s);
            if (mkdir(sub.c_str(), 0755) < 0)
                return false;
            for (int f = 0; f < FILES; f++) {
                char file[96];
                // One file in ten does not match the pattern.
                std::snprintf(file, sizeof file, "%s/f%03d.%s", sub.c_str(), f, f % 10 ? "dat" : "txt");
                int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0)
                    return false;
                close(fd);
            }
        }
    }
    return true;
}

// Times find from spawn to exit, process start included, with its output discarded. Returns -1
// when it cannot be started or does not exit with status 0.
double run_find(const std::string &root)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"find", root.c_str(), "-name", "*.dat", nullptr};
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "find", &fa, nullptr, const_cast<char **>(argv), environ) != 0)
        return -1;
    int st;
    waitpid(pid, &st, 0);
    double ms = ms_since(t0);
    posix_spawn_file_actions_destroy(&fa);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? ms : -1;
}

}  // namespace

int main()
{
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so root is copied only
    // afterwards.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qzwild.XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string root = templ;
    if (!make_tree(root)) {
        std::perror("making the tree");
        std::filesystem::remove_all(root);
        return 1;
    }
    if (chdir(root.c_str()) < 0)
        return 1;
    // Room for every name, as SET FILE STRINGSPACE would give.
    zsetfil(4000000, 1);

    const int rounds = 3;
    // The best of the rounds is kept for each side; theirs still at 1e30 afterwards means no run
    // of find succeeded.
    double ours = 1e30, theirs = 1e30;
    int found = 0;
    for (int r = 0; r < rounds; r++) {
        auto t0 = std::chrono::steady_clock::now();
        found = nzxpand("*.dat", ZX_RECURSE);
        ours = std::min(ours, ms_since(t0));
        double f = run_find(".");
        if (f >= 0)
            theirs = std::min(theirs, f);
    }

    // Counted separately from the timed rounds, so filling the map does not slow the measured
    // expansions.
    std::unordered_map<std::string, int> paths;
    perpath = &paths;
    statcalls = 0;
    counting = true;
    int again = nzxpand("*.dat", ZX_RECURSE);
    counting = false;
    int most = 0;
    for (auto &p : paths)
        most = std::max(most, p.second);

    if (chdir("/") < 0) {
    }
    std::filesystem::remove_all(root);

    std::printf("wildcard: %d files in %d directories, recursive *.dat\n", TOP * SUB * FILES, TOP * SUB + TOP);
    std::printf("  quenzo nzxpand : %8.1f ms, %d names (sorted)\n", ours, found);
    if (theirs < 1e30)
        std::printf("  find -name     : %8.1f ms\n", theirs);
    else
        std::printf("  find -name     : not available\n");
    if (theirs < 1e30 && theirs > 0)
        std::printf("  ratio quenzo/find: %.2f\n", ours / theirs);
    std::printf("  status calls in one expansion: %ld (most for one name: %d)\n", statcalls, most);
    // With f from 0 to 99, the ten multiples of 10 become .txt, which leaves 90 of 100 names per
    // directory: 50 * 20 * 100 * 9 / 10 = 90,000.
    if (found != TOP * SUB * FILES * 9 / 10 || again != found || most > 1) {
        std::printf("  FAILED: expected %d names and no name asked about twice\n", TOP * SUB * FILES * 9 / 10);
        return 1;
    }
    return 0;
}
