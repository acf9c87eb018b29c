// Filling a signal trace from a channel's cache file: a view of the whole
// recording against a zoomed view of 10 s. Zooming and scrolling refill a
// trace each time, so a zoomed view must cost the same whatever the
// recording's length (only the samples in view are read).
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/DiaTarget.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"
#include "tdview/DiaZoom.h"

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

// An 8-hour three-axis recording at 1024 Hz, converted once for every
// benchmark below and removed at exit.
struct EightHours {
    fs::path dir;
    std::unique_ptr<kel::TTdIniFile> ini;
    std::unique_ptr<kel::TDataModul> dm;
    std::unique_ptr<kel::TRWBuf> rwBuf;
    double t0 = 0.0, t1 = 0.0;

    EightHours()
    {
        dir = fs::temp_directory_path() / ("kel_bench_8h_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        ini = std::make_unique<kel::TTdIniFile>(dir / "KelTremoda.ini", dir.string());
        dm = std::make_unique<kel::TDataModul>(*ini);
        rwBuf = std::make_unique<kel::TRWBuf>(dir);
        kel::bench::MakeCachedSineBlock(*dm, *rwBuf, dir, 3, 8 * 3600 * 1024);
        dm->GetTimeRange(t0, t1);
    }
    ~EightHours()
    {
        rwBuf.reset();
        fs::remove_all(dir);
    }
    static EightHours& get()
    {
        static EightHours block;
        return block;
    }
};

// One zoom step of the diagram: the three shown traces refilled for the new
// view as the window refills them. range(0): 1 from the whole view to one
// minute in the middle, 0 from that minute back to the whole view. Before
// each step the traces show the other view, as the step before left them;
// the whole view was filled from the caches once, as the evaluation does.
// range(1): 0 without the window's memo of the whole view (every step reads
// the caches).
void BM_ZoomStepRefill(benchmark::State& state)
{
    EightHours& b = EightHours::get();
    const bool in = state.range(0) != 0;
    const bool useMemo = state.range(1) != 0;
    const double mid = (b.t0 + b.t1) / 2;
    const kel::TXRange whole{b.t0, b.t1}, minute{mid, mid + 60.0};
    const kel::TXRange from = in ? whole : minute, to = in ? minute : whole;
    kel::TPlainDiaTarget dia;
    kel::TDiaWholeViewMemo memo;
    auto refill = [&](kel::TXRange view) {
        if (!useMemo)
            memo.Clear();
        for (int row = 0; row < 3; ++row)
            if (kel::DiaRefillTimeTrace(*b.dm, dia, *b.rwBuf, memo, row, kel::bkSignal, false, true, view, whole) !=
                kel::errOk)
                return false;
        return true;
    };
    refill(whole);
    for (auto _ : state) {
        state.PauseTiming();
        refill(from);
        state.ResumeTiming();
        if (!refill(to))
            state.SkipWithError("fill failed");
    }
    state.counters["points"] = dia.traces.MeasTraces[0].Count;
}
BENCHMARK(BM_ZoomStepRefill)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"zoom_in", "memo"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
