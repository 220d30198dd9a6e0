// Text translation benchmark: TRANSLATE of a 100 MB Latin-1 file to UTF-8, and of 100 MB
// UTF-8 files to Latin-1 and to Shift-JIS, each timed as a whole process beside iconv(1)
// on the same files in the same run; prints the times and the ratios. The files are made
// in a temporary directory and removed afterwards.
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

// Runs argv with the text on standard input, output discarded: seconds taken, or -1.
double run(const std::vector<std::string> &args, const std::string &input, char **envp, const char *dir)
{
    int in[2];
    if (pipe(in) != 0)
        return -1;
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
    std::string cwd = std::filesystem::current_path();
    if (chdir(dir) != 0)
        return -1;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp);
    close(in[0]);
    int st = -1;
    if (rc == 0) {
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        }
        close(in[1]);
        waitpid(pid, &st, 0);
    } else {
        close(in[1]);
    }
    auto t1 = std::chrono::steady_clock::now();
    if (chdir(cwd.c_str()) != 0) {
    }
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
        return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}

// Writes about `size` bytes of lines made of the pieces, repeated in a varying order.
bool make_file(const std::string &path, const std::vector<std::string> &pieces, size_t size)
{
    std::string block;
    unsigned x = 12345;
    while (block.size() < (1u << 20)) {
        for (int w = 0; w < 12; w++) {
            x = x * 1103515245u + 12345u;
            block += pieces[(x >> 16) % pieces.size()];
            block += ' ';
        }
        block += '\n';
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    for (size_t n = 0; n < size; n += block.size())
        if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
            std::fclose(f);
            return false;
        }
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv)
{
    size_t mb = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    char tmpl[] = "/tmp/qzxlbench.XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string d = dir;
    std::string h = "HOME=" + d;
    std::vector<std::string> envs = {h, "PATH=/usr/bin:/bin", "TERM=dumb"};
    std::vector<char *> envp;
    for (auto &e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    // Latin-1 words (ISO 8859-1 bytes), and Japanese words in UTF-8.
    std::vector<std::string> latin = {"caf\xe9", "na\xefve", "Stra\xdf" "e", "r\xe9sum\xe9", "the",
                                      "and", "\xc5ngstr\xf6m", "fa\xe7" "ade", "over", "data"};
    std::vector<std::string> japanese = {"\xe6\x97\xa5\xe6\x9c\xac", "\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9\xe3\x83\x88",
                                         "\xe6\xbc\xa2\xe5\xad\x97", "ABC", "\xe3\x81\x8b\xe3\x81\xaa", "123"};
    bool ok = make_file(d + "/latin1.txt", latin, mb << 20) && make_file(d + "/japan.txt", japanese, mb << 20);
    // The UTF-8 Latin file is the Latin-1 one converted.
    ok = ok && run({"iconv", "-f", "ISO-8859-1", "-t", "UTF-8", "latin1.txt", "-o", "utf8.txt"}, "",
                   envp.data(), dir) >= 0;
    if (!ok) {
        std::printf("translate: could not make the test files\n");
        std::filesystem::remove_all(d);
        return 1;
    }

    struct Case {
        const char *label, *in, *from, *to, *ifrom, *ito;
    } cases[] = {
        {"Latin-1 -> UTF-8", "latin1.txt", "latin1-iso", "utf8", "ISO-8859-1", "UTF-8"},
        {"UTF-8 -> Latin-1", "utf8.txt", "utf8", "latin1-iso", "UTF-8", "ISO-8859-1"},
        {"UTF-8 -> Shift-JIS", "japan.txt", "utf8", "shift-jis-kanji", "UTF-8", "SHIFT_JIS"},
    };
    std::printf("translate, %zu MB files (whole process, wall time, best of 3)\n", mb);
    for (const Case &c : cases) {
        std::string cmd = std::string("translate ") + c.in + " " + c.from + " " + c.to +
                          " out.qz\nexit\n";
        // the best of three runs of each, taken in turns, so that a busy machine hurts both alike
        double q = -1, i = -1;
        for (int k = 0; k < 3; k++) {
            double a = run({QZ_BINARY}, cmd, envp.data(), dir);
            double b = run({"iconv", "-f", c.ifrom, "-t", c.ito, c.in, "-o", "out.ic"}, "", envp.data(), dir);
            q = (a >= 0 && (q < 0 || a < q)) ? a : q;
            i = (b >= 0 && (i < 0 || b < i)) ? b : i;
        }
        bool same = false;
        if (q >= 0 && i >= 0) {
            same = std::filesystem::file_size(d + "/out.qz") == std::filesystem::file_size(d + "/out.ic");
        }
        std::printf("  %-20s quenzo %7.3f s   iconv %7.3f s   ratio quenzo/iconv %6.2f%s\n", c.label, q, i,
                    (q > 0 && i > 0) ? q / i : 0.0, same ? "" : "   (outputs differ in size)");
        std::filesystem::remove(d + "/out.qz");
        std::filesystem::remove(d + "/out.ic");
    }
    std::filesystem::remove_all(d);
    return 0;
}
