// Script file-reading benchmark: OPEN READ and READ of a 100 MB text file line by line,
// and FILE READ of it in blocks, each run as a whole process beside wc -l and a bash
// "while read" loop on the same file in the same run.  Prints the times and the ratios.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

double timed(const std::vector<std::string> &args, char **envp, const std::string &out,
             const std::string &want, bool *ok)
{
    qzbench::Sample s = qzbench::run_once(args, "", false, envp, out.c_str());
    if (s.status != 0 || qzbench::lastline(out) != want)
        *ok = false;
    return s.ms;
}

}  // namespace

int main(int argc, char **argv)
{
    long mb = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 100;
    qzbench::Home home({"LC_ALL=C"});
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string &dir = home.dir;
    std::string text = dir + "/big.txt", out = dir + "/run.out";
    long lines = 0;
    {
        // Lines of varying length, about 60 bytes on average.
        std::ofstream f(text, std::ios::binary);
        std::string line;
        for (long size = 0; size < mb * 1000000L; lines++) {
            line.assign(20 + (size_t)(lines * 37 % 81), (char)('a' + lines % 26));
            line += '\n';
            f << line;
            size += (long)line.size();
        }
    }
    std::string want = std::to_string(lines);
    {
        std::ofstream qz(dir + "/read.qz"), file(dir + "/file.qz"), sh(dir + "/read.sh");
        qz << "open read " << text << "\ndefine \\%n 0\n"
           << "while true { read \\%l, if fail break, increment \\%n }\n"
           << "close read\necho \\%n\nexit\n";
        // Blocks: the count is of newlines in each block (a block stays within what a
        // function argument may hold).
        file << "file open /read \\%c " << text << "\nif fail exit 1\ndefine \\%n 0\n"
             << "while true { file read /size:16384 \\%c \\%b, if fail break,"
             << " increment \\%n \\fcount(\\10,\\%b) }\nfile close \\%c\necho \\%n\nexit\n";
        sh << "n=0\nwhile IFS= read -r l; do n=$((n+1)); done < " << text << "\necho $n\n";
    }
    std::printf("Reading a %ld MB text file of %ld lines\n", mb, lines);
    bool ok = true;
    double wc = timed({"sh", "-c", "wc -l < " + text}, home.envp.data(), out, want, &ok);
    double bash = timed({"bash", dir + "/read.sh"}, home.envp.data(), out, want, &ok);
    double rd = timed({QZ_BINARY, dir + "/read.qz"}, home.envp.data(), out, want, &ok);
    std::printf("  wc -l:            %9.1f ms\n  bash while read:  %9.1f ms\n", wc, bash);
    std::printf("  OPEN READ + READ: %9.1f ms  ratio / wc -l %7.2f  ratio / bash %6.2f\n", rd,
                rd / wc, rd / bash);
    if (!ok)
        std::printf("  note: a run did not end with the line count; its time means little\n");
    bool fok = true;
    double fr = timed({QZ_BINARY, dir + "/file.qz"}, home.envp.data(), out, want, &fok);
    if (fok)
        std::printf("  FILE READ blocks: %9.1f ms  ratio / wc -l %7.2f  ratio / bash %6.2f\n",
                    fr, fr / wc, fr / bash);
    else
        std::printf("  FILE READ blocks: failed: the run did not end with the line count\n");
    return 0;
}
