// Macro benchmark: a generated command file of 200,000 lines, each calling a macro with
// two arguments whose body does an INCREMENT, an EVALUATE of a ten-operator expression
// and a \fsubstring of an argument, run as a whole process against the same script in
// bash and in tclsh in the same run.  A second run first defines 10,000 more macros
// (and as many functions or procedures in the peers): macro lookups are binary
// searches, so the time per call must barely move.  Prints the times and the ratios.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qzbench::measure;
using qzbench::report;
using qzbench::Round;
using qzbench::run_once;

constexpr const char *expr10 = "1+2*3-4/2+5%3*6-7+8*9";   // ten operators: 82

using Files = qzbench::Scripts;

// Names spread over the whole sorted table, before and after the benchmark macro.
std::string extra(int i)
{
    unsigned h = (unsigned)i * 2654435761u;
    return std::string(1, (char)('a' + h % 26)) + "x" + std::to_string(h % 1000003) + "_" +
           std::to_string(i);
}

void write_scripts(const Files &f, int lines, int extras)
{
    std::ofstream qz(f.qz), sh(f.sh), tcl(f.tcl);
    for (int i = 0; i < extras; i++) {
        qz << "define " << extra(i) << " echo " << i << "\n";
        sh << extra(i) << "() { echo " << i << "; }\n";
        tcl << "proc " << extra(i) << " {} { puts " << i << " }\n";
    }
    // EVALUATE prints its value in the old style, as bash and tclsh print theirs.
    qz << "set evaluate old\ndefine n 0\n"
       << "define bmac increment n, evaluate " << expr10 << ", assign r \\fsubstring(\\%1,2,3)\n";
    sh << "n=0\nbmac() { n=$((n+1)); echo $((" << expr10 << ")); r=${1:1:3}; }\n";
    tcl << "set n 0\nproc bmac {a b} { incr ::n; puts [expr {" << expr10
        << "}]; set ::r [string range $a 1 3] }\n";
    for (int i = 0; i < lines; i++) {
        qz << "bmac abcdef" << i % 10 << " xyz\n";
        sh << "bmac abcdef" << i % 10 << " xyz\n";
        tcl << "bmac abcdef" << i % 10 << " xyz\n";
    }
    qz << "echo \\m(n) \\m(r)\nexit\n";
    sh << "echo $n $r\n";
    tcl << "puts \"$n $r\"\n";
}

// What is missing for the benchmark to mean anything, or "" when the pieces are there.
std::string missing(const Files &f, char **envp)
{
    std::string probe = f.dir + "/probe.qz", out = f.dir + "/probe.out";
    {
        std::ofstream p(probe);
        p << "set evaluate old\nevaluate " << expr10 << "\necho [\\fsubstring(abcdef,2,3)]\nexit\n";
    }
    run_once({QZ_BINARY, probe}, "", false, envp, out.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (text.find("82") == std::string::npos)
        why += " EVALUATE";
    if (text.find("[bcd]") == std::string::npos)
        why += " \\fsubstring";
    return why;
}

}  // namespace

int main(int argc, char **argv)
{
    int lines = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 200000;
    constexpr int extras = 10000;

    qzbench::Home home({"LC_ALL=C"});
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    std::vector<char *> &envp = home.envp;
    const std::string &dir = home.dir;
    Files f{dir, dir + "/bench.qz", dir + "/bench.sh", dir + "/bench.tcl"};

    std::printf("macro calls (%d lines, each a macro with two arguments)\n", lines);
    std::string why = missing(f, envp.data());
    if (!why.empty()) {
        std::printf("  skipped: not available yet:%s\n", why.c_str());
    } else {
        std::string want = std::to_string(lines) + " bcd";
        write_scripts(f, lines, 0);
        Round plain = measure(f, envp.data(), want);
        report("plain table", plain);
        write_scripts(f, lines, extras);
        Round full = measure(f, envp.data(), want);
        report("after 10,000 more macros", full);
        if (plain.qz.ms > 0)
            std::printf("  quenzo time with / without them: %6.2f\n", full.qz.ms / plain.qz.ms);
    }
    return 0;
}
