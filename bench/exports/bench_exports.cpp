// Time-series text export: lines per second for three channels, the cost
// that decides how long an export of a long recording takes (an 8-hour
// whole-body recording is about 29 million lines).
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/RWBuf.h"
#include "tddata/TdIniFile.h"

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
        kel::TMultiFileDataStru& s = dm->CurData;
        s.FileCount = 1;
        s.Folder = dir.string() + "/";
        s.NormCode = 2;
        s.TiOption = 1;
        kel::TMeasFileInfo& f = s.Files[0];
        kel::TDataModul::InitChanInfoList(f.ChanInfo);
        f.FileName = "M001.vmd";
        f.Valid = true;
        f.ChannelCount = 3;
        f.SampleInterval = 1.0 / 1024.0;
        f.SampleCount = samples;
        f.BufferLength = samples;
        for (int c = 0; c < 3; ++c) f.ChanInfo[c].Direction = static_cast<uint8_t>(3 + c);
        kel::TDataModul::CalcFileTimes(s);
        s.CurrentFile = 0;
        rwBuf.SetSource(s);
        std::vector<double> v(static_cast<std::size_t>(samples));
        for (int c = 0; c < 3; ++c) {
            for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.37 * std::sin(0.01 * double(i) + c);
            rwBuf.WriteBufFile(kel::bkSignal, 3 + c, 0, nullptr, nullptr, nullptr, v, samples, 0);
        }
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

} // namespace

BENCHMARK_MAIN();
