// Writes the seeds of fuzz_docx into a folder: the template document the
// program builds for a project template, a report filled from it, and the
// hostile kinds the docx layer refuses (directory sizes that disagree with
// the entries, a zip bomb, a part twice, nesting 40,000 deep, text parts
// whose trees would take more memory than a report may).
// usage: docx_seeds FOLDER
#include "HostileDocx.h"

#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tddocx/DocxDocument.h"
#include "tdview/WordReport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Diagrams as small plain pictures; nothing is shown or opened.
class SeedHost : public kel::TWordReportHost {
public:
    int ExportChartForReport(int kind, bool, const fs::path& file, double, double, bool) override
    {
        const std::string png = kel::MakePlainPng(16, 9, 300.0, static_cast<uint8_t>(0x30 * kind));
        std::ofstream(file, std::ios::binary) << png;
        return kel::errOk;
    }
    void SaveChartState() override {}
    void RestoreChartState() override {}
    void SetBusyCursor(bool) override {}
    bool OpenDocument(const fs::path&) override { return false; }
};

void write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: docx_seeds FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path work = out / ".work";
    fs::create_directories(work);
    kel::TFakeMainServices services;
    SeedHost host;
    kel::TWordReport report(work, services, host);
    kel::WriteDefaultReportPictures(work);

    kel::TProjektTemplateData t;
    t.ItemCount = 2;
    t.Items[0].Key = "Auftrag";
    t.Items[1].Key = "Ort";
    if (report.CreateWordTemplateDoc(work / "vorlage.pvd", t, {}) != kel::errOk)
        return 1;
    fs::copy_file(work / "vorlage.docx", out / "template.docx", fs::copy_options::overwrite_existing);

    // The report: the template filled as the report fills it.
    kel::TDocxDocument doc;
    std::string message;
    if (doc.Open(work / "vorlage.docx", message) != kel::errOk)
        return 1;
    doc.ReplaceAll({{kel::DataValToken(0), "A-17"}, {kel::DataValToken(1), "Halle 3"}});
    doc.SetVariable("ResultAction_1", "True");
    doc.UpdateVariableFields();
    const auto pictures = doc.Pictures();
    for (std::size_t k = pictures.size(); k-- > 0;)
        doc.ReplacePicture(k, kel::MakePlainPng(30, 20, 300.0));
    if (doc.Save(out / "report.docx", message) != kel::errOk)
        return 1;

    write(out / "directory-disagrees.docx", kel::test::contentTypesSizedZero());
    write(out / "bomb.docx", kel::test::claimingBomb(500u << 20, 0));
    write(out / "inflates-beyond.docx", kel::test::inflatingBomb(1u << 16, 100));
    write(out / "part-twice.docx", kel::test::documentPartTwice());
    write(out / "deep.docx", kel::test::deepTemplate());
    write(out / "deep-within-bound.docx", kel::test::deepTemplate(250));
    // Beyond the fuzz target's memory bound, and the field report's case
    // (four parts of 60 MB, beyond the program's bound) packed small.
    write(out / "dense-4x1MB.docx", kel::test::denseTemplate(1u << 20));
    write(out / "dense-4x60MB.docx", kel::test::denseTemplate(60u << 20));
    write(out / "fill-grows.docx",
          kel::test::templateWith(kel::test::documentXmlWithBody(kel::test::placeholderParagraphs(1300))));
    fs::remove_all(work);
    return 0;
}
