// FILE channels benchmark: a script copies a large text file line by line with FILE
// READ and FILE WRITE, and in blocks with FILE READ /SIZE and FILE WRITE /STRING, beside
// a bash "while read" loop and cat doing the same copy in the same run; each copy is
// checked against the original, and the times and ratios are printed.
#include "spawn.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr long TEXTBYTES = 20L * 1000 * 1000;   // about 400,000 lines

bool make_text(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    long n = 0;
    for (long i = 0; n < TEXTBYTES; i++) {
        int k = std::fprintf(f, "line %ld of ordinary words, a tab\there and nothing else\n", i);
        if (k < 0)
            break;
        n += k;
    }
    return std::fclose(f) == 0;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// Best of three runs; a copy that differs from the original is reported.
double best(const std::vector<std::string> &args, char **envp, const std::string &out,
            const std::string &copy, const std::string &want)
{
    std::remove(copy.c_str());
    return qzbench::best_of_three(args, "", envp, out, [&] {
        bool same = slurp(copy) == want;
        std::remove(copy.c_str());
        return same;
    });
}

}   // namespace

int main()
{
    qzbench::Home home;
    if (home.dir.empty())
        return 1;
    std::string text = home.dir + "/big.txt", copy = home.dir + "/copy.txt";
    std::string out = home.dir + "/out";
    std::string lines = home.dir + "/lines.qz", blocks = home.dir + "/blocks.qz";
    std::string shloop = home.dir + "/loop.sh", shcat = home.dir + "/cat.sh";
    // The braces keep a block's leading blanks, which the text field would skip.
    bool ok = make_text(text) &&
              write_file(lines, "fopen /read \\%i " + text + "\nfopen /write \\%o " + copy +
                                    "\nwhile true { fread \\%i line, if fail break, "
                                    "fwrite \\%o \\m(line) }\nfclose all\nexit\n") &&
              write_file(blocks, "fopen /read \\%i " + text + "\nfopen /write \\%o " + copy +
                                     "\nwhile true { fread /size:32000 \\%i b, if fail break, "
                                     "fwrite /string \\%o {\\m(b)} }\n"
                                     "fclose all\nexit\n") &&
              write_file(shloop, "while IFS= read -r l; do printf '%s\\n' \"$l\"; done < " +
                                     text + " > " + copy + "\n") &&
              write_file(shcat, "cat " + text + " > " + copy + "\n");
    if (!ok) {
        std::fprintf(stderr, "cannot make the fixtures\n");
        return 1;
    }
    std::string want = slurp(text);
    char **envp = home.envp.data();

    double qzl = best({QZ_BINARY, lines}, envp, out, copy, want);
    double qzb = best({QZ_BINARY, blocks}, envp, out, copy, want);
    double shl = best({"bash", shloop}, envp, out, copy, want);
    double cat = best({"bash", shcat}, envp, out, copy, want);

    std::printf("FILE channels: copy of a %ld MB text file (best of 3)\n", TEXTBYTES / 1000000);
    qzbench::ratio_line("FILE READ/WRITE by line", qzl, "bash while read", shl);
    qzbench::ratio_line("FILE READ/WRITE by line", qzl, "cat", cat);
    qzbench::ratio_line("FILE READ /SIZE:32000 blocks", qzb, "cat", cat);
    return 0;
}
