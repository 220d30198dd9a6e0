// Script-loop benchmark: a WHILE loop of 1,000,000 passes with an IF and an INCREMENT
// in its body, run as a whole process against the same loop in bash and in tclsh in
// the same run.  Prints the times and the ratios.  The S-expression form of the loop
// (summing 1..n) is measured once S-expressions evaluate.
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
    std::printf("S-expression loop summing 1..%ld\n  skipped: S-expressions do not evaluate yet\n",
                n);
    return 0;
}
