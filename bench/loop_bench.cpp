// Script-loop benchmarks, each run as a whole process against the same loop in bash
// and in tclsh in the same run: a WHILE loop of 1,000,000 passes with an IF and an
// INCREMENT in its body, and a loop of S-expressions summing 1..n (the same sum in
// shell arithmetic and in expr).  Prints the times and the ratios.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    long n = argc > 1 ? std::max(1L, std::strtol(argv[1], nullptr, 10)) : 1000000;
    qzbench::Home home({"LC_ALL=C"});
    if (home.dir.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string &dir = home.dir;
    qzbench::Scripts f{dir, dir + "/loop.qz", dir + "/loop.sh", dir + "/loop.tcl"};
    {
        std::ofstream qz(f.qz), sh(f.sh), tcl(f.tcl);
        qz << "define \\%i 0\ndefine \\%e 0\n"
           << "while < \\%i " << n << " { increment \\%i, if = \\%i 7 increment \\%e }\n"
           << "echo \\%i \\%e\nexit\n";
        sh << "i=0; e=0\nwhile [ $i -lt " << n << " ]; do i=$((i+1)); "
           << "if [ $i -eq 7 ]; then e=$((e+1)); fi; done\necho $i $e\n";
        tcl << "set i 0; set e 0\nwhile {$i < " << n << "} { incr i; "
            << "if {$i == 7} { incr e } }\nputs \"$i $e\"\n";
    }
    std::printf("WHILE loop (%ld passes, an IF and an INCREMENT in each)\n", n);
    qzbench::Round r = qzbench::measure(f, home.envp.data(), std::to_string(n) + " 1");
    qzbench::report("while loop", r);

    {
        std::ofstream qz(f.qz), sh(f.sh), tcl(f.tcl);
        qz << "(setq i 0 sum 0)\n"
           << "while not = \\m(i) " << n << " { (++ i), (setq sum (+ sum i)) }\n"
           << "echo \\m(i) \\m(sum)\nexit\n";
        sh << "i=0; sum=0\nwhile [ $i -ne " << n << " ]; do i=$((i+1)); sum=$((sum+i)); done\n"
           << "echo $i $sum\n";
        tcl << "set i 0; set sum 0\nwhile {$i != " << n << "} { incr i; "
            << "set sum [expr {$sum + $i}] }\nputs \"$i $sum\"\n";
    }
    std::printf("S-expression loop summing 1..%ld (two S-expressions a pass)\n", n);
    std::string sum = std::to_string(n) + " " + std::to_string(n * (n + 1) / 2);
    qzbench::Round s = qzbench::measure(f, home.envp.data(), sum);
    qzbench::report("s-expression loop", s);
    return 0;
}
