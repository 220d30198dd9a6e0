// ARRAY SORT benchmark: arrays of 20,000 and 200,000 elements (few distinct texts, all
// different texts, numbers among words sorted /NUMERIC /REVERSE) sorted by a script,
// against sort(1) on the same lines in the same run. The script's time to fill the
// array is measured alone and taken off. Prints the times, the ratio to sort and how
// the time grows with ten times the elements: close to ten on every kind of data.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Kind {
    const char *name;
    const char *fill;        // the element \%i, in the script
    bool numeric;            // ARRAY SORT /NUMERIC /REVERSE and sort -n -r
    std::string (*line)(long i, long n);
};

const Kind kinds[] = {
    {"three distinct texts", ".\\&a[\\%i] := w\\fmod(\\%i,3)", false,
     [](long i, long) { return "w" + std::to_string(i % 3); }},
    {"all texts different", ".\\&a[\\%i] := k\\fmod(\\feval(\\%i*7919),\\m(n))", false,
     [](long i, long n) { return "k" + std::to_string(i * 7919 % n); }},
    {"numbers and words, reversed",
     "if = \\fmod(\\%i,7) 0 { .\\&a[\\%i] := x } else { .\\&a[\\%i] := \\fmod(\\%i,100) }",
     true,
     [](long i, long) { return i % 7 == 0 ? std::string("x") : std::to_string(i % 100); }},
};

// The script's milliseconds to fill and sort the array, less those to fill it alone.
double script_ms(const Kind &k, long n, qzbench::Home &home)
{
    std::string qz = home.dir + "/sort.qz", out = home.dir + "/sort.out";
    double t[2];
    for (int sort = 0; sort < 2; sort++) {
        {
            std::ofstream s(qz);
            s << "define n " << n << "\ndeclare \\&a[" << n << "]\nfor \\%i 1 " << n << " 1 { "
              << k.fill << " }\n";
            if (sort)
                s << "array sort " << (k.numeric ? "/numeric /reverse " : "") << "\\&a\n";
            s << "echo done\nexit\n";
        }
        t[sort] = qzbench::best_of_three({QZ_BINARY, qz}, "", home.envp.data(), out,
                                         [&] { return qzbench::lastline(out) == "done"; });
    }
    return t[1] > t[0] ? t[1] - t[0] : 0.0;
}

double sort_ms(const Kind &k, long n, qzbench::Home &home)
{
    std::string in = home.dir + "/sort.txt";
    {
        std::ofstream f(in);
        for (long i = 1; i <= n; i++)
            f << k.line(i, n) << "\n";
    }
    std::vector<std::string> args = {"sort"};
    if (k.numeric) {
        args.push_back("-n");
        args.push_back("-r");
    }
    args.push_back(in);
    return qzbench::best_of_three(args, "", home.envp.data(), "/dev/null");
}

}  // namespace

int main(int argc, char **argv)
{
    long small = argc > 1 ? std::max(10L, std::strtol(argv[1], nullptr, 10)) : 20000;
    qzbench::Home home({"LC_ALL=C"});
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("ARRAY SORT against sort(1), %ld and %ld elements\n", small, small * 10);
    for (const Kind &k : kinds) {
        std::printf("%s\n", k.name);
        double ours[2], theirs[2];
        for (int big = 0; big < 2; big++) {
            long n = big ? small * 10 : small;
            ours[big] = script_ms(k, n, home);
            theirs[big] = sort_ms(k, n, home);
            std::string what = "  " + std::to_string(n) + " elements";
            qzbench::ratio_line(what.c_str(), ours[big], "sort", theirs[big]);
        }
        std::printf("  growth for ten times the elements: quenzo %.1f, sort %.1f\n",
                    ours[0] > 0 ? ours[1] / ours[0] : 0.0,
                    theirs[0] > 0 ? theirs[1] / theirs[0] : 0.0);
    }
    return 0;
}
