// Data-field encoding and decoding of a file against reading and writing the same
// bytes with no encoding at all: random binary data through the fast paths (getpktb,
// bdecode) and text through getpkt and decode, for data fields of 94, 4000 and 9024
// bytes, with every control character prefixed or on a clear channel (only the packet
// start, CR and 255 prefixed). Each row prints its file bytes per second and, beside
// it, the plain copy's.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include "core/proto_table.h"
#include "proto/packets.h"
#include "settings/set.h"
#include "sys/files.h"

namespace {

constexpr size_t FILESIZE = 8 << 20;

// The two files, removed when the run ends.
struct files {
    std::string names[2];
    ~files()
    {
        for (auto &n : names)
            if (!n.empty())
                unlink(n.c_str());
    }
} made;

std::string tmpfile(bool text)
{
    std::string &name = made.names[text];
    if (!name.empty())
        return name;
    char tmpl[] = "/tmp/qzbenchXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        abort();
    std::mt19937 rng(5);
    std::vector<unsigned char> b(FILESIZE);
    for (auto &c : b)
        c = text ? (rng() % 12 ? static_cast<unsigned char>('a' + rng() % 26) : '\n')
                 : static_cast<unsigned char>(rng());
    if (write(fd, b.data(), b.size()) != static_cast<ssize_t>(b.size()))
        abort();
    close(fd);
    return name = tmpl;
}

// memcpy's rate over the file's bytes, once per run.
double copy_rate()
{
    static double rate = 0;
    if (rate)
        return rate;
    std::vector<unsigned char> a(FILESIZE, 'x'), b(FILESIZE);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; i++) {
        memcpy(b.data(), a.data(), FILESIZE);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rate = 20.0 * FILESIZE / secs;
}

void setup(int len, bool text, bool clear)
{
    static bool ready = zbufalloc() == 0 && inibufs(290000, 290000) == 0 && window(1) == 0 &&
                        getsbuf(0) == 0;
    if (!ready)
        abort();
    for (int c = 0; c < 256; c++)
        ctlp[c] = clear ? (c == 1 || c == 129 || c == 13 || c == 255) : ((c & 0x7F) < 32 || (c & 0x7F) == 127);
    myctlq = ctlq = '#';
    rptq = '~';
    rptflg = 1;
    ebqflg = lscapu = 0;
    parity = 0;
    binary = !text;
    feol = 10;
    bctu = bctl = 1;
    spsiz = len + 8;
    lpcapu = 1;
}

// Encodes the whole file into fields, keeping them when asked.
int64_t encodefile(bool text, std::vector<std::string> *keep)
{
    if (zopeni(ZIFILE, tmpfile(text).c_str()) <= 0)
        abort();
    first = 1;
    int64_t total = 0;
    for (;;) {
        int n = text ? getpkt(spsiz, 1) : getpktb();
        if (n <= 0)
            break;
        total += n;
        if (keep)
            keep->emplace_back(reinterpret_cast<char *>(data), n);
    }
    zclose(ZIFILE);
    return total;
}

void BM_Encode(benchmark::State &state)
{
    bool text = state.range(1);
    setup(static_cast<int>(state.range(0)), text, state.range(2) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodefile(text, nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILESIZE);
    state.counters["copy_B/s"] = copy_rate();
}

void BM_Decode(benchmark::State &state)
{
    bool text = state.range(1);
    setup(static_cast<int>(state.range(0)), text, state.range(2) != 0);
    std::vector<std::string> fields;
    encodefile(text, &fields);
    for (auto _ : state) {
        if (zopeno(ZOFILE, "/dev/null", nullptr, nullptr) <= 0)
            abort();
        for (auto &f : fields) {
            rln = static_cast<int>(f.size());
            if ((text ? decode(reinterpret_cast<unsigned char *>(f.data()), putfil, 1)
                      : bdecode(reinterpret_cast<unsigned char *>(f.data()), putfil)) < 0)
                abort();
        }
        zoutdump();
        zclose(ZOFILE);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * FILESIZE);
    state.counters["copy_B/s"] = copy_rate();
}

void args(benchmark::internal::Benchmark *b)
{
    for (int n : {94, 4000, 9024})
        for (int text : {0, 1})
            for (int clear : {0, 1})
                b->Args({n, text, clear});
}

BENCHMARK(BM_Encode)->Apply(args)->ArgNames({"field", "text", "clear"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Apply(args)->ArgNames({"field", "text", "clear"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
