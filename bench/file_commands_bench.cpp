// File commands benchmark: DIRECTORY /RECURSIVE of a tree of 100,000 files beside
// ls -lR and find -printf, GREP of a 200 MB text file beside grep -F (also without case
// and numbered), and TYPE /TAIL:10 of it beside tail, all in the same run; prints the
// times and the ratios, and the program's own start and exit beside tail, the least a
// TYPE can take.
#include "spawn.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TOP = 50, SUB = 20, FILES = 100;   // 100,000 files in 1,000 directories
constexpr long TEXTBYTES = 200L * 1000 * 1000;

bool make_tree(const std::string &root)
{
    for (int t = 0; t < TOP; t++) {
        std::string top = root + "/d" + std::to_string(t);
        if (mkdir(top.c_str(), 0755) < 0)
            return false;
        for (int s = 0; s < SUB; s++) {
            std::string sub = top + "/s" + std::to_string(s);
            if (mkdir(sub.c_str(), 0755) < 0)
                return false;
            for (int f = 0; f < FILES; f++) {
                std::string file = sub + "/f" + std::to_string(f) + ".dat";
                int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd < 0)
                    return false;
                if (f % 7 == 0)
                    (void)!write(fd, "data\n", 5);
                close(fd);
            }
        }
    }
    return true;
}

// Lines of words; one line in a thousand holds the needle.
bool make_text(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "w");
    if (!f)
        return false;
    long n = 0;
    for (long i = 0; n < TEXTBYTES; i++) {
        int k = i % 1000 == 0 ? fprintf(f, "line %ld holds the needle in its text\n", i)
                              : fprintf(f, "line %ld of ordinary words and nothing much else\n", i);
        if (k < 0)
            break;
        n += k;
    }
    return fclose(f) == 0;
}

// Output goes to a real file: a lister writing to /dev/null may stop early.
double best(const std::vector<std::string> &args, const std::string &input, char **envp,
            const std::string &out)
{
    return qzbench::best_of_three(args, input, envp, out);
}

// For runs of a few milliseconds, where one slow start would decide: best of fifteen.
double quick(const std::vector<std::string> &args, const std::string &input, char **envp,
             const std::string &out)
{
    double b = best(args, input, envp, out);
    for (int i = 0; i < 4; i++)
        b = std::min(b, best(args, input, envp, out));
    return b;
}

}   // namespace

int main()
{
    qzbench::Home home;
    if (home.dir.empty())
        return 1;
    std::string tree = home.dir + "/tree", text = home.dir + "/big.txt";
    if (mkdir(tree.c_str(), 0755) < 0 || !make_tree(tree) || !make_text(text)) {
        std::fprintf(stderr, "cannot make the fixtures\n");
        return 1;
    }
    char **envp = home.envp.data();
    std::string out = home.dir + "/out";
    std::vector<std::string> qz = {QZ_BINARY};

    // room in the expansion list for the whole tree
    double dir = best(qz, "set file listsize 200000\nset file stringspace 20000000\n"
                          "directory /recursive /nopage " + tree + "\nexit\n", envp, out);
    double lsr = best({"ls", "-lR", tree}, "", envp, out);
    double fnd = best({"find", tree, "-printf", "%M %s %TY-%Tm-%Td %TT %p\\n"}, "", envp, out);
    double grp = best(qz, "grep /nopage needle " + text + "\nexit\n", envp, out);
    double ggr = best({"grep", "-F", "needle", text}, "", envp, out);
    double gnc = best(qz, "grep /nopage /nocase NEEDLE " + text + "\nexit\n", envp, out);
    double ggi = best({"grep", "-iF", "NEEDLE", text}, "", envp, out);
    double gln = best(qz, "grep /nopage /linenumbers needle " + text + "\nexit\n", envp, out);
    double ggn = best({"grep", "-nF", "needle", text}, "", envp, out);
    double tai = quick(qz, "type /tail:10 " + text + "\nexit\n", envp, out);
    double ttl = quick({"tail", "-n", "10", text}, "", envp, out);
    double qzx = quick(qz, "exit\n", envp, out);

    std::printf("File commands (best of 3; the runs of a few ms best of 15)\n");
    qzbench::ratio_line("DIRECTORY /RECURSIVE 100k", dir, "ls -lR", lsr);
    qzbench::ratio_line("DIRECTORY /RECURSIVE 100k", dir, "find -printf", fnd);
    qzbench::ratio_line("GREP 200 MB", grp, "grep -F", ggr);
    qzbench::ratio_line("GREP /NOCASE 200 MB", gnc, "grep -iF", ggi);
    qzbench::ratio_line("GREP /LINENUMBERS 200 MB", gln, "grep -nF", ggn);
    qzbench::ratio_line("TYPE /TAIL:10 200 MB", tai, "tail -n 10", ttl);
    qzbench::ratio_line("start and exit", qzx, "tail -n 10", ttl);
    return 0;
}
