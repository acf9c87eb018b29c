// Filling a signal trace from a channel's cache file: a view of the whole
// recording against a zoomed view of 10 s. Zooming and scrolling refill a
// trace each time, so a zoomed view must cost the same whatever the
// recording's length (only the samples in view are read).
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/DiaTarget.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"

#include "../common/CachedSineBlock.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// range(0): samples of the recording at 1024 Hz; range(1): 1 whole view, 0
// a view of 10 s in its middle.
void BM_FillChannelTrace(benchmark::State& state)
{
    const auto samples = static_cast<int32_t>(state.range(0));
    const bool whole = state.range(1) != 0;
    const fs::path dir = fs::temp_directory_path() / ("kel_bench_traces_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        kel::TTdIniFile ini(dir / "KelTremoda.ini", dir.string());
        auto dm = std::make_unique<kel::TDataModul>(ini);
        kel::TRWBuf rwBuf(dir);
        kel::bench::MakeCachedSineBlock(*dm, rwBuf, dir, 1, samples);
        auto dia = std::make_unique<kel::TPlainDiaTarget>();
        double t0 = 0.0, t1 = 0.0;
        dm->GetTimeRange(t0, t1);
        if (!whole) {
            t0 = t1 / 2;
            t1 = t0 + 10.0;
        }
        // The first fill grows the work buffer to the view; later ones reuse it.
        dm->FillChannelTrace(*dia, rwBuf, 0, t0, t1, kel::bkSignal, false, false, 2);
        for (auto _ : state) {
            if (dm->FillChannelTrace(*dia, rwBuf, 0, t0, t1, kel::bkSignal, false, false, 2) != kel::errOk)
                state.SkipWithError("fill failed");
        }
        state.counters["samples_in_view"] = std::round((t1 - t0) * 1024.0);
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_FillChannelTrace)
    ->ArgsProduct({{1 << 20, 1 << 23}, {1, 0}})
    ->ArgNames({"samples", "whole"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
