// The Word report of a project whose data block holds 60 files: the whole
// fill of the template document (40 items, every value placeholder, the
// document variables, two photos and four diagram pictures at 300 dpi) and
// the write of the report. The goal is under 2 s per report.
//
// The diagram pictures stand for the chart exports: the fake host writes a
// prepared PNG of the size the template asks for, so the time measured is
// the report's own (reading, filling, zipping, writing), not the chart's
// drawing.
#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/TdIniFile.h"
#include "tddocx/DocxDocument.h"
#include "tdview/WordReport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class BenchHost : public kel::TWordReportHost {
public:
    int ExportChartForReport(int kind, bool, const fs::path& file, double widthInch, double heightInch,
                             bool) override
    {
        const auto w = static_cast<uint32_t>(widthInch * 300 + 0.5), h = static_cast<uint32_t>(heightInch * 300 + 0.5);
        std::string& png = pictures_[{w, h}];
        if (png.empty())
            png = kel::MakePlainPng(w, h, 300.0, static_cast<uint8_t>(0x30 * kind));
        writeFile(file, png);
        return kel::errOk;
    }
    void SaveChartState() override {}
    void RestoreChartState() override {}
    void SetBusyCursor(bool) override {}
    bool OpenDocument(const fs::path&) override { return false; }

private:
    std::map<std::pair<uint32_t, uint32_t>, std::string> pictures_;
};

void BM_ProjectReport60Files(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("kel_bench_report_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path prog = dir / "prog", proj = dir / "proj";
    fs::create_directories(prog);
    fs::create_directories(proj);
    {
        kel::TTdIniFile ini(dir / "KelTremoda.ini", prog.string());
        auto data = std::make_unique<kel::TDataModul>(ini);
        kel::TFakeMainServices services;
        BenchHost host;
        kel::TWordReport report(prog, services, host);
        kel::WriteDefaultReportPictures(prog);

        kel::TProjektTemplateData t;
        t.ItemCount = kel::MaxReportItems;
        for (int i = 0; i < t.ItemCount; ++i)
            t.Items[static_cast<std::size_t>(i)].Key = "Feld " + std::to_string(i + 1);
        if (report.CreateWordTemplateDoc(prog / "vorlage.pvd", t, {}) != kel::errOk)
            state.SkipWithError("template failed");

        kel::TProjektData p;
        p.Dir = proj.string() + "/";
        p.FileName = "bench.spj";
        p.TemplateDoc = t.TemplateDoc;
        p.PictureFile1 = "foto1.png";
        p.PictureFile2 = "foto2.png";
        writeFile(proj / "foto1.png", kel::MakePlainPng(3000, 2250, 300.0, 0x70));
        writeFile(proj / "foto2.png", kel::MakePlainPng(3000, 2250, 300.0, 0x90));
        p.ItemCount = kel::MaxReportItems;
        for (int i = 0; i < p.ItemCount; ++i)
            p.Items[static_cast<std::size_t>(i)] = {t.Items[static_cast<std::size_t>(i)].Key,
                                                    "Wert " + std::to_string(i + 1)};

        kel::TMultiFileDataStru& b = data->CurData;
        b.FileCount = 60;
        b.FilesSummed = 60;
        b.SetName = "Block mit 60 Dateien";
        for (int f = 0; f < 60; ++f) {
            kel::TMeasFileInfo& info = b.Files[static_cast<std::size_t>(f)];
            info.FileName = "m" + std::to_string(f) + ".vmd";
            info.Valid = true;
            info.MeasKind = 1;
            info.ChannelCount = 6;
            info.MaskOn = f % 2 == 0;
            info.MaskID = 1000 + f;
            for (int c = 0; c < 6; ++c) {
                kel::TChanInfoStru& ch = info.ChanInfo[static_cast<std::size_t>(c)];
                ch.Active = ch.Used = true;
                ch.Direction = static_cast<uint8_t>(c);
                ch.Values = {0.5, 12.0, 0.3, 1.0, 2.0, 1.3, 1.7};
                ch.CrestFactor = 4.2;
            }
        }
        b.SumChanInfo = b.Files[0].ChanInfo;
        b.A8.ExposureEntered = true;
        b.A8.SensorPresent = {true, true};

        for (auto _ : state) {
            fs::path file;
            if (report.CreateWordReport(p, *data, b, &file) != kel::errOk)
                state.SkipWithError("report failed");
            state.PauseTiming();
            fs::remove(file);
            state.ResumeTiming();
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_ProjectReport60Files)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
