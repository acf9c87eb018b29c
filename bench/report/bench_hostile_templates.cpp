// Hostile Word templates within the unpacked bounds, filled as a report
// fills them (open, every placeholder replaced, the variables and their
// fields, written out): how long each takes to be refused or written. The
// goal is that none takes more than 512 MB; peak memory is measured per case
// by bench/report/hostile_peaks.sh, one process per case, from template
// files that this program writes first (--write FOLDER), so that building
// the hostile bytes does not count.
#include "HostileDocx.h"

#include "support/ErrorCode.h"
#include "tddocx/DocxDocument.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace kel::test;

constexpr std::size_t MB = 1u << 20;

struct HostileCase {
    const char* name;
    std::string (*make)();
};

// Item placeholders packed into one text, each filled with a long item: a
// 30 MB body that fills to over 100 MB.
std::string fillGrows()
{
    return templateWith(documentXmlWithBody("<w:p><w:r><w:t>" + repeated("#DataVal_1# ", 30 * MB / 12)
                                            + "</w:t></w:r></w:p>"));
}

const HostileCase Cases[] = {
    {"deep-40000", [] { return deepTemplate(); }},
    {"dense-4x60MB", [] { return denseTemplate(60 * MB); }},
    {"dense-1x60MB", [] { return denseTemplate(60 * MB, 1); }},
    {"fill-grows-past-64MB", fillGrows},
    {"text-60MB", [] { return inflatingBomb(60 * MB, 60 * MB); }},
    {"claims-500MB", [] { return claimingBomb(500 * MB, 0); }},
};

fs::path caseFile(const fs::path& folder, const HostileCase& c) { return folder / (std::string(c.name) + ".docx"); }

fs::path folder()
{
    if (const char* given = std::getenv("KEL_HOSTILE_TEMPLATES"))
        return given;
    return fs::temp_directory_path() / ("kel_hostile_" + std::to_string(::getpid()));
}

void writeCases(const fs::path& dir)
{
    fs::create_directories(dir);
    for (const auto& c : Cases)
        if (!fs::exists(caseFile(dir, c)))
            std::ofstream(caseFile(dir, c), std::ios::binary) << c.make();
}

void BM_HostileTemplate(benchmark::State& state)
{
    const HostileCase& c = Cases[state.range(0)];
    state.SetLabel(c.name);
    const fs::path dir = folder();
    writeCases(dir);
    std::ifstream in(caseFile(dir, c), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string item(40, 'x');
    int rc = kel::errOk;
    for (auto _ : state) {
        kel::TDocxDocument doc;
        std::string message, out;
        rc = doc.OpenBytes(bytes, message);
        if (rc == kel::errOk) {
            doc.ReplaceAll({{"#DataVal_1#", item}, {"#A8_1#", "0"}});
            doc.SetVariable("ResultAction_1", "True");
            doc.UpdateVariableFields();
            rc = doc.ToBytes(out, message);
        }
        benchmark::DoNotOptimize(out);
    }
    state.counters["refused"] = rc != kel::errOk;
    if (!std::getenv("KEL_HOSTILE_TEMPLATES"))
        fs::remove_all(dir);
}
BENCHMARK(BM_HostileTemplate)->DenseRange(0, std::size(Cases) - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        writeCases(argv[2]);
        for (std::size_t i = 0; i < std::size(Cases); ++i)
            std::printf("%zu %s\n", i, Cases[i].name);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
