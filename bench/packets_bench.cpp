// Packet building and checking against memcpy of the same size, for each block check
// and for packets of 94, 4000 and 9024 bytes (data plus check). Each row prints its
// bytes per second and, beside it, memcpy's rate for that size measured in this run.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>
#include "proto/packets.h"
#include "xfercmd/xfer.h"

namespace {

constexpr int sizes[] = {94, 4000, 9024};

// memcpy's bytes per second for n bytes, measured once per size in this run.
double memcpy_rate(int n)
{
    static std::map<int, double> rates;
    auto it = rates.find(n);
    if (it != rates.end())
        return it->second;
    std::vector<unsigned char> a(n, 'x'), b(n);
    using clock = std::chrono::steady_clock;
    long long iters = 0;
    auto start = clock::now();
    auto end = start + std::chrono::milliseconds(200);
    while (clock::now() < end) {
        for (int i = 0; i < 1000; i++) {
            memcpy(b.data(), a.data(), n);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        }
        iters += 1000;
    }
    double secs = std::chrono::duration<double>(clock::now() - start).count();
    return rates[n] = static_cast<double>(iters) * n / secs;
}

void setup(int check)
{
    static bool ready = inibufs(290000, 290000) == 0 && window(1) == 0;
    if (!ready)
        abort();
    bctu = check;
    bctl = check == 4 ? 2 : check;
    dontsend = 1;          // build only: no line
    sndtyp = 0;
    nakstate = 0;
    timint = 0;
    pktlog = 0;
}

void report(benchmark::State &state, int n)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["memcpy_B/s"] = memcpy_rate(n);
}

// Printable data for a packet of n bytes (data and check) with the given check.
std::vector<unsigned char> payload(benchmark::State &state)
{
    setup(static_cast<int>(state.range(1)));
    std::vector<unsigned char> src(static_cast<int>(state.range(0)) - bctl);
    for (size_t i = 0; i < src.size(); i++)
        src[i] = static_cast<unsigned char>(33 + i % 90);
    return src;
}

void BM_Build(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> src = payload(state);
    int len = static_cast<int>(src.size());
    if (getsbuf(1) < 0)
        abort();
    for (auto _ : state) {
        // The encoder writes the data field in place; the copy stands for it.
        memcpy(data, src.data(), len);
        benchmark::DoNotOptimize(spack('D', 1, len, data));
    }
    freesbuf(1);
    report(state, n);
}

void BM_Check(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> src = payload(state);
    int len = static_cast<int>(src.size());
    if (getsbuf(2) < 0)
        abort();
    int plen = spack('D', 2, len, src.data());
    std::vector<unsigned char> wire(s_pkt[sseqtbl[2]].pk_adr, s_pkt[sseqtbl[2]].pk_adr + plen);
    freesbuf(2);
    sndtyp = 0;
    for (auto _ : state) {
        // The line reader puts the packet in the slot; the copy stands for it.
        int k = getrbuf();
        memcpy(r_pkt[k].bf_adr, wire.data(), plen);
        if (rpkchk(k, plen) != 'D')
            abort();
        freerbuf(k);
    }
    report(state, n);
}

void BM_Memcpy(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    std::vector<unsigned char> a(n, 'x'), b(n);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), n);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    report(state, n);
}

void args(benchmark::internal::Benchmark *b)
{
    for (int n : sizes)
        for (int check = 1; check <= 4; check++)
            b->Args({n, check});
}

BENCHMARK(BM_Build)->Apply(args)->ArgNames({"bytes", "check"});
BENCHMARK(BM_Check)->Apply(args)->ArgNames({"bytes", "check"});
BENCHMARK(BM_Memcpy)->Arg(94)->Arg(4000)->Arg(9024)->ArgName("bytes");

} // namespace

BENCHMARK_MAIN();
