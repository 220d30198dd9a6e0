// Script-loop benchmarks, each run as a whole process against the same loop in bash
// and in tclsh in the same run: a WHILE loop of 1,000,000 passes with an IF and an
// INCREMENT in its body, and a loop of S-expressions summing 1..n (the same sum in
// shell arithmetic and in expr).  Prints the times and the ratios, and the system calls
// a pass of the WHILE loop makes, beside those of bash.
#include "bench/spawn.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The system calls one run of the program makes, as strace -c -f counts them; -1 when
// strace is missing or the run failed.
long syscalls(const std::vector<std::string> &cmd, char **envp, const std::string &dir)
{
    std::string counts = dir + "/strace.out";
    std::vector<std::string> args = {"strace", "-f", "-c", "-o", counts};
    args.insert(args.end(), cmd.begin(), cmd.end());
    qzbench::Sample s = qzbench::run_once(args, "", false, envp, (dir + "/run.out").c_str());
    if (s.status != 0)
        return -1;
    std::ifstream in(counts);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;)
            w.push_back(x);
        // "% time  seconds  usecs/call  calls  [errors]  total"
        if (w.size() >= 5 && w.back() == "total")
            return std::strtol(w[3].c_str(), nullptr, 10);
    }
    return -1;
}

// The WHILE loop of n passes in the script files of f.
void write_loops(const qzbench::Scripts &f, long n)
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

// System calls per pass of the WHILE loop: a run of n passes less a run of none, so
// that start-up and exit do not count.
void syscalls_per_pass(const qzbench::Scripts &f, char **envp, long n)
{
    std::printf("WHILE loop system calls (strace -c -f, %ld passes less 0 passes)\n", n);
    struct Peer {
        const char *name;
        std::vector<std::string> cmd;
    } peers[] = {{"quenzo", {QZ_BINARY, f.qz}}, {"bash", {"bash", f.sh}}};
    for (const Peer &p : peers) {
        write_loops(f, n);
        long many = syscalls(p.cmd, envp, f.dir);
        write_loops(f, 0);
        long none = syscalls(p.cmd, envp, f.dir);
        if (many < 0 || none < 0) {
            std::printf("  %-7s not measured (is strace installed?)\n", p.name);
            continue;
        }
        std::printf("  %-7s %8.3f system calls per pass (%ld in all, %ld with no pass)\n",
                    p.name, (double)(many - none) / (double)n, many, none);
    }
}

}  // namespace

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
    write_loops(f, n);
    std::printf("WHILE loop (%ld passes, an IF and an INCREMENT in each)\n", n);
    qzbench::Round r = qzbench::measure(f, home.envp.data(), std::to_string(n) + " 1");
    qzbench::report("while loop", r);
    syscalls_per_pass(f, home.envp.data(), std::min(n, 100000L));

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
