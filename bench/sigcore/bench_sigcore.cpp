// Speed of the analysis library's hot paths. Goals:
// - ReFFT_ at n = 65536 costs at most 1.5 times FFTW's real-to-complex
//   transform of the same length (BM_FftwRealToComplex, same run, same
//   planner flag);
// - IIRCascadeFiltering_ with four second-order sections sustains at least
//   100 million samples per second per section on one core (the
//   "section_samples_per_second" counter).
#include "sigcore/sigcore.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<double> noise(int n)
{
    std::mt19937 gen(1);
    std::normal_distribution<double> dist;
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = dist(gen);
    return x;
}

void BM_ReFFT(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> signal = noise(n);
    std::vector<double> x(signal.size()), y(signal.size());
    // The transform works in place, so each run first restores the input;
    // that copy is timed too (pausing the timer costs more than it does),
    // which makes the figure an upper bound.
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), x.begin());
        benchmark::DoNotOptimize(ReFFT_(x.data(), y.data(), n));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReFFT)->Arg(1024)->Arg(65536);

// The reference: FFTW's out-of-place real-to-complex transform, planned the
// way the library plans (FFTW_ESTIMATE), on aligned arrays.
void BM_FftwRealToComplex(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> signal = noise(n);
    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n) / 2 + 1);
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    for (int i = 0; i < n; ++i)
        in[i] = signal[static_cast<std::size_t>(i)];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
BENCHMARK(BM_FftwRealToComplex)->Arg(1024)->Arg(65536);

void BM_AutoPowerSpectrum(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> x = noise(n);
    std::vector<double> s(static_cast<std::size_t>(n) / 2);
    double df = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AutoPowerSpectrum_(x.data(), n, 1e-3, s.data(), &df));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AutoPowerSpectrum)->Arg(1024)->Arg(65536);

void BM_IIRCascadeFourSections(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr int kSections = 4;
    IIRCascadeRecord* f = AllocIIRFilterPtr_(0, 2 * kSections);
    // Stable sections (poles inside the unit circle) so the signal stays
    // finite however long the run.
    for (int j = 0; j < kSections; ++j) {
        const double r = 0.9 - 0.1 * j;
        const double theta = 0.2 + 0.3 * j;
        f->CoefA[2 * j] = -2.0 * r * std::cos(theta);
        f->CoefA[2 * j + 1] = r * r;
        f->CoefB[3 * j] = 0.3;
        f->CoefB[3 * j + 1] = 0.1;
        f->CoefB[3 * j + 2] = 0.3;
    }
    const std::vector<double> x = noise(n);
    std::vector<double> y(x.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(IIRCascadeFiltering_(x.data(), n, f, y.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["section_samples_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n * kSections, benchmark::Counter::kIsRate);
    FreeIIRFilterPtr_(f);
}
BENCHMARK(BM_IIRCascadeFourSections)->Arg(65536);

} // namespace

BENCHMARK_MAIN();
