// Speed and memory of one channel's evaluation: the frequency weighting
// followed by all characteristic values (running r.m.s., a_w, MTVV, VDV,
// peak, E_v and the interval rows or KB-F cycles), block by block.
// Goals:
// - at least 50 million samples per second on one core
//   (items_per_second);
// - memory that does not grow with the channel's length: the
//   "peak_rss_growth_kib" counter (growth of the process's peak resident
//   size during the run) stays the same from 1 million to 80 million samples
//   (an 8-hour whole-body recording).
// The channel is one block of noise repeated, so producing it costs nothing
// and needs no memory of its own.
#include "tdeval/Characteristics.h"
#include "tdeval/WeightingFilter.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int BlockSize = 65536;
constexpr double SampleRate = 2734.718;

long peakRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::vector<double> noiseBlock()
{
    std::mt19937 gen(1);
    std::normal_distribution<double> dist(0.0, 0.5);
    std::vector<double> x(BlockSize);
    for (double& v : x)
        v = dist(gen);
    return x;
}

// One channel of `total` samples with weighting row `row` and weighting code
// `code` (KB-F cycles for 100, interval rows otherwise).
void evaluateChannel(int64_t total, uint8_t row, uint8_t code, const std::vector<double>& block,
                     std::vector<double>& weighted,
                     std::vector<double>& runningRms, kel::TKennwerte& values)
{
    kel::TWeightingRun weighting;
    weighting.Begin(row, SampleRate, block.data(), BlockSize, total);
    kel::TKennwertParams p;
    p.Dt = 1.0 / SampleRate;
    p.Ti = 1.0;
    p.SampleCount = total;
    p.PreCount = 100;
    p.PostCount = 100;
    p.WeightingCode = code;
    p.NormCode = 9;
    p.MeasKind = 1;
    p.Direction = 2;
    kel::TKennwertRun values_;
    values_.Begin(p);
    for (int64_t done = 0; done < total; done += BlockSize) {
        const int m = static_cast<int>(std::min<int64_t>(BlockSize, total - done));
        weighting.Process(block.data(), m, weighted.data());
        values_.Process(weighted.data(), m, runningRms.data());
    }
    values_.Finish(values);
}

void BM_WeightingAndValues(benchmark::State& state)
{
    const int64_t total = state.range(0);
    const auto row = static_cast<uint8_t>(state.range(1));
    const auto code = static_cast<uint8_t>(state.range(2));
    const std::vector<double> block = noiseBlock();
    std::vector<double> weighted(BlockSize), runningRms(BlockSize);
    kel::TKennwerte values;
    const long before = peakRssKib();
    for (auto _ : state) {
        evaluateChannel(total, row, code, block, weighted, runningRms, values);
        benchmark::DoNotOptimize(values.Results.data());
    }
    state.SetItemsProcessed(state.iterations() * total);
    state.counters["peak_rss_growth_kib"] = static_cast<double>(peakRssKib() - before);
}

// Rows: 3 Wd (two sections), 7 Wk (three), 5 Wf (four), 11 KB with cycles.
BENCHMARK(BM_WeightingAndValues)
    ->ArgNames({"samples", "row", "code"})
    ->Args({1 << 20, 3, 3})
    ->Args({1 << 20, 7, 7})
    ->Args({1 << 20, 5, 5})
    ->Args({1 << 20, 11, 100})
    ->Args({80'000'000, 7, 7})
    ->Args({80'000'000, 5, 5})
    ->Unit(benchmark::kMillisecond);

// The two halves alone, to see where the time goes.
void BM_WeightingOnly(benchmark::State& state)
{
    const auto row = static_cast<uint8_t>(state.range(0));
    const std::vector<double> block = noiseBlock();
    std::vector<double> weighted(BlockSize);
    const int64_t total = 1 << 22;
    for (auto _ : state) {
        kel::TWeightingRun weighting;
        weighting.Begin(row, SampleRate, block.data(), BlockSize, total);
        for (int64_t done = 0; done < total; done += BlockSize)
            weighting.Process(block.data(), BlockSize, weighted.data());
        benchmark::DoNotOptimize(weighted.data());
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_WeightingOnly)->ArgName("row")->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_ValuesOnly(benchmark::State& state)
{
    const std::vector<double> block = noiseBlock();
    std::vector<double> runningRms(BlockSize);
    const int64_t total = 1 << 22;
    for (auto _ : state) {
        kel::TKennwertParams p;
        p.Dt = 1.0 / SampleRate;
        p.SampleCount = total;
        p.WeightingCode = static_cast<uint8_t>(state.range(0));
        p.NormCode = 9;
        kel::TKennwertRun run;
        run.Begin(p);
        for (int64_t done = 0; done < total; done += BlockSize)
            run.Process(block.data(), BlockSize, runningRms.data());
        kel::TKennwerte values;
        run.Finish(values);
        benchmark::DoNotOptimize(values.Results.data());
    }
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_ValuesOnly)->ArgName("code")->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
