// FILE channels benchmark: a script copies a large text file line by line with FILE
// READ and FILE WRITE, and in blocks with FILE READ /SIZE and FILE WRITE /STRING, beside
// a bash "while read" loop and cat doing the same copy in the same run; each copy is
// checked against the original, and the times and ratios are printed. Then FILE SEEK
// /LINE and FILE COUNT /LINES over a one-line file of 200 MB (every byte read, no line
// end found before the last) beside wc -l reading the same file.
#include "spawn.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr long TEXTBYTES = 20L * 1000 * 1000;   // about 400,000 lines
constexpr long ONELINE = 200L * 1000 * 1000;

bool make_one_line(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::string chunk(1000000, 'x');
    for (long n = 0; n < ONELINE; n += (long)chunk.size())
        if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size())
            break;
    std::fputc('\n', f);
    return std::fclose(f) == 0;
}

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

    std::string one = home.dir + "/one.txt", seek = home.dir + "/seek.qz", count = home.dir + "/count.qz";
    std::remove(text.c_str());
    // SEEK to a line past the only one fails: the script goes on to its EXIT.
    if (!make_one_line(one) ||
        !write_file(seek, "fopen /read \\%c " + one + "\nfseek /line \\%c 256\nfclose all\nexit\n") ||
        !write_file(count, "fopen /read \\%c " + one + "\nfcount /lines \\%c\nfclose all\nexit\n")) {
        std::fprintf(stderr, "cannot make the one-line file\n");
        return 1;
    }
    double sk = qzbench::best_of_three({QZ_BINARY, seek}, "", envp, out);
    double cn = qzbench::best_of_three({QZ_BINARY, count}, "", envp, out);
    double wc = qzbench::best_of_three({"wc", "-l", one}, "", envp, out);
    std::printf("FILE SEEK and COUNT by line: a one-line file of %ld MB (best of 3)\n", ONELINE / 1000000);
    qzbench::ratio_line("FILE SEEK /LINE 256", sk, "wc -l", wc);
    qzbench::ratio_line("FILE COUNT /LINES", cn, "wc -l", wc);
    return 0;
}
