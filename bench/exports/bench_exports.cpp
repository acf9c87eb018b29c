// Time-series text export: lines per second for three channels, the cost
// that decides how long an export of a long recording takes (an 8-hour
// whole-body recording is about 29 million lines).
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"

#include "../common/CachedSineBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void BM_ExportTimeSeries(benchmark::State& state)
{
    const int32_t samples = static_cast<int32_t>(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("kel_bench_exports_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        kel::TTdIniFile ini(dir / "KelTremoda.ini", dir.string());
        auto dm = std::make_unique<kel::TDataModul>(ini);
        kel::TRWBuf rwBuf(dir);
        kel::bench::MakeCachedSineBlock(*dm, rwBuf, dir, 3, samples);
        const uint8_t channels[3] = {3, 4, 5};
        auto loader = [](kel::TMultiFileDataStru&) { return int(kel::errOk); };
        double t0 = 0.0, t1 = 0.0;
        dm->GetTimeRange(t0, t1);
        for (auto _ : state) {
            const int r = dm->ExportTimeSeries(rwBuf, loader, (dir / "series.txt").string(), 3, channels, t0, t1,
                                               kel::bkSignal, false, false);
            if (r != kel::errOk) state.SkipWithError("export failed");
        }
        state.SetItemsProcessed(state.iterations() * samples);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportTimeSeries)->Arg(1 << 18)->Unit(benchmark::kMillisecond);

// One line's numbers (a time stamp and three values) through the number
// formatter, with its shortcut (arg 1) and the plain route through 18 digits
// (arg 0) that every number took before.
void BM_FormatLine(benchmark::State& state)
{
    const bool shortcut = state.range(0) != 0;
    auto format = shortcut ? &kel::FloatToStrF : &kel::FloatToStrFReference;
    int64_t k = 0;
    for (auto _ : state) {
        const double t = static_cast<double>(k) / 2048.0 + 12.5;
        benchmark::DoNotOptimize(format(t, kel::TFloatFormat::ffFixed, 12, 5, ','));
        for (int c = 0; c < 3; ++c)
            benchmark::DoNotOptimize(format(std::sin(0.001 * static_cast<double>(k + c)) * 0.37,
                                            kel::TFloatFormat::ffGeneral, 6, 0, ','));
        ++k;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatLine)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
