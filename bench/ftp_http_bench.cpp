// FTP and HTTP download throughput: 64 MB of random bytes and 64 MB of text fetched
// from real servers on loopback (lighttpd for HTTP, vsftpd for FTP, started here on
// free ports in temporary directories) by the program and, in the same run, by curl
// from the same server. Each run is a whole process from start to exit (connection
// and login included), into a temporary file that must then match the server's file
// byte for byte; the best of three runs counts. Prints MB/s of each and the ratio
// ours / curl (below 1: slower than curl). FTP fetches in binary mode.
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "bench/spawn.h"
#include "tests/support/ftp_server.h"
#include "tests/support/http_peers.h"

namespace {

constexpr size_t TOTAL = 64u << 20;
const char *const names[] = {"random.bin", "text.txt"};
const char *const protos[] = {"HTTP", "FTP"};

// The servers, each started at its first use; why holds the reason one cannot run.
struct Servers {
    qztest::TempDir files;   // the two files, made once and linked into each server's tree
    bool made = false;
    std::unique_ptr<qztest::WebServer> web;
    std::unique_ptr<qztest::FtpServer> ftp;
    std::string webwhy, ftpwhy;
    bool tried[2] = {false, false};

    bool place(const std::string &dir)
    {
        if (!made) {
            qzbench::make_files(files.path, TOTAL);
            made = true;
        }
        for (const char *n : names) {
            std::string from = files.file(n), to = dir + "/" + n;
            chmod(from.c_str(), 0644);
            if (link(from.c_str(), to.c_str()) != 0)
                return false;
        }
        return true;
    }
    // The port the server of the protocol listens on, or -1 with why set.
    int port(int proto)
    {
        if (proto == 0) {
            if (!tried[0]) {
                tried[0] = true;
                web = std::make_unique<qztest::WebServer>();
                if (!qztest::WebServer::available())
                    webwhy = "lighttpd is not installed (scripts/deps.sh installs it)";
                else if (!web->start())
                    webwhy = "lighttpd did not start";
                else if (!place(web->docs()))
                    webwhy = "cannot place the files in lighttpd's directory";
            }
            return webwhy.empty() ? web->port : -1;
        }
        if (!tried[1]) {
            tried[1] = true;
            ftp = std::make_unique<qztest::FtpServer>();
            if (!ftp->start("", &ftpwhy)) {
                if (ftpwhy.empty())
                    ftpwhy = "vsftpd did not start";
            } else if (!place(ftp->root())) {
                ftpwhy = "cannot place the files in vsftpd's directory";
            }
        }
        return ftpwhy.empty() ? ftp->port : -1;
    }
    const std::string &why(int proto) const { return proto ? ftpwhy : webwhy; }
};

Servers *servers;

bool have_curl() { return access("/usr/bin/curl", X_OK) == 0; }

// The command line that fetches the file of the protocol into out.
std::vector<std::string> ours(int proto, int port, const char *name, const std::string &out)
{
    std::string p = std::to_string(port), c;
    if (proto == 0)
        c = "http open 127.0.0.1 " + p + ", http get /" + name + " " + out;
    else
        c = "set transfer display none, ftp open 127.0.0.1 " + p + " /user:" + qztest::FtpServer::user +
            " /password:" + qztest::FtpServer::pass + ", ftp get /binary " + name + " " + out + ", ftp bye";
    return {QZ_BINARY, "-Y", "-C", c + ", exit"};
}

std::vector<std::string> theirs(int proto, int port, const char *name, const std::string &out)
{
    std::string url = std::string(proto ? "ftp" : "http") + "://127.0.0.1:" + std::to_string(port) + "/" + name;
    std::vector<std::string> a = {"curl", "-s", "-S", "-o", out};
    if (proto)
        a.insert(a.end(), {"-u", std::string(qztest::FtpServer::user) + ":" + qztest::FtpServer::pass});
    a.push_back(url);
    return a;
}

// The first error message ("?...") a run printed, else its last line.
std::string complaint(const std::string &log)
{
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("?"))
            return line;
    return qzbench::lastline(log);
}

struct Best {
    double secs = -1;   // -1: no run brought the file whole
    int bad = 0;        // runs that did not
    std::string said;   // the last line such a run printed
};

// The best of three runs of args, each writing out, which must then equal want.
Best best(const std::vector<std::string> &args, char **envp, const std::string &out, const std::string &want)
{
    Best b;
    std::string log = out + ".log";
    for (int i = 0; i < 3; i++) {
        unlink(out.c_str());
        qzbench::Sample s = qzbench::run_once(args, "", false, envp, log.c_str());
        bool whole = qzbench::same_file(want, out);
        unlink(out.c_str());
        if (!whole) {
            b.bad++;
            b.said = complaint(log);
            continue;
        }
        if (b.secs < 0 || s.ms / 1e3 < b.secs)
            b.secs = s.ms / 1e3;
    }
    return b;
}

double mbs(double secs) { return secs > 0 ? TOTAL / secs / 1e6 : 0; }

struct Row {
    int proto, file;
    double ours = 0, theirs = 0;   // MB/s, 0 when the file did not arrive
    std::string note;
};
std::vector<Row> rows;

void BM_Download(benchmark::State &state)
{
    int proto = (int)state.range(0), file = (int)state.range(1);
    Row row{proto, file, 0, 0, {}};
    int port = servers->port(proto);
    if (port < 0)
        row.note = "skipped: " + servers->why(proto);
    else if (!have_curl())
        row.note = "skipped: curl is not installed (scripts/deps.sh installs it)";
    if (!row.note.empty()) {
        rows.push_back(row);
        state.SkipWithError(row.note.c_str());
        return;
    }
    const char *name = names[file];
    std::string want = servers->files.file(name);
    qzbench::Home home;
    std::string out = home.dir + "/got";
    for (auto _ : state) {
        Best q = best(ours(proto, port, name, out), home.envp.data(), out, want);
        Best c = best(theirs(proto, port, name, out), home.envp.data(), out, want);
        row.ours = mbs(q.secs);
        row.theirs = mbs(c.secs);
        for (auto [who, b] : {std::pair{"quenzo", &q}, std::pair{"curl", &c}}) {
            if (!b->bad)
                continue;
            row.note += (row.note.empty() ? "" : "; ") + std::string(who) + ": file not whole in " +
                        std::to_string(b->bad) + " of 3 runs";
            if (!b->said.empty())
                row.note += " (\"" + b->said + "\")";
        }
        state.SetIterationTime(q.secs > 0 ? q.secs : 0);
    }
    state.counters["quenzo_MB/s"] = row.ours;
    state.counters["curl_MB/s"] = row.theirs;
    state.counters["ratio"] = row.theirs > 0 ? row.ours / row.theirs : 0;
    if (!row.note.empty())
        state.SetLabel(row.note);
    rows.push_back(row);
}

// proto: 0 HTTP, 1 FTP; file: 0 random bytes, 1 text. One iteration: it holds three
// runs of each program already.
BENCHMARK(BM_Download)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"ftp", "text"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    signal(SIGPIPE, SIG_IGN);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Servers s;
    servers = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n64 MB downloads from loopback servers (best of three whole runs)\n");
    std::printf("  %-5s %-13s %12s %12s %8s\n", "", "file", "quenzo MB/s", "curl MB/s", "ratio");
    for (const Row &r : rows) {
        std::printf("  %-5s %-13s %12.1f %12.1f %8.2f", protos[r.proto], r.file ? "text" : "random bytes", r.ours,
                    r.theirs, r.theirs > 0 ? r.ours / r.theirs : 0.0);
        std::printf("%s%s\n", r.note.empty() ? "" : "   ", r.note.c_str());
    }
    std::printf("(ratio: quenzo's MB/s over curl's; below 1 quenzo is slower)\n");
    servers = nullptr;
    return 0;
}
