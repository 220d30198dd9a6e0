// S-expression benchmark: a command file of 200,000 lines, each one S-expression
// with an increment, a product, a difference, a remainder and a sum, run as a whole
// process against the same arithmetic line by line in bash and in tclsh in the same
// run.  No loop machinery is involved: what is measured is reading and evaluating
// the expressions.  Prints the times and the ratios.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    long lines = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 200000;
    qzbench::Home home({"LC_ALL=C"});
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string &dir = home.dir;
    qzbench::Scripts f{dir, dir + "/sexp.qz", dir + "/sexp.sh", dir + "/sexp.tcl"};
    long i = 0, s = 0;
    {
        std::ofstream qz(f.qz), sh(f.sh), tcl(f.tcl);
        qz << "(setq i 0 s 0)\n";
        sh << "i=0; s=0\n";
        tcl << "set i 0; set s 0\n";
        for (long k = 0; k < lines; k++) {
            qz << "(setq s (+ s (* (++ i) 3) (- i 4) (mod i 7)))\n";
            sh << "s=$((s + (++i) * 3 + (i - 4) + i % 7))\n";
            tcl << "set s [expr {$s + [incr i] * 3 + ($i - 4) + $i % 7}]\n";
            i++;
            s += i * 3 + (i - 4) + i % 7;
        }
        qz << "echo \\m(i) \\m(s)\nexit\n";
        sh << "echo $i $s\n";
        tcl << "puts \"$i $s\"\n";
    }
    std::printf("S-expressions (%ld lines, five operators each)\n", lines);
    std::string want = std::to_string(i) + " " + std::to_string(s);
    qzbench::Round r = qzbench::measure(f, home.envp.data(), want);
    qzbench::report("s-expression lines", r);
    return 0;
}
