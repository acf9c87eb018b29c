// The template document of a project template and the report filled from
// it: placeholders, the result table, pictures, document variables, moving
// older documents aside, the program log, and the failure paths.

#include "tdview/KennValTable.h"
#include "tdview/WordReport.h"

#include "HostileDocx.h"
#include "TempFolder.h"
#include "TestOutput.h"

#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/LanguModul.h"
#include "tddata/MainServices.h"
#include "tddata/ProgLog.h"
#include "tddata/TdIniFile.h"
#include "tddocx/DocxDocument.h"
#include "tddocx/DocxFailure.h"
#include "tddocx/DocxPackage.h"
#include "tdview/ProjektTemplSel.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Writes each diagram as a plain PNG of the asked size at 300 dpi, or fails
// for the kinds in `failing`, or runs out of memory for those in `exhausting`.
class FakeReportHost : public TWordReportHost {
public:
    // One record per diagram export request. The tests compare the kinds in call order, the
    // weighted and extra flags, and the size in inches, which the report derives from the
    // template's picture extents.
    struct Export {
        int kind;
        bool weighted, extra;
        double widthInch, heightInch;
    };
    // Each diagram request is recorded before it can fail, so a failing or throwing kind still
    // appears in exports. Otherwise the fake writes a PNG of widthInch and heightInch at 300
    // pixels per inch. For example, 454/72 in becomes 1891.67 pixels, rounded to 1892. The fill
    // byte 0x40 times the kind gives each diagram its own image bytes, so a test can tell which
    // export a picture shows.
    int ExportChartForReport(int kind, bool weighted, const fs::path& file, double widthInch, double heightInch,
                             bool extra) override
    {
        // The failed-diagram test relies on this order: with kind 2 failing, exports still holds
        // kinds 3 and 2, which shows that the relinking stopped right after the failure.
        exports.push_back({kind, weighted, extra, widthInch, heightInch});
        if (failing.count(kind))
            return errGeneral;
        if (exhausting.count(kind))
            throw std::bad_alloc(); // as a picture too large for the memory left
        // Adding 0.5 before the cast rounds to the nearest pixel instead of truncating.
        test::writeWholeFile(file, MakePlainPng(static_cast<uint32_t>(widthInch * 300 + 0.5),
                                                static_cast<uint32_t>(heightInch * 300 + 0.5), 300.0,
                                                static_cast<uint8_t>(0x40 * kind)));
        return errOk;
    }
    // The four host hooks append to one trace string. The tests then compare the whole sequence,
    // for example "save;busy;idle;restore;" for a report and "busy;idle;" for a template build.
    void SaveChartState() override { calls += "save;"; }
    void RestoreChartState() override { calls += "restore;"; }
    void SetBusyCursor(bool busy) override { calls += busy ? "busy;" : "idle;"; }
    // Returns the configured opens flag. When it is false, the report cannot count on an
    // application showing the file, and the tests then expect a box naming where the report was
    // written.
    bool OpenDocument(const fs::path& file) override
    {
        opened.push_back(file);
        return opens;
    }

    // Kinds in failing make the export return errGeneral without writing a file. Kinds in
    // exhausting make it throw std::bad_alloc. The failing check comes first, so a kind in both
    // sets only fails.
    std::vector<Export> exports;
    std::set<int> failing;
    std::set<int> exhausting;
    // Trace of save, restore and cursor calls in the order they came. One test also appends its
    // message boxes here.
    std::string calls;
    // Every path passed to OpenDocument, template documents and reports alike, in call order.
    std::vector<fs::path> opened;
    bool opens = false; // an application opens the documents
};

// One file with the seat sensor's three channels X1 Y1 Z1 (direction codes
// 3, 4, 5); the X2..Z2 axes have no channel.
void SeatChannels(TMultiFileDataStru& b)
{
    // The set name holds '<' and '&' so that the report test can check that XML-special characters
    // reach the document text literally.
    b.FileCount = 1;
    b.FilesSummed = 1;
    b.SetName = "Fahrt <A&B>";
    // The report states this duration as "1234 s", so the fraction does not show.
    b.TotalDuration = 1234.4;
    b.TiOption = 1;
    TMeasFileInfo& f = b.Files[0];
    f.FileName = "fahrt.vmd";
    f.Valid = true;
    f.MeasKind = 1;
    f.ChannelCount = 3;
    f.MaskOn = true;
    // The mask id shows up as "4711" in the filled report's text.
    f.MaskID = 4711;
    for (int i = 0; i < 3; ++i) {
        TChanInfoStru& c = f.ChanInfo[i];
        c.Active = true;
        c.Used = i != 1; // Y1 does not take part
        // Direction codes 3, 4 and 5 are the axes X1, Y1 and Z1. Their placeholders are filled,
        // while those of X2, Y2 and Z2 stay in the text.
        c.Direction = static_cast<uint8_t>(3 + i);
        // With the comma separator, the tests expect "0,1235", "1,543", "1,68" and "3,142" from
        // these values and from the crest factor in the result table.
        c.Values = {0.2 + i, 12.5, 0.123456, 2.5, 1.54321, 1.23456, 1.6789};
        c.CrestFactor = 3.14159;
    }
    // The summed channel set gets the same channels, so per-file and summed records agree unless a
    // test changes the summed one.
    b.SumChanInfo = f.ChanInfo;
}

// Sets up an A(8) evaluation for sensor 1 only, with its dominant axis at index 2 (Z). The report
// test traces these values: 0.4567 becomes "0,46", the evaluated 0.5 becomes "0,50", the z action
// value 0.5 gives "0,5" and the z limit 0.8 gives "0,8". A reduction of 37.46 becomes "37,5 %",
// and 3599 s to the limit is stated as "59 min", not 60.
void A8On(TMultiFileDataStru& b)
{
    TA8Data& a = b.A8;
    a.ExposureEntered = true;
    a.SensorPresent = {true, false};
    a.A8Values = {0.4567, 0.0};
    a.EvalValues = {0.5, 0.0};
    a.DominantAxis = {2, 0};
    a.ActionValues = {0.5, 0.5, 0.5};
    a.LimitValues = {1.15, 1.15, 0.8};
    a.NormName = "VibArbSchV";
    // Sensor 2 has LimitKept true, yet its ResultExpos_2 variable is expected "False": with
    // SensorPresent false, the record of sensor 2 must not become a verdict.
    a.ActionKept = {true, false};
    a.LimitKept = {true, true};
    a.TimeToLimit = {3599, 0};
    a.PairValid = {false, false, true};
    a.Reduction = {0.0, 0.0, 37.46};
    b.ExposureTime = 150.0; // 2.5 min: halves go to the even minute
}

// Splits on '\n' only, so a '\r' at the end of a line stays. LogSteps removes it.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Paragraph texts of the document (empty ones dropped).
std::vector<std::string> paragraphs(const fs::path& file)
{
    // A file that does not open fails the test through EXPECT, and the function still returns
    // whatever Text gives. Blank paragraphs are dropped, so the expected lists leave out empty
    // lines.
    TDocxDocument doc;
    std::string message;
    EXPECT_EQ(doc.Open(file, message), errOk) << message;
    std::vector<std::string> out;
    for (auto& l : lines(doc.Text()))
        if (!l.empty())
            out.push_back(l);
    return out;
}

// Compares whole paragraphs, not substrings. A placeholder that remains inside longer text
// therefore does not count as a match.
bool contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Members are built in declaration order. The folder comes before the paths that use it, the ini
// file before the data module, and services_, host_ and log_ before report_, which takes them.
// Templates and default pictures live in prog_, reports are written to proj_.
class WordReportTest : public ::testing::Test {
protected:
    // The default report pictures must exist before any template build. Without one, the build
    // refuses with errFileMissing, as the rebuild test shows after removing fft.png. The comma
    // separator makes every expected number below use a decimal comma.
    void SetUp() override
    {
        fs::create_directories(prog_);
        fs::create_directories(proj_);
        ASSERT_EQ(WriteDefaultReportPictures(prog_), errOk);
        log_.StartProgLog(prog_, 46000.5, "dd/mm/yyyy", "hh:nn:ss");
        data_->DecimalSeparator = ',';
        SeatChannels(data_->CurData);
    }

    // The template document of a whole-body template with three labels.
    std::string MakeTemplate(const std::vector<std::array<std::string, 2>>& captions = {})
    {
        // Builds a whole-body template from vorlage.pvd with three item keys, and optional table
        // captions indexed by row. The build fills t.TemplateDoc with the document's bare name
        // ("vorlage.docx"), which is returned for Project.
        TProjektTemplateData t;
        t.VibClass = 0;
        t.ItemCount = 3;
        t.Items[0].Key = "Auftrag";
        t.Items[1].Key = "Ort";
        t.Items[2].Key = "Notiz";
        EXPECT_EQ(report_.CreateWordTemplateDoc(prog_ / "vorlage.pvd", t, captions), errOk);
        return t.TemplateDoc;
    }

    // The items probe literal filling. "A-17 <&>" must survive XML escaping, and "#aw_X1#" and
    // "#DataVal_1#" look like placeholders but must stay as typed. Items[3] lies beyond ItemCount
    // 3 and must not appear. foto1.png exists only in the fill test (as FOTO1.PNG), and fehlt.jpg
    // never exists, so its picture is dropped.
    TProjektData Project(const std::string& templateDoc) const
    {
        TProjektData p;
        p.Dir = proj_.string() + "/";
        p.FileName = "Messung.spj";
        p.TemplateDoc = templateDoc;
        p.PictureFile1 = "foto1.png";
        p.PictureFile2 = "fehlt.jpg";
        p.ItemCount = 3;
        p.Items[0] = {"Auftrag", "A-17 <&>"};
        p.Items[1] = {"Ort", "#aw_X1#"};
        p.Items[2] = {"Notiz", "#DataVal_1#"};
        p.Items[3] = {"Unbenutzt", "not an item"};
        return p;
    }

    // Keeps the numbered steps and the before/after replace lines of the program log. The header
    // lines starting with "Start" or "*" and the lines starting with "replace: " are dropped.
    std::vector<std::string> LogSteps() const
    {
        std::vector<std::string> steps;
        for (auto& l : lines(test::readWholeFile(prog_ / ProgLogFileName))) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (l.rfind("replace: ", 0) != 0 && l.rfind("*", 0) != 0 && l.rfind("Start", 0) != 0)
                steps.push_back(l);
        }
        return steps;
    }

    test::TempFolder dir_;
    fs::path prog_ = dir_ / "prog";
    fs::path proj_ = dir_ / "proj";
    TTdIniFile ini_{dir_ / "KelTremoda.ini", prog_.string()};
    std::unique_ptr<TDataModul> data_ = std::make_unique<TDataModul>(ini_);
    TFakeMainServices services_;
    FakeReportHost host_;
    // A log that is always switched on, so the report writes its steps.
    TProgLog log_{[] { return true; }};
    // Writes template documents and reports under prog_, reporting through services_ and drawing
    // diagrams through host_.
    TWordReport report_{prog_, services_, host_, &log_};
};

// Axis indices run from X2 (0) through Z1 (5), so index 3 is X1. Axis -1 names a whole-measurement
// quantity. An axis outside -1..5 or a quantity outside 0..25 gives an empty token. General tokens
// exist for 0..6. DataVal tokens count from 1, so index 39 gives "#DataVal_40#".
TEST(WordReportTokensTest, TokensFollowTheirRules)
{
    struct Case {
        int axis, quantity;
        const char* token;
    } cases[] = {{0, 1, "#aw_X2#"},     {5, 0, "#Chan_Z1#"}, {3, 25, "#t_action_2_X1#"}, {-1, 9, "#T_einw#"},
                 {-1, 12, "#MinderungZ#"}, {6, 0, ""},       {-2, 0, ""},               {0, 26, ""},
                 {0, -1, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + "/" + std::to_string(c.quantity));
        EXPECT_EQ(QuantityToken(c.axis, c.quantity), c.token);
    }
    EXPECT_EQ(GeneralToken(0), "#ProjectFullName#");
    EXPECT_EQ(GeneralToken(6), "#Ti_rms#");
    EXPECT_EQ(GeneralToken(7), "");
    EXPECT_EQ(GeneralToken(-1), "");
    EXPECT_EQ(DataValToken(0), "#DataVal_1#");
    EXPECT_EQ(DataValToken(39), "#DataVal_40#");
}

TEST_F(WordReportTest, TemplateHoldsPlaceholdersTablePicturesAndVariables)
{
    // Eight rows. Only rows 1 and 7 get captions, so the other rows add no caption or unit
    // paragraphs and hold just their six axis placeholders.
    std::vector<std::array<std::string, 2>> captions(8);
    captions[1] = {"a_w", "[m/s^2]"};
    captions[7] = {"Crest-Faktor", ""};
    const std::string doc = MakeTemplate(captions);
    ASSERT_EQ(doc, "vorlage.docx");
    test::keepTestOutput(prog_ / doc, "report_template_");

    // Paragraph order of a fresh template: heading, project id from the .pvd name, the three items
    // with their DataVal tokens, the general tokens, the whole-measurement tokens 9..23, then the
    // result table.
    std::vector<std::string> expected = {">>   Vorlage für Berichterstellung Ganzkörper-Messung  <<",
                                         "Projekt-Kennung:  \"vorlage\"", "\tAuftrag\t#DataVal_1#",
                                         "\tOrt\t#DataVal_2#", "\tNotiz\t#DataVal_3#"};
    for (int i = 0; i < ReportValueTokenCount; ++i)
        expected.push_back(GeneralToken(i));
    for (int q = 9; q <= 23; ++q)
        expected.push_back(QuantityToken(-1, q));
    // The table row by row: caption, unit, then the axes X2 .. Z1.
    for (int r = 0; r < 8; ++r) {
        for (const auto& cell : captions[static_cast<std::size_t>(r)])
            if (!cell.empty())
                expected.push_back(cell);
        for (int axis = 0; axis < 6; ++axis)
            expected.push_back(QuantityToken(axis, r));
    }
    EXPECT_EQ(paragraphs(prog_ / doc), expected);

    TDocxDocument d;
    std::string message;
    ASSERT_EQ(d.Open(prog_ / doc, message), errOk);
    const auto pictures = d.Pictures();
    // The four diagrams come first, then the two photo pictures. The template holds a default
    // picture for each of them.
    const char* order[] = {"a_t.png", "a_eff.png", "fft.png", "pds.png", "pic_1.png", "pic_2.png"};
    ASSERT_EQ(pictures.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(pictures[i].Name, order[i]);
        // Stand-ins at 96 dpi: diagrams 605 x 340, photos 302 x 227 pixels.
        EXPECT_EQ(pictures[i].Cx, (i < 4 ? 605 : 302) * EmuPerInch / 96);
        EXPECT_EQ(pictures[i].Cy, (i < 4 ? 340 : 227) * EmuPerInch / 96);
    }
    // A fresh template sets all four verdict variables to "False", so an unfilled document never
    // states a limit as kept.
    const std::vector<std::pair<std::string, std::string>> variables = {
        {"ResultAction_1", "False"}, {"ResultAction_2", "False"}, {"ResultExpos_1", "False"}, {"ResultExpos_2", "False"}};
    EXPECT_EQ(d.Variables(), variables);

    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].text,
              "Es wurde eine neue Word-Vorlagedatei zur Reportgenerierung erzeugt:\r\n    " + (prog_ / doc).string());
    EXPECT_EQ(services_.messages[0].kind, mkInformation);
    // The new template is handed to the host once. The trace shows only the busy cursor and no
    // save or restore, since a template build exports no diagrams.
    ASSERT_EQ(host_.opened.size(), 1u);
    EXPECT_EQ(host_.opened[0], prog_ / doc);
    EXPECT_EQ(host_.calls, "busy;idle;");
}

TEST_F(WordReportTest, RebuildingMovesOlderTemplatesAsideAndAMissingPictureStopsIt)
{
    // Each build moves an existing document aside under the next free suffix. The second build
    // moves "first" to vorlage_1.docx, and the third moves "second" to vorlage_2.docx.
    MakeTemplate();
    test::writeWholeFile(prog_ / "vorlage.docx", "first");
    MakeTemplate();
    test::writeWholeFile(prog_ / "vorlage.docx", "second");
    MakeTemplate();
    EXPECT_EQ(test::readWholeFile(prog_ / "vorlage_1.docx"), "first");
    EXPECT_EQ(test::readWholeFile(prog_ / "vorlage_2.docx"), "second");
    ASSERT_EQ(services_.messages.size(), 3u);
    EXPECT_NE(services_.messages[2].text.find("\r\nDie bereits existierende Datei wurde umbenannt in:\r\n    "
                                               + (prog_ / "vorlage_2.docx").string()),
              std::string::npos);

    // Without fft.png the build stops before writing. The call returns errFileMissing,
    // t.TemplateDoc keeps its old value, no neu.docx appears, and one box names the missing file.
    fs::remove(prog_ / "fft.png");
    services_.messages.clear();
    TProjektTemplateData t;
    t.VibClass = 1;
    t.TemplateDoc = "unchanged";
    EXPECT_EQ(report_.CreateWordTemplateDoc(prog_ / "neu.pvd", t, {}), errFileMissing);
    EXPECT_EQ(t.TemplateDoc, "unchanged");
    EXPECT_FALSE(fs::exists(prog_ / "neu.docx"));
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].text, "Datei nicht gefunden:\r\n    " + (prog_ / "fft.png").string()
                                              + "\r\nNeue Vorlage-Datei konnte nicht erzeugt werden!");
}

// One run of the report test. a8 chooses whether A8On runs, and values pairs a placeholder with
// the line its value must show. The values " " and " - " are only checked for the placeholder
// being gone.
struct FillCase {
    const char* name;
    bool a8;
    std::vector<std::pair<std::string, std::string>> values; // placeholder, expected line
};

TEST_F(WordReportTest, ReportFillsItemsValuesPicturesAndVariables)
{
    const FillCase cases[] = {
        {"A(8) on",
         true,
         {{"#T_einw#", "2 min"},
          {"#A8_1#", "0,46"},
          {"#A8_2#", " - "},
          {"#MinderungZ#", "37,5 %"},
          {"#A8Norm#", "VibArbSchV"},
          {"#LimitAction_1#", "0,5"},
          {"#LimitExpos_1#", "0,8"},
          {"#LimitAction_2#", " "},
          {"#awMax_1#", "0,50"},
          {"#OrientMax_1#", "Z"},
          {"#t_expos_1#", "59 min"},
          {"#t_expos_2#", " "}}},
        {"A(8) off",
         false,
         {{"#T_einw#", " - "}, {"#A8_1#", " - "}, {"#awMax_1#", " "}, {"#A8Norm#", " - "}, {"#OrientMax_1#", " "}}},
    };
    // Built once for both cases. The photo is written upper-case, while the project names
    // foto1.png, and the report still embeds it.
    const std::string doc = MakeTemplate();
    test::writeWholeFile(proj_ / "FOTO1.PNG", MakePlainPng(40, 30, 72.0));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.a8)
            A8On(data_->CurData);
        else
            data_->CurData.A8 = TA8Data{};
        host_.exports.clear();
        fs::path file;
        // The report's name comes from the project file: Messung.spj becomes Messung.docx in the
        // project folder. The second case's report moves the first one to Messung_1.docx.
        ASSERT_EQ(report_.MakeProjectReport(Project(doc), *data_, data_->CurData, &file), errOk);
        EXPECT_EQ(file, proj_ / "Messung.docx");
        const auto text = paragraphs(file);
        std::string all;
        for (const auto& l : text)
            all += l + "\n";
        // The whole-measurement lines stand in the order 9..23.
        for (const auto& [token, value] : c.values) {
            SCOPED_TRACE(token);
            // A placeholder must not survive as a paragraph of its own. Blank values are not
            // searched for, since many paragraphs could match them.
            const auto at = std::find(text.begin(), text.end(), std::string(token));
            EXPECT_TRUE(at == text.end()) << "replaced";
            if (value != " " && value != " - ")
                EXPECT_TRUE(contains(text, value)) << all;
        }
        // Items literally, a value that looks like a placeholder included.
        EXPECT_TRUE(contains(text, "\tAuftrag\tA-17 <&>")) << all;
        EXPECT_TRUE(contains(text, "\tOrt\t#aw_X1#")) << all;
        EXPECT_TRUE(contains(text, "\tNotiz\t#DataVal_1#")) << all;
        // General values.
        EXPECT_TRUE(contains(text, proj_.string() + "/Messung.spj")) << all;
        EXPECT_TRUE(contains(text, "Fahrt <A&B>"));
        EXPECT_TRUE(contains(text, "1234 s"));
        EXPECT_TRUE(contains(text, "4711"));
        // Per-axis values of the seat channels; the absent axes stay.
        EXPECT_TRUE(contains(text, "#aw_X2#"));
        EXPECT_TRUE(contains(text, "#Chan_Z2#"));
        EXPECT_FALSE(contains(text, "#aw_X1#"));
        EXPECT_TRUE(contains(text, "0,1235"));
        EXPECT_TRUE(contains(text, "1,68"));
        EXPECT_TRUE(contains(text, "3,142"));
        EXPECT_FALSE(contains(text, "#Vdv_Y1#")) << "an unused channel's VDV becomes a blank";

        TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(file, message), errOk);
        // Photo 2 is missing: its picture is gone; photo 1 found in another case.
        const auto pictures = d.Pictures();
        // Five pictures: the four diagrams plus the found photo 1, in the template's order.
        ASSERT_EQ(pictures.size(), 5u);
        const char* order[] = {"a_t.png", "a_eff.png", "fft.png", "pds.png", "pic_1.png"};
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(pictures[i].Name, order[i]);
        EXPECT_EQ(pictures[0].Cx, 605 * EmuPerInch / 96) << "the template's size is kept";
        // The diagrams are exported from the last picture to the first. Each is sized from the
        // template's extent in points: 605 pixels at 96 dpi is 453.75 pt, stated as 454 pt, and
        // 340 pixels is exactly 255 pt. That gives 454/72 by 255/72 inches.
        ASSERT_EQ(host_.exports.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(host_.exports[i].kind, 3 - static_cast<int>(i)) << "last picture first";
            EXPECT_TRUE(host_.exports[i].weighted);
            EXPECT_FALSE(host_.exports[i].extra);
            EXPECT_NEAR(host_.exports[i].widthInch, 454.0 / 72.0, 1e-9) << "605 px at 96 dpi is 453.75 pt";
            EXPECT_NEAR(host_.exports[i].heightInch, 255.0 / 72.0, 1e-9);
        }
        // With A(8) on, ActionKept and LimitKept of sensor 1 are true, so both sensor-1 verdicts
        // read "True". Without A(8), both stay "False".
        std::string value;
        EXPECT_TRUE(d.GetVariable("ResultAction_1", value));
        EXPECT_EQ(value, c.a8 ? "True" : "False");
        EXPECT_TRUE(d.GetVariable("ResultExpos_1", value));
        EXPECT_EQ(value, c.a8 ? "True" : "False");
        // Sensor 2 was not evaluated: whatever its record still holds from
        // an earlier evaluation is no verdict.
        EXPECT_TRUE(d.GetVariable("ResultExpos_2", value));
        EXPECT_EQ(value, "False");
        // The photo is stored as a media part of its own under the name the report gives it.
        TDocxPackage p;
        ASSERT_EQ(p.Open(file, message), errOk);
        std::string media;
        EXPECT_TRUE(p.ReadPart("word/media/kelreport1.png", media)) << "the photo is embedded";
        if (c.a8)
            test::keepTestOutput(file, "report_filled_");
    }
    // The first "busy;idle;" comes from MakeTemplate. Each of the two reports then wraps its
    // exports in save and restore, with the busy cursor inside.
    EXPECT_EQ(host_.calls, "busy;idle;save;busy;idle;restore;save;busy;idle;restore;");
    EXPECT_TRUE(fs::exists(proj_ / "Messung_1.docx")) << "the first report was moved aside";
    // Three documents were handed over: the template, then the two reports. The last is the second
    // report under the project's name.
    ASSERT_EQ(host_.opened.size(), 3u);
    EXPECT_EQ(host_.opened[2], proj_ / "Messung.docx");

    // The first eleven log steps belong to the first report. Step 7 logs a "7.2 /n" line per item,
    // and the DataVal_1 replacement is bracketed between the first two item lines.
    const std::vector<std::string> steps = LogSteps();
    const std::vector<std::string> firstReport(steps.begin(), steps.begin() + 11);
    const std::vector<std::string> expectedStart = {"1",   "2",
                                                    "3",   "4",
                                                    "5",   "6",
                                                    "7",   "7.2 /0",
                                                    "before replace \"#DataVal_1#\"", "after replace \"#DataVal_1#\"",
                                                    "7.2 /1"};
    EXPECT_EQ(firstReport, expectedStart);
    // Without the item and replace lines, each report logs the steps 1 to 17 once, so two reports
    // give 34 lines.
    std::vector<std::string> numbered;
    for (const auto& s : steps)
        if (s.find("replace") == std::string::npos && s.rfind("7.2", 0) != 0)
            numbered.push_back(s);
    const std::vector<std::string> expectedSteps = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                                                    "12", "13", "14", "15", "16", "17"};
    ASSERT_EQ(numbered.size(), 2 * expectedSteps.size());
    EXPECT_EQ(std::vector<std::string>(numbered.begin(), numbered.begin() + 17), expectedSteps);
    EXPECT_TRUE(contains(steps, "before replace \"#MinderungZ#\""));
    EXPECT_TRUE(contains(steps, "after replace \"#Ti_rms#\""));
}

// The whole-measurement placeholders and the document variables follow the
// job's evaluation, never the fields another mode or an earlier run left.
TEST_F(WordReportTest, WholeMeasurementValuesFollowTheJobsEvaluation)
{
    // A VDV evaluation over 1800 s: the dominant z axis's VDV of 10 m/s^1.75
    // is 10 * (28800 / 1800)^(1/4) = 20 over 8 h; VDV(te) 12.68 lies above
    // the action value 9.1 and below the limit value 21. The A(8) fields
    // are 0 in VDV mode, and the A(8) verdicts are an earlier run's.
    const auto vdv = [](TMultiFileDataStru& b) {
        // Starts from the A(8) record and switches it to VDV mode. A8Values and EvalValues are
        // zero, while ActionKept and LimitKept keep stale verdicts that the report must not use.
        A8On(b);
        b.NormCode = 6;
        TA8Data& a = b.A8;
        a.NormName = "EN 2002-44EG VDV";
        a.VdvMode = true;
        a.A8Values = {0.0, 0.0};
        a.EvalValues = {0.0, 0.0};
        a.VdvExpValues = {12.68, 0.0};
        a.Vdv8hValues = {20.0, 0.0};
        a.VdvActionValues = {9.1, 9.1, 9.1};
        a.VdvLimitValues = {21.0, 21.0, 21.0};
        a.ActionKept = {true, true};
        a.LimitKept = {false, true};
        // 1800 s is the measured time that turns the 8-hour VDV of 20 back into 10 for awMax.
        b.TotalDuration = 1800.0;
    };
    // A building measured with a regulation still set from a whole-body job.
    const auto building = [&](TMultiFileDataStru& b) {
        vdv(b);
        // Standard 101 with measurement kind 5 is a building job. Its exposure lines are blank
        // although the VDV record is still filled.
        b.NormCode = 101;
        b.Files[0].MeasKind = 5;
        b.ExposureTime = 28800.0;
    };
    // DIN 4150-2 has no exposure evaluation: the evaluation finds no sensor.
    const auto din4150_2 = [](TMultiFileDataStru& b) {
        A8On(b);
        b.NormCode = 100;
        // With no sensor present, every exposure line is blank and all verdicts are "False", even
        // though A8On filled the values.
        b.A8.SensorPresent = {false, false};
    };
    struct Case {
        const char* name;
        std::function<void(TMultiFileDataStru&)> setup;
        std::vector<std::pair<std::string, std::string>> values;
        std::array<const char*, 4> variables; // ResultAction_1, _2, ResultExpos_1, _2
    };
    // The lines of a job without an exposure evaluation: the whole-measurement lines read " - "
    // and the per-sensor lines read " ".
    const std::vector<std::pair<std::string, std::string>> off = {
        {"#T_einw#", " - "}, {"#A8_1#", " - "},        {"#A8Norm#", " - "}, {"#LimitAction_1#", " "},
        {"#LimitExpos_1#", " "}, {"#awMax_1#", " "}, {"#OrientMax_1#", " "}, {"#t_expos_1#", " "}};
    // In the VDV case the limits come from the VDV values, 9.1 and 21, not from the A(8) values of
    // A8On. The verdicts come from VDV(te) itself: 12.68 > 9.1 gives ResultAction_1 "False"
    // although ActionKept says true, and 12.68 < 21 gives ResultExpos_1 "True" although LimitKept
    // says false.
    const Case cases[] = {
        {"the VDV regulation",
         vdv,
         {{"#T_einw#", "2 min"},
          {"#A8_1#", "12,68"},
          {"#A8_2#", " - "},
          {"#A8Norm#", "EN 2002-44EG VDV"},
          {"#LimitAction_1#", "9,1"},
          {"#LimitExpos_1#", "21"},
          {"#awMax_1#", "10,00"},
          {"#OrientMax_1#", "Z"},
          {"#t_expos_1#", "59 min"}},
         {"False", "False", "True", "False"}},
        {"a building under DIN 4150-3", building, off, {"False", "False", "False", "False"}},
        {"DIN 4150-2", din4150_2, off, {"False", "False", "False", "False"}},
    };
    const std::string doc = MakeTemplate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the channel data each case, because the building case changes the measurement
        // kind of the file.
        SeatChannels(data_->CurData);
        c.setup(data_->CurData);
        // The computed token/value pairs are checked before the document is written, then the
        // written variables are checked too.
        const auto values = report_.ResultValues(*data_, data_->CurData);
        for (const auto& [token, expected] : c.values) {
            SCOPED_TRACE(token);
            const auto at = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == token; });
            ASSERT_NE(at, values.end());
            EXPECT_EQ(at->second, expected);
        }
        fs::path file;
        ASSERT_EQ(report_.CreateWordReport(Project(doc), *data_, data_->CurData, &file), errOk);
        TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(file, message), errOk) << message;
        for (std::size_t i = 0; i < 4; ++i) {
            std::string value;
            EXPECT_TRUE(d.GetVariable(ReportVariableNames[i], value));
            EXPECT_EQ(value, c.variables[i]) << ReportVariableNames[i];
        }
        // Removing the report lets the next case write under the same name without moving an older
        // one aside.
        fs::remove(file);
    }
}

// The result table's caption and unit cells must follow the standard the job was evaluated under,
// as the result window labels its rows. The only exception is captions a user typed into the
// template.
TEST_F(WordReportTest, AJobUnderAnotherStandardTakesTheWindowsRowsWhereTheProgramLabelledThem)
{
    // Whole-body templates built under ISO 2631 (standard 6, m/s^2); the job
    // is evaluated under ÖNORM S 9012 (standard 9), whose values are mm/s^2
    // and whose rows 4 and 5 are E_v and t_e.
    const auto iso = ResultTableCaptionsFor(6, 1);
    const auto onorm = ResultTableCaptionsFor(9, 1);
    ASSERT_EQ(iso[1], (std::array<std::string, 2>{"a_w", "[m/s^2]"}));
    ASSERT_EQ(onorm[1], (std::array<std::string, 2>{"a_w", "[mm/s^2]"}));
    ASSERT_EQ(onorm[6], (std::array<std::string, 2>{"", ""}));
    auto typed = iso;
    typed[1] = {"Beschleunigung", "[g]"};
    typed[4] = {"Dosis", "[m/s^1.75]"};
    // Gives the summed channels E_v values, so ÖNORM's row 4 has something to state in place of
    // the VDV.
    for (TChanInfoStru& c : data_->CurData.SumChanInfo) {
        c.EvValue = 46.125;
        c.EvDuration = 29.97;
    }
    struct Case {
        const char* name;
        // Captions the template was built with. An empty list builds a table without labels.
        std::vector<std::array<std::string, 2>> built;
        uint8_t standard;
        // Rows whose captions a user typed, with the X1 value their
        // placeholders name (a_w 0,1235; VDV 1,543, not the E_v of ÖNORM's
        // row 4).
        std::map<std::size_t, std::string> typedRows;
        // Captions and units the report must state, as the standard's
        // quantity gives them (velocities in mm/s under DIN 4150-2).
        std::map<std::size_t, std::array<std::string, 2>> stated = {};
    };
    const Case cases[] = {
        {"labelled by the program for another standard", iso, 9, {}, {{1, {"a_w", "[mm/s^2]"}}}},
        {"the same standard", iso, 6, {}, {{1, {"a_w", "[m/s^2]"}}, {4, {"VDV", "[m/s^1.75]"}}}},
        {"built before any evaluation, unlabelled", {}, 9, {}},
        {"captions the user typed keep their placeholders' quantities", typed, 9, {{1, "0,1235"}, {4, "1,543"}}},
        {"labelled for ISO 2631, evaluated under DIN 4150-2",
         iso,
         100,
         {},
         {{1, {"v_w", "[mm/s]"}},
          {2, {"MTVV", "[mm/s]"}},
          {4, {"VDV", "[mm/s^0.75]"}},
          {6, {"MTVV/v_w", "[]"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string doc = MakeTemplate(c.built);
        data_->CurData.NormCode = c.standard;
        // The window's table of the same job.
        TKennValTable window(*data_, langTable(), ',');
        window.BuildRows(data_->CurData);
        window.FillValues(data_->CurData, -1);
        fs::path file;
        ASSERT_EQ(report_.CreateWordReport(Project(doc), *data_, data_->CurData, &file), errOk);
        TDocxDocument d;
        std::string message;
        ASSERT_EQ(d.Open(file, message), errOk) << message;
        const auto rows = d.TableRows();
        ASSERT_EQ(rows.size(), 8u);
        for (std::size_t q = 1; q < rows.size(); ++q) {
            SCOPED_TRACE(q);
            ASSERT_EQ(rows[q].size(), 8u);
            // Column 2 is axis index 0, X2. The seat file has no X2 channel, so its placeholder
            // stays in every row.
            EXPECT_EQ(rows[q][2], QuantityToken(0, static_cast<int>(q))) << "the absent axis keeps its placeholder";
            // A row with typed captions keeps them, and its value follows the placeholder's
            // quantity. Row 4 then states the VDV 1,543, not ÖNORM's E_v.
            if (const auto t = c.typedRows.find(q); t != c.typedRows.end()) {
                EXPECT_EQ((std::array<std::string, 2>{rows[q][0], rows[q][1]}), typed[q]);
                EXPECT_EQ(rows[q][5], t->second);
                continue;
            }
            EXPECT_EQ(rows[q][0], window.Cells[q][0]);
            EXPECT_EQ(rows[q][1], window.Cells[q][1]);
            if (const auto want = c.stated.find(q); want != c.stated.end())
                EXPECT_EQ((std::array<std::string, 2>{rows[q][0], rows[q][1]}), want->second);
            // X1, Y1, Z1 stand in the window's columns 2..4 and in the
            // template's columns 5..7.
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(rows[q][5 + k], window.Cells[q][2 + k]) << "axis " << k;
        }
        fs::remove(file);
    }
}

// The pictures of a document's body in document order, each as the bytes
// of the image it shows.
std::vector<std::string> pictureImages(const fs::path& file)
{
    // For each picture element of the body in order, reads the relationship id from r:embed, finds
    // that relationship in the document's rels part, and reads the image part its Target names,
    // relative to word/.
    TDocxPackage p;
    std::string message, xml, rels;
    EXPECT_EQ(p.Open(file, message), errOk) << message;
    EXPECT_TRUE(p.ReadPart("word/document.xml", xml));
    EXPECT_TRUE(p.ReadPart("word/_rels/document.xml.rels", rels));
    // Returns the value of the first attribute called name at or after from, up to the closing
    // quote.
    const auto attribute = [](const std::string& text, std::size_t from, const std::string& name) {
        const std::size_t at = text.find(name + "=\"", from) + name.size() + 2;
        return text.substr(at, text.find('"', at) - at);
    };
    std::vector<std::string> images;
    for (std::size_t at = xml.find("<a:blip "); at != std::string::npos; at = xml.find("<a:blip ", at + 1)) {
        const std::string id = attribute(xml, at, "r:embed");
        const std::size_t rel = rels.find("Id=\"" + id + "\"");
        EXPECT_NE(rel, std::string::npos) << id;
        std::string image;
        // Going back from the Id match to the start of its Relationship element makes the Target
        // read the one of the same relationship.
        EXPECT_TRUE(p.ReadPart("word/" + attribute(rels, rels.rfind("<Relationship ", rel), "Target"), image));
        images.push_back(image);
    }
    return images;
}

// A diagram that cannot be exported ends the relinking: the pictures
// relinked before it show their fresh diagrams, the rest stay as the
// template has them, and no text takes their place.
TEST_F(WordReportTest, AFailedDiagramStopsTheRelinkingAndTheTemplatesPicturesStay)
{
    // The template's own image bytes, in body order, to compare with the report's pictures after a
    // failed export.
    ASSERT_EQ(MakeTemplate(), "vorlage.docx");
    const auto templates = pictureImages(prog_ / "vorlage.docx");
    ASSERT_EQ(templates.size(), 6u);
    // Exports go from the last picture to the first, so kind 3 is drawn, kind 2 fails, and kinds 1
    // and 0 are never asked for.
    host_.failing = {2};
    fs::path file;
    // An older project names its document ".doc", in the letter case of Windows.
    ASSERT_EQ(report_.CreateWordReport(Project("VORLAGE.doc"), *data_, data_->CurData, &file), errOk);
    ASSERT_EQ(host_.exports.size(), 2u);
    EXPECT_EQ(host_.exports[0].kind, 3);
    EXPECT_EQ(host_.exports[1].kind, 2);
    for (const auto& line : paragraphs(file))
        EXPECT_EQ(line.find("Fehler bei Generierung der Diagramm-Datei"), std::string::npos) << line;
    TDocxDocument d;
    std::string message;
    ASSERT_EQ(d.Open(file, message), errOk);
    std::vector<std::string> names;
    for (const auto& p : d.Pictures())
        names.push_back(p.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a_t.png", "a_eff.png", "fft.png", "pds.png"}))
        << "without photos (none in the project folder)";
    // Only the last picture was relinked, to the diagram written to Report_pds.png in the program
    // folder. The three before it keep the template's images.
    const auto images = pictureImages(file);
    ASSERT_EQ(images.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(images[i], templates[i]) << names[i];
    EXPECT_EQ(images[3], test::readWholeFile(prog_ / "Report_pds.png"));
}

// After an editor splits placeholders across runs with spell-check marks and formatting, they must
// still be found. Here three tokens are each cut at a different place.
TEST_F(WordReportTest, ATemplateResavedWithSplitPlaceholdersStillFills)
{
    const std::string doc = MakeTemplate();
    TDocxPackage p;
    std::string message, xml;
    ASSERT_EQ(p.Open(prog_ / doc, message), errOk);
    ASSERT_TRUE(p.ReadPart("word/document.xml", xml));
    // As an editor saves it after a spelling check touched the placeholders.
    const auto split = [&](const std::string& token, std::size_t at) {
        // The split lambda needs the token to stand whole in one run first, and asserts so. It
        // replaces that run's text with the token's first part, then closes the run and adds an
        // italic run holding the rest, between spellStart and spellEnd marks.
        const std::string whole = "<w:t xml:space=\"preserve\">" + token + "</w:t></w:r>";
        const auto pos = xml.find(whole);
        ASSERT_NE(pos, std::string::npos) << token;
        xml.replace(pos, whole.size(),
                    "<w:t xml:space=\"preserve\">" + token.substr(0, at) + "</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                        "<w:r><w:rPr><w:i/></w:rPr><w:t>" + token.substr(at) + "</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>");
    };
    split("#DataVal_2#", 5);
    split("#A8_1#", 3);
    split("#aw_Z1#", 4);
    p.SetPart("word/document.xml", xml);
    ASSERT_EQ(p.Save(prog_ / doc, message), errOk);

    A8On(data_->CurData);
    fs::path file;
    ASSERT_EQ(report_.CreateWordReport(Project(doc), *data_, data_->CurData, &file), errOk);
    const auto text = paragraphs(file);
    // The item whose value looks like "#aw_X1#" still stays literal, while the split #A8_1# is
    // filled with "0,46" and the split #aw_Z1# is filled too.
    EXPECT_TRUE(contains(text, "\tOrt\t#aw_X1#"));
    EXPECT_TRUE(contains(text, "0,46"));
    EXPECT_FALSE(contains(text, "#A8_1#"));
    EXPECT_FALSE(contains(text, "#aw_Z1#"));
}

TEST_F(WordReportTest, MemoryRunningOutEndsTheReportWithAMessageAndKeepsTheOlderOne)
{
    const std::string doc = MakeTemplate();
    test::writeWholeFile(proj_ / "Messung.docx", "older report");
    // Kinds 3 and 2 export, then kind 1 throws. The report ends with errNoMemory, returns no file,
    // and still restores the chart state.
    host_.exhausting = {1};
    host_.calls.clear();
    services_.messages.clear();
    fs::path file;
    EXPECT_EQ(report_.MakeProjectReport(Project(doc), *data_, data_->CurData, &file), errNoMemory);
    EXPECT_TRUE(file.empty());
    EXPECT_EQ(host_.calls, "save;busy;idle;restore;");
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0].text, "Der Bericht konnte nicht geschrieben werden:\r\nzu wenig Speicher verfügbar");
    // The older report is neither replaced nor moved aside, which shows that it is only moved once
    // a new report is ready to take its name.
    EXPECT_EQ(test::readWholeFile(proj_ / "Messung.docx"), "older report");
    EXPECT_FALSE(fs::exists(proj_ / "Messung_1.docx"));

    host_.exhausting.clear();
    // The call after a memory failure succeeds, so nothing from the ended report blocks the next
    // one.
    EXPECT_EQ(report_.MakeProjectReport(Project(doc), *data_, data_->CurData, &file), errOk) << "the next one works";
}

// When an application opens the report and no older file was moved, no box appears. Otherwise the
// box names the file, and the older file's new name if there is one. When the folder is gone, it
// says so as an error.
TEST_F(WordReportTest, AReportSaysWhereItIsOrWhyItWasNotWritten)
{
    // The box is recorded in the order of the chart's calls, so that it is
    // seen to come after the diagram is back.
    struct OrderedServices : TFakeMainServices {
        // Points into the host's trace, so the box lands in the same sequence as the chart calls.
        std::string* calls = nullptr;
        int MessageDialog(const std::string& text, uint8_t kind, uint16_t buttons) override
        {
            *calls += "box;";
            return TFakeMainServices::MessageDialog(text, kind, buttons);
        }
    } services;
    services.calls = &host_.calls;
    // A report object of its own, because the fixture's report_ reports through services_, not
    // through these ordered services.
    TWordReport report(prog_, services, host_, &log_);
    const std::string doc = MakeTemplate();
    const fs::path written = proj_ / "Messung.docx";
    const std::string moved = (proj_ / "Messung_1.docx").string();
    struct Case {
        const char* name;
        bool opens;
        bool folderMissing;
        bool older; // an earlier report of the same name
        std::string box; // "" none
        TMsgKind kind;
    } cases[] = {
        {"an application opens it", true, false, false, "", mkInformation},
        {"nothing opens it", false, false, false, "Der Bericht wurde geschrieben:\r\n    " + written.string(),
         mkInformation},
        {"an older report moved aside is named, also when it opens", true, false, true,
         "Der Bericht wurde geschrieben:\r\n    " + written.string()
             + "\r\nDie bereits existierende Datei wurde umbenannt in:\r\n    " + moved,
         mkInformation},
        {"its folder is gone", true, true, false,
         "Der Bericht konnte nicht geschrieben werden:\r\n    " + written.string()
             + "\r\nVerzeichnis nicht vorhanden",
         mkError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty project folder, or from none when the folder must be
        // missing.
        fs::remove_all(proj_);
        if (!c.folderMissing)
            fs::create_directories(proj_);
        if (c.older)
            test::writeWholeFile(written, "older report");
        host_.opens = c.opens;
        host_.calls.clear();
        services.messages.clear();
        EXPECT_EQ(report.MakeProjectReport(Project(doc), *data_, data_->CurData),
                  c.folderMissing ? errWordAccess : errOk);
        if (c.box.empty()) {
            EXPECT_TRUE(services.messages.empty());
            continue;
        }
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messages[0].text, c.box);
        EXPECT_EQ(services.messages[0].kind, c.kind);
        if (c.kind == mkInformation) {
            // The box comes after the chart state is restored, so the diagram is back before the
            // user reads it.
            EXPECT_EQ(host_.calls, "save;busy;idle;restore;box;");
            if (c.older)
                EXPECT_EQ(test::readWholeFile(moved), "older report");
        }
    }
    // Recreates the project folder that the last case removed.
    fs::create_directories(proj_);
}

// The program's table in English, as the shipped language file makes it.
const TLangTable& englishTexts()
{
    // Built once per process from the shipped language folder. The language list is read first,
    // and LoadLanguage takes the position of "en" in that list counted from 1.
    static const TLangTable table = [] {
        TLangTable t;
        TLanguModul modul(t);
        modul.LanguageFolder = std::string(KEL_SHIPPED_FOLDER) + "Language/";
        EXPECT_EQ(modul.ReadLanguageList(), 0);
        const auto code = std::find(t.LangCodes.begin(), t.LangCodes.end(), "en");
        EXPECT_GT(modul.LoadLanguage(static_cast<int>(code - t.LangCodes.begin()) + 1), 0);
        return t;
    }();
    return table;
}

// The files of a folder; hidden ones (temporaries) as ".".
std::multiset<std::string> folderNames(const fs::path& folder)
{
    // A multiset, so each file counts once. Every hidden name is collapsed to ".", so any leftover
    // temporary file shows in the comparison however it is named.
    std::multiset<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        names.insert(name.starts_with('.') ? "." : name);
    }
    return names;
}

// A report ended at any moment of its writing leaves the older or the new
// report under the project's name; the next report into the folder leaves
// nothing hidden behind and keeps the older report once.
TEST_F(WordReportTest, AReportEndedAtAnyMomentLeavesAReportUnderItsName)
{
    // Each run writes into a fresh folder, so the expected names come only from this run. The
    // report is ended with SIGKILL at one write step in a forked child. The parent checks what
    // stands under the name, then lets a second child write the next report.
    const std::string doc = MakeTemplate();
    int n = 0;
    for (const bool older : {true, false}) {
        for (const TReportWriteStep step :
             {TReportWriteStep::Written, TReportWriteStep::OlderKept, TReportWriteStep::Published}) {
            SCOPED_TRACE(std::string(older ? "older report, " : "no older report, ") + "ended at step "
                         + std::to_string(static_cast<int>(step)));
            // A folder of its own: each run clears a folder it writes into once.
            const fs::path folder = dir_ / ("end" + std::to_string(n++));
            fs::create_directories(folder);
            TProjektData project = Project(doc);
            project.Dir = folder.string() + "/";
            const fs::path name = folder / "Messung.docx";
            if (older)
                test::writeWholeFile(name, "older report");
            // The child sets the hook and is killed at the chosen step, so no destructor or
            // cleanup runs. The parent then sees the folder exactly as the write left it.
            const pid_t ended = fork();
            if (ended == 0) {
                setReportWriteHook([step](TReportWriteStep s) {
                    if (s == step)
                        ::raise(SIGKILL);
                });
                report_.CreateWordReport(project, *data_, data_->CurData);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(ended, &status, 0), ended);
            ASSERT_TRUE(WIFSIGNALED(status));
            // Killed after publishing, the new report stands under the name. Killed before, the
            // older report still stands, or no file at all.
            const bool published = step == TReportWriteStep::Published;
            if (published)
                EXPECT_TRUE(contains(paragraphs(name), "\tAuftrag\tA-17 <&>"));
            else if (older)
                EXPECT_EQ(test::readWholeFile(name), "older report");
            else
                EXPECT_FALSE(fs::exists(name));

            // The next report also runs in a child, so the parent's objects stay as they were.
            const pid_t next = fork();
            if (next == 0)
                _exit(report_.CreateWordReport(project, *data_, data_->CurData) == errOk ? 0 : 1);
            ASSERT_EQ(waitpid(next, &status, 0), next);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            // Worked case: with an older report and a kill after publishing, the next run moves
            // the older report to Messung_1, moves the killed run's report to Messung_2, and
            // writes Messung.docx. With neither, only Messung.docx remains. No hidden temporary
            // may remain in any case.
            std::multiset<std::string> expected = {"Messung.docx"};
            if (older)
                expected.insert("Messung_1.docx");
            if (published)
                expected.insert(older ? "Messung_2.docx" : "Messung_1.docx");
            EXPECT_EQ(folderNames(folder), expected);
            if (older)
                EXPECT_EQ(test::readWholeFile(folder / "Messung_1.docx"), "older report");
            EXPECT_TRUE(contains(paragraphs(name), "\tAuftrag\tA-17 <&>"));
        }
    }
}

// A report into a folder it may not write names the report and why, with
// an older report there or without; the older report stays as it was.
// Root may write anywhere, so the report runs as another user then.
TEST_F(WordReportTest, AReportIntoAReadOnlyFolderNamesItselfAndWhy)
{
    // Each case gets its own folder, made read-only for everyone. The report runs in a forked
    // child, which switches away from root if it runs as root, because root could write there
    // anyway.
    const std::string doc = MakeTemplate();
    int n = 0;
    for (const bool english : {false, true}) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(english ? "English, " : "German, ") + (older ? "older report" : "no older report"));
            const fs::path folder = dir_ / ("ro" + std::to_string(n++));
            fs::create_directories(folder);
            if (older)
                test::writeWholeFile(folder / "Messung.docx", "older report");
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read
                                        | fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            TProjektData project = Project(doc);
            project.Dir = folder.string() + "/";
            const TLangTable& texts = english ? englishTexts() : langTable();
            // The child's messages live in its own copy of services_. A pipe carries their texts
            // back to the parent.
            int box[2];
            ASSERT_EQ(::pipe(box), 0);
            const pid_t pid = fork();
            if (pid == 0) {
                // Exit code 2 marks a failed user switch, which the parent's check on exit status
                // 0 reports.
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                    _exit(2);
                TWordReport report(prog_, services_, host_, nullptr, texts);
                services_.messages.clear();
                const int rc = report.CreateWordReport(project, *data_, data_->CurData);
                for (const auto& m : services_.messages)
                    (void)!::write(box[1], m.text.data(), m.text.size());
                // The child exits 0 only for errWordAccess, so any other result fails the parent's
                // check.
                _exit(rc == errWordAccess ? 0 : 1);
            }
            ::close(box[1]);
            std::string told;
            char buffer[4096];
            for (ssize_t got; (got = ::read(box[0], buffer, sizeof buffer)) > 0;)
                told.append(buffer, static_cast<std::size_t>(got));
            ::close(box[0]);
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(told, (english ? "The report could not be written:\r\n    "
                                     : "Der Bericht konnte nicht geschrieben werden:\r\n    ")
                                + (folder / "Messung.docx").string() + "\r\n"
                                + (english ? "no write permission" : "keine Schreibberechtigung"));
            EXPECT_EQ(folderNames(folder),
                      older ? std::multiset<std::string>{"Messung.docx"} : std::multiset<std::string>{});
            if (older)
                EXPECT_EQ(test::readWholeFile(folder / "Messung.docx"), "older report");
            // Write permission is given back so the temporary folder can be removed afterwards.
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

// Two processes update the program's template documents at once. Each build first sleeps 0.3 s, so
// the second process also finds the documents missing. Each document must still be built once: no
// "_1" copies, and exactly the five defaults.
TEST_F(WordReportTest, TwoProgramsStartingAtOnceBuildEachDefaultDocumentOnce)
{
    const std::string prog = prog_.string() + "/";
    TActiveTemplates active;
    // The active template list is set up before forking, so both children start from the same
    // list.
    ASSERT_TRUE(InitActiveTemplates(active, prog, {}, langTable()).empty());
    // Both find the documents missing; each build takes long enough for the
    // other program to come by.
    const auto start = [&] {
        const pid_t pid = fork();
        if (pid == 0) {
            TTemplateDocMaker maker;
            maker.Build = [&](const std::string& file, TProjektTemplateData& t) {
                ::usleep(300000);
                return report_.CreateWordTemplateDoc(file, t, {}, true);
            };
            const auto failures = UpdateProgramTemplateDocs(active, prog, langTable(), maker);
            _exit(failures.empty() ? 0 : 1);
        }
        return pid;
    };
    const pid_t first = start(), second = start();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    for (const pid_t pid : {first, second}) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> documents;
    for (const auto& e : fs::directory_iterator(prog_))
        if (e.path().extension() == ".docx")
            documents.insert(e.path().filename().string());
    EXPECT_EQ(documents, (std::set<std::string>{"default_bl.docx", "default_gk.docx", "default_ha.docx",
                                                "schwmess_gk.docx", "schwmess_ha.docx"}));
    TProjektTemplateData t;
    // The template file names its document under the plain name, not a moved-aside one.
    ASSERT_EQ(LoadTemplateFile(prog + "default_gk.pvd", t), errOk);
    EXPECT_EQ(t.TemplateDoc, "default_gk.docx");
}

// The zip package with every entry marked as packed by `method` (14: LZMA)
// in its local header and in the directory; the packed bytes stay.
std::string packedWith(std::string zip, uint16_t method)
{
    // Walks the zip's local file headers from the start. Each gets the method field at offset 8,
    // and the next header follows after the 30-byte header, the name and extra lengths at 26 and
    // 28, and the packed size at 18. Then, from the end-of-directory record (entry count at 10,
    // directory offset at 16), each 46-byte directory entry gets the method at 10. Its name, extra
    // and comment lengths at 28, 30 and 32 lead to the next entry.
    const auto u16 = [&](std::size_t at) {
        // Fields are little-endian, so the second byte is the high one.
        return static_cast<std::size_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8);
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const auto put = [&](std::size_t at) {
        zip[at] = static_cast<char>(method & 0xFF);
        zip[at + 1] = static_cast<char>(method >> 8);
    };
    for (std::size_t p = 0; zip.compare(p, 4, "PK\x03\x04") == 0;) {
        put(p + 8);
        p += 30 + u16(p + 26) + u16(p + 28) + u32(p + 18);
    }
    const std::size_t end = zip.rfind("PK\x05\x06");
    std::size_t p = u32(end + 16);
    for (std::size_t n = u16(end + 10); n > 0; --n) {
        put(p + 10);
        p += 46 + u16(p + 28) + u16(p + 30) + u16(p + 32);
    }
    return zip;
}

// A refused template, a template document or a report that cannot be
// written: the box says why in the program's language, German exactly as
// the Word layer words it.
TEST_F(WordReportTest, RefusalsAreToldInTheProgramsLanguage)
{
    // Every refused template gives errFileStructure and one box. The box has the heading, the
    // template's path, ": ", and the reason in the program's language. The same is then checked
    // for a report into a missing folder (errWordAccess) and a template document into a missing
    // folder (errFileWrite).
    TDocxPackage withoutBody = test::smallTemplate();
    withoutBody.RemovePart("word/document.xml");
    struct Case {
        const char* name;
        std::string templateDoc;
        std::string bytes;
        const char* german;  // after the German heading + the file + ": "
        const char* english; // after the English heading + the file + ": "
    } cases[] = {
        {"nested 40,000 deep", "tief.docx", test::deepTemplate(),
         "kein Word-Dokument (.docx): Teil \"word/document.xml\" ist tiefer als 256 Ebenen verschachtelt",
         "not a Word document (.docx): part \"word/document.xml\" is nested deeper than 256 levels"},
        {"a part that claims 500 MB", "bombe.docx", test::claimingBomb(500u << 20, 0),
         "kein Word-Dokument (.docx): Teil \"word/document.xml\" ist entpackt größer als 64 MB",
         "not a Word document (.docx): part \"word/document.xml\" is larger than 64 MB when unpacked"},
        {"directory and entries disagree", "kaputt.docx", test::contentTypesSizedZero(),
         "kein Word-Dokument (.docx): beschädigtes Zip-Archiv (Einträge und Inhaltsverzeichnis widersprechen sich)",
         "not a Word document (.docx): damaged zip archive (its entries contradict its directory)"},
        {"the document part missing", "leer.docx", test::bytesOf(withoutBody),
         "kein Word-Dokument (.docx): Teil \"word/document.xml\" fehlt",
         "not a Word document (.docx): part \"word/document.xml\" is missing"},
        {"no zip archive", "alt.docx", std::string("\xD0\xCF\x11\xE0", 4) + std::string(100, 'x'),
         "kein Word-Dokument (.docx): die Datei ist kein Zip-Archiv",
         "not a Word document (.docx): the file is not a zip archive"},
        {"no bytes at all", "null.docx", "", "kein Word-Dokument (.docx): die Datei ist leer",
         "not a Word document (.docx): the file is empty"},
        {"saved with a password", "geheim.docx", test::encryptedDocx(),
         "das Word-Dokument (.docx) ist verschlüsselt (Kennwort) und kann nicht gelesen werden",
         "the Word document (.docx) is encrypted (password) and cannot be read"},
        {"a tree beyond the memory bound", "dicht.docx", test::denseTemplate(40u << 20, 1),
         "kein Word-Dokument (.docx): die Teile brauchen zum Bearbeiten mehr als 512 MB Speicher",
         "not a Word document (.docx): processing the parts would take more than 512 MB of memory"},
        // Sound, but packed with a method this program cannot unpack.
        {"LZMA-packed parts", "lzma.docx", packedWith(test::bytesOf(test::smallTemplate()), 14),
         "Word-Dokument (.docx) mit nicht unterstütztem Packverfahren: Teil \"[Content_Types].xml\" kann nicht "
         "entpackt werden",
         "Word document (.docx) with an unsupported compression method: part \"[Content_Types].xml\" cannot be "
         "unpacked"},
    };
    for (const bool english : {false, true}) {
        const TLangTable& texts = english ? englishTexts() : langTable();
        // A report object per language, built with that language's table. The fixture's report_
        // uses the default table.
        TWordReport report(prog_, services_, host_, &log_, texts);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? " (English)" : " (German)"));
            test::writeWholeFile(prog_ / c.templateDoc, c.bytes);
            services_.messages.clear();
            EXPECT_EQ(report.CreateWordReport(Project(c.templateDoc), *data_, data_->CurData), errFileStructure);
            ASSERT_EQ(services_.messages.size(), 1u);
            // The box is about the report's template, not about a program.
            EXPECT_EQ(services_.messages[0].text, (english ? "The report's Word template cannot be read:\r\n"
                                                           : "Die Word-Vorlage des Berichts kann nicht gelesen werden:\r\n")
                                                      + (prog_ / c.templateDoc).string() + ": "
                                                      + (english ? c.english : c.german));
        }

        // A report whose folder is gone, and a template document likewise.
        SCOPED_TRACE(english ? "English" : "German");
        // Removing the project folder after building the template makes the report fail at
        // writing, not at reading.
        const std::string doc = MakeTemplate();
        fs::remove_all(proj_);
        services_.messages.clear();
        EXPECT_EQ(report.CreateWordReport(Project(doc), *data_, data_->CurData), errWordAccess);
        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_EQ(services_.messages[0].text,
                  (english ? "The report could not be written:\r\n    " : "Der Bericht konnte nicht geschrieben werden:\r\n    ")
                      + (proj_ / "Messung.docx").string() + "\r\n"
                      + (english ? "folder does not exist" : "Verzeichnis nicht vorhanden"));
        fs::create_directories(proj_);
        services_.messages.clear();
        TProjektTemplateData t;
        // The box names the .docx that would have been written next to the .pvd, in the missing
        // folder "weg".
        EXPECT_EQ(report.CreateWordTemplateDoc(dir_ / "weg" / "neu.pvd", t, {}), errFileWrite);
        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_EQ(services_.messages[0].text,
                  (english ? "The new template file could not be created!\r\n    "
                           : "Neue Vorlage-Datei konnte nicht erzeugt werden!\r\n    ")
                      + (dir_ / "weg" / "neu.docx").string() + "\r\n"
                      + (english ? "folder does not exist" : "Verzeichnis nicht vorhanden"));
    }
}

// A template saved with macros, or as a template, gives a plain document:
// the macro project and what belongs to it stay out of the report, other
// parts of the same extension stay in, and the main part is a document's.
TEST_F(WordReportTest, AReportLeavesTheTemplatesMacrosOut)
{
    // The report must store a plain document's main content type and leave out every macro part,
    // along with its relationships and content types. The embedded object is a .bin part with its
    // own override, and it must stay. The macro template on disk must keep its macro project.
    const std::string built = test::readWholeFile(prog_ / MakeTemplate());
    const std::string documentMain = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    const std::vector<std::string> macroParts = {"word/vbaProject.bin", "word/_rels/vbaProject.bin.rels",
                                                 "word/vbaData.xml", "word/vbaProjectSignature.bin",
                                                 "word/customizations.xml", "word/attachedToolbars.bin"};
    struct Case {
        const char* name;
        const char* mainType;
        bool macros;
    } cases[] = {
        {"macro-enabled document", "application/vnd.ms-word.document.macroEnabled.main+xml", true},
        {"macro-enabled template", "application/vnd.ms-word.template.macroEnabledTemplate.main+xml", true},
        {"template", "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", false},
    };
    const auto edit = [](TDocxPackage& p, const std::string& part, const std::string& from, const std::string& to) {
        std::string xml;
        ASSERT_TRUE(p.ReadPart(part, xml)) << part;
        const auto at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        p.SetPart(part, xml.replace(at, from.size(), to));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDocxPackage p;
        std::string message;
        // Starts each case from the same built template's bytes, so the cases do not affect each
        // other.
        ASSERT_EQ(p.OpenBytes(built, message), errOk) << message;
        edit(p, "[Content_Types].xml", documentMain, c.mainType);
        // An embedded object is a .bin part of its own type; it stays.
        p.SetPart("word/embeddings/oleObject1.bin", "object");
        edit(p, "[Content_Types].xml", "</Types>",
             "<Override PartName=\"/word/embeddings/oleObject1.bin\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\"/></Types>");
        if (c.macros) {
            p.SetPart("word/vbaProject.bin", std::string("\xD0\xCF\x11\xE0macros", 10));
            p.SetPart("word/vbaProjectSignature.bin", "signed");
            p.SetPart("word/vbaData.xml", "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>");
            p.SetPart("word/customizations.xml", "<wne:tcg xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\"/>");
            p.SetPart("word/attachedToolbars.bin", "bars");
            p.SetPart("word/_rels/vbaProject.bin.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/wordVbaData\" "
                      "Target=\"vbaData.xml\"/><Relationship Id=\"rId2\" "
                      "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProjectSignature\" "
                      "Target=\"vbaProjectSignature.bin\"/></Relationships>");
            edit(p, "word/_rels/document.xml.rels", "</Relationships>",
                 "<Relationship Id=\"rIdVba\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
                 "Target=\"vbaProject.bin\"/><Relationship Id=\"rIdKeys\" "
                 "Type=\"http://schemas.microsoft.com/office/2006/relationships/keyMapCustomizations\" "
                 "Target=\"/word/customizations.xml\"/><Relationship Id=\"rIdBars\" "
                 "Type=\"http://schemas.microsoft.com/office/2006/relationships/attachedToolbars\" "
                 "Target=\"attachedToolbars.bin\"/></Relationships>");
            // The Default entry gives every .bin part the macro type. The embedded object's own
            // override must keep it from being taken as macro data.
            edit(p, "[Content_Types].xml", "</Types>",
                 "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
                 "<Override PartName=\"/word/vbaData.xml\" ContentType=\"application/vnd.ms-word.vbaData+xml\"/>"
                 "<Override PartName=\"/word/customizations.xml\" "
                 "ContentType=\"application/vnd.ms-word.keyMapCustomizations+xml\"/>"
                 "<Override PartName=\"/word/attachedToolbars.bin\" ContentType=\"application/vnd.ms-word.attachedToolbars\"/>"
                 "<Override PartName=\"/word/vbaProjectSignature.bin\" "
                 "ContentType=\"application/vnd.ms-office.vbaProjectSignature\"/></Types>");
        }
        ASSERT_EQ(p.Save(prog_ / "makro.docx", message), errOk) << message;
        fs::path file;
        ASSERT_EQ(report_.CreateWordReport(Project("makro.docx"), *data_, data_->CurData, &file), errOk);

        TDocxPackage r;
        ASSERT_EQ(r.Open(file, message), errOk) << message;
        for (const auto& name : macroParts)
            EXPECT_FALSE(r.HasPart(name)) << name;
        EXPECT_TRUE(r.HasPart("word/embeddings/oleObject1.bin"));
        std::string types, rels;
        ASSERT_TRUE(r.ReadPart("[Content_Types].xml", types));
        ASSERT_TRUE(r.ReadPart("word/_rels/document.xml.rels", rels));
        EXPECT_NE(types.find("<Override PartName=\"/word/document.xml\" ContentType=\"" + documentMain + "\"/>"),
                  std::string::npos)
            << types;
        for (const char* macro : {"vbaProject", "macroEnabled", "vbaData", "keyMapCustomizations", "attachedToolbars",
                                  "template.main"})
            EXPECT_EQ(types.find(macro), std::string::npos) << macro << ": " << types;
        EXPECT_NE(types.find("/word/embeddings/oleObject1.bin"), std::string::npos);
        for (const char* macro : {"vbaProject", "keyMapCustomizations", "attachedToolbars"})
            EXPECT_EQ(rels.find(macro), std::string::npos) << macro << ": " << rels;
        EXPECT_TRUE(contains(paragraphs(file), "\tAuftrag\tA-17 <&>"));
        // The template keeps what it has.
        TDocxPackage kept;
        ASSERT_EQ(kept.Open(prog_ / "makro.docx", message), errOk);
        EXPECT_EQ(kept.HasPart("word/vbaProject.bin"), c.macros);
    }
}

// Every reason of the Word layer has its words in both languages: the
// program's German is the layer's own, the English names the same part and
// bound and leaves no German behind.
TEST(WordReportReasonsTest, EveryReasonReadsInBothLanguages)
{
    // For each reason after 0, the text in the program's default language must equal the one from
    // its German table. The English text must differ, start with the file path, leave no '%'
    // unfilled, and contain none of the listed German words. Reasons listed in written must read
    // exactly as given.
    const std::map<TDocxReason, std::pair<TDocxFailure, const char*>> written = {
        {TDocxReason::PartWouldOutgrow,
         {{TDocxReason::PartWouldOutgrow, "word/document.xml", 65536},
          "part \"word/document.xml\" would be larger than 65536 bytes when unpacked"}},
        {TDocxReason::PartsWouldOutgrow,
         {{TDocxReason::PartsWouldOutgrow, {}, 256u << 20}, "the parts together would be larger than 256 MB when unpacked"}},
        {TDocxReason::ReportTooMuchMemory,
         {{TDocxReason::ReportTooMuchMemory, {}, 512u << 20},
          "processing the filled report would take more than 512 MB of memory"}},
        {TDocxReason::FileNotWritten,
         {{TDocxReason::FileNotWritten, "/daten/Messung.docx"}, "The file cannot be written: /daten/Messung.docx"}},
        {TDocxReason::NotComposed, {{TDocxReason::NotComposed}, "the document cannot be assembled"}},
        {TDocxReason::NoMemory, {{TDocxReason::NoMemory}, "not enough memory for the document (.docx)"}},
    };
    for (std::size_t r = 1; r < DocxReasonCount; ++r) {
        const auto reason = static_cast<TDocxReason>(r);
        SCOPED_TRACE(r);
        // A failure that names a part and a bound, so that reasons which use them have something
        // to fill in.
        TDocxFailure f(reason, "word/header1.xml", 3u << 20);
        f.File = "/prog/vorlage.docx";
        EXPECT_EQ(DocxFailureText(f, langTable()), DocxFailureText(f));
        const std::string english = DocxFailureText(f, englishTexts());
        EXPECT_FALSE(english.empty());
        EXPECT_NE(english, DocxFailureText(f));
        EXPECT_EQ(english.rfind("/prog/vorlage.docx: ", 0), 0u) << english;
        EXPECT_EQ(english.find('%'), std::string::npos) << english;
        for (const char* german : {"Teil", "kein", "ist", "Speicher", "Datei", "ä", "ö", "ü"})
            EXPECT_EQ(english.find(german), std::string::npos) << english;
        if (const auto it = written.find(reason); it != written.end()) {
            EXPECT_EQ(DocxFailureText(it->second.first, englishTexts()), it->second.second);
        }
    }
    EXPECT_EQ(DocxFailureText(TDocxFailure{TDocxReason::PartTooLarge, "word/document.xml", 65536}, englishTexts()),
              "not a Word document (.docx): part \"word/document.xml\" is larger than 65536 bytes when unpacked");
    // A default-constructed failure has no text.
    EXPECT_EQ(DocxFailureText(TDocxFailure{}, englishTexts()), "");
}

// Every missing, badly named or damaged template ends the report with one box and the listed error
// code. Nothing is written to the project folder, and no diagram is exported in any case.
TEST_F(WordReportTest, AMissingOrDamagedTemplateWritesNothing)
{
    struct Case {
        const char* name;
        std::string templateDoc;
        std::string bytes; // written into the program folder; empty: none
        int rc;
        const char* message;
    } cases[] = {
        {"missing", "weg.docx", "", errFileMissing, "Erforderlich Word-Vorlage-Datei nicht gefunden:\r\n   "},
        {"not a bare name", "../weg.docx", "", errFileDamaged, "Erforderlich Word-Vorlage-Datei nicht gefunden:"},
        {"empty name", "", "", errFileMissing, "Erforderlich Word-Vorlage-Datei nicht gefunden:"},
        {"old binary document under the new name", "alt.docx", std::string("\xD0\xCF\x11\xE0", 4) + std::string(100, 'x'), errFileStructure,
         ".docx"},
        {"directory and entries disagree", "kaputt.docx", test::contentTypesSizedZero(), errFileStructure,
         "kaputt.docx: kein Word-Dokument (.docx): beschädigtes Zip-Archiv"},
        {"zip bomb", "bombe.docx", test::claimingBomb(500u << 20, 0), errFileStructure,
         "Teil \"word/document.xml\" ist entpackt größer als 64 MB"},
        {"document part twice", "doppelt.docx", test::documentPartTwice(), errFileStructure,
         "Teil \"word/document.xml\" kommt zweimal vor"},
        {"nested 40,000 deep", "tief.docx", test::deepTemplate(), errFileStructure,
         "tief.docx: kein Word-Dokument (.docx): Teil \"word/document.xml\" ist tiefer als 256 Ebenen verschachtelt"},
        {"a tree beyond the memory bound", "dicht.docx", test::denseTemplate(40u << 20, 1), errFileStructure,
         "dicht.docx: kein Word-Dokument (.docx): die Teile brauchen zum Bearbeiten mehr als 512 MB Speicher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty byte string means no file is written, so the name stays missing.
        if (!c.bytes.empty())
            test::writeWholeFile(prog_ / c.templateDoc, c.bytes);
        services_.messages.clear();
        EXPECT_EQ(report_.CreateWordReport(Project(c.templateDoc), *data_, data_->CurData), c.rc);
        ASSERT_EQ(services_.messages.size(), 1u);
        EXPECT_NE(services_.messages[0].text.find(c.message), std::string::npos) << services_.messages[0].text;
        EXPECT_TRUE(fs::is_empty(proj_));
    }
    EXPECT_TRUE(host_.exports.empty());
}

} // namespace
} // namespace kel
