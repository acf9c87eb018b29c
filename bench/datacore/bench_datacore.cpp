// Display decimation of an 8-hour channel and the cost of the cache files
// against plain file input/output of the same bytes.
//
// Decimation: 79 million samples (8 h at 2734.7 Hz) into 1200 points; the
// bytes-per-second figure is the rate at which the samples are scanned.
// Cache: WriteBufFile + ReadBufFile of a series against write() + read() of
// the same number of bytes (header included) into a file of the same folder,
// both through the page cache, in the same run; the "ratio" counter of
// BM_CacheAgainstPlain is cache time / plain time.
// The files go to $KEL_BENCH_DIR, or the system's temporary folder.
#include "tddata/RWBuf.h"
#include "tddata/TraceData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int32_t EightHourSamples = 78759360; // 8 * 3600 * 2734.7, rounded

const std::vector<double>& longChannel() {
    static const std::vector<double> samples = [] {
        std::vector<double> v(EightHourSamples);
        std::mt19937_64 gen(42);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (double& x : v) x = dist(gen);
        return v;
    }();
    return samples;
}

void BM_DecimateEightHours(benchmark::State& state) {
    const auto& s = longChannel();
    const auto mode = static_cast<int32_t>(state.range(0));
    kel::TTraceData trace;
    trace.X.assign(kel::DisplayPoints, 0.0);
    trace.Y.assign(kel::DisplayPoints, 0.0);
    for (auto _ : state) {
        const int n = kel::FillDisplayTrace(s, 0, mode, EightHourSamples, trace, 1.0 / 2734.7);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * EightHourSamples * 8);
}
BENCHMARK(BM_DecimateEightHours)
    ->Arg(kel::dmEnvelope)
    ->Arg(kel::dmBucketMax)
    ->Arg(kel::dmSteps)
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond);

std::filesystem::path benchFolder() {
    const char* env = std::getenv("KEL_BENCH_DIR");
    auto dir = std::filesystem::path(env && *env ? env : std::filesystem::temp_directory_path().c_str()) /
               ("kel_bench_datacore_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// write() + read() of `bytes` bytes, the way any program would copy a buffer
// to a file and back.
void plainWriteRead(const std::filesystem::path& file, const std::vector<uint8_t>& out, std::vector<uint8_t>& in) {
    // A fresh file each time, as the cache layer makes one.
    ::unlink(file.c_str());
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t w = ::write(fd, out.data() + done, out.size() - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    ::close(fd);
    const int rd = ::open(file.c_str(), O_RDONLY);
    done = 0;
    while (done < in.size()) {
        const ssize_t r = ::read(rd, in.data() + done, in.size() - done);
        if (r <= 0) break;
        done += static_cast<std::size_t>(r);
    }
    ::close(rd);
}

void BM_CacheAgainstPlain(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const auto dir = benchFolder();
    kel::TRWBuf buf(dir);
    kel::TMultiFileDataStru block;
    block.FileCount = 1;
    block.Files[0].FileName = "BENCH.vmd";
    buf.SetSource(block);
    std::vector<double> values(static_cast<std::size_t>(count), 0.25);
    // Both destinations are allocated and touched before the timing.
    std::vector<double> back(static_cast<std::size_t>(count), 0.0);
    const std::size_t bytes = kel::BufHeaderSize + 8 * static_cast<std::size_t>(count);
    std::vector<uint8_t> plainOut(bytes, 0x5A), plainIn(bytes);
    const auto plainFile = dir / "plain.bin";

    double cacheSeconds = 0.0, plainSeconds = 0.0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = clock::now();
        if (buf.WriteBufFile(kel::bkSignal, 2, 0, nullptr, nullptr, nullptr, values, count, 0) != 0 ||
            buf.ReadBufFile(kel::bkSignal, 2, 0, nullptr, nullptr, nullptr, back, count, 0) != 0) {
            state.SkipWithError("cache write or read failed");
            break;
        }
        auto t1 = clock::now();
        plainWriteRead(plainFile, plainOut, plainIn);
        auto t2 = clock::now();
        cacheSeconds += std::chrono::duration<double>(t1 - t0).count();
        plainSeconds += std::chrono::duration<double>(t2 - t1).count();
        benchmark::DoNotOptimize(back.data());
        benchmark::DoNotOptimize(plainIn.data());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["cache_ms"] = 1000.0 * cacheSeconds / n;
    state.counters["plain_ms"] = 1000.0 * plainSeconds / n;
    state.counters["ratio"] = plainSeconds > 0.0 ? cacheSeconds / plainSeconds : 0.0;
    state.counters["cache_GBps"] = 2.0 * static_cast<double>(bytes) * n / cacheSeconds / 1e9;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CacheAgainstPlain)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheAgainstPlain)->Arg(16 << 20)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
