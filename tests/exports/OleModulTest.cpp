// Workbook services: cell names, sheet names, limits and result codes, and
// the written .xlsx read back cell by cell.
#include "tdview/OleModul.h"

#include "TempFolder.h"
#include "TestOutput.h"
#include "XlsxCells.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "tddata/LanguModul.h"
#include "tddata/MainServices.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Stands in for the desktop application. It records every path it is asked to open and returns
// `answer`, so a test can act out both an opened workbook (true) and no application to open it
// (false).
struct FakeOpener : TDocumentOpener {
    bool answer = true;
    std::vector<std::string> opened;
    bool OpenDocument(const std::string& path) override
    {
        opened.push_back(path);
        return answer;
    }
};

// Members are initialised in declaration order, so `ole` is built after the folder, opener,
// services and texts it is given. It writes into the folder's "xl" subfolder with ',' as the
// decimal separator, hands finished files to the fake opener and reports to the fake services.
struct OleModulTest : ::testing::Test {
    test::TempFolder dir;
    FakeOpener opener;
    TFakeMainServices services;
    TLangTable texts;
    TOleModul ole{(dir.path() / "xl").string(), ',', &opener, &services, texts};

    // Reads back the workbook of the most recent export. The EXPECT flags a test that reads before
    // any file was written.
    std::vector<test::XlsxSheet> readLast()
    {
        EXPECT_FALSE(ole.LastFile().empty());
        return test::readXlsx(ole.LastFile());
    }
};

// The column number becomes a letter (1 → A, 4 → D, 26 → Z) and the row number follows unchanged.
TEST(OleCellName, LetterAndRow)
{
    const struct { int32_t row, column; const char* name; } cases[] = {
        {1, 1, "A1"}, {2, 4, "D2"}, {65536, 26, "Z65536"}, {10, 7, "G10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellName(c.row, c.column), c.name);
    }
}

TEST(OleSheetName, MadeValid)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"Messung 1", "Messung 1"},
        {"a[b]c:d*e?f/g\\h", "a_b_c_d_e_f_g_h"},
        {"  'quoted'  ", "quoted"},
        {"", "Tabelle1"},
        {"   ", "Tabelle1"},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ValidSheetName(c.in), c.out);
    }
    // 31 characters, not bytes: umlauts stay whole.
    std::string umlauts, expected;
    // 34 umlauts take 68 bytes and are expected to shrink to 31 umlauts, 62 bytes. A cut after 31
    // bytes would split a character.
    for (int i = 0; i < 34; ++i) umlauts += "\xC3\xA4";
    for (int i = 0; i < 31; ++i) expected += "\xC3\xA4";
    EXPECT_EQ(ValidSheetName(umlauts), expected);
}

TEST_F(OleModulTest, GridGoesIntoOneSheetWithNumbersAsNumbers)
{
    // "0,1234" and "1,5E-3" are read with the ',' separator as the numbers 0.1234 and 0.0015. "-"
    // and "3,5 s" stay text, and the empty C3 gets no cell at all.
    const TTextGrid grid = {
        {"", "X1", "Y1", "Z1"},
        {"a_w", "0,1234", "1,5E-3", "-"},
        {"MTVV_Time", "12", "", "3,5 s"},
        {"16.05.2024 - 10:00:00"},
    };
    // The ':' in the sheet name is replaced by '_', giving "Werte_Messung 1".
    ASSERT_EQ(ole.ExportGridToExcel(grid, "Werte:Messung 1"), OleOk);
    // A successful export opens exactly the written file once and shows no message.
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], ole.LastFile());
    EXPECT_TRUE(services.messages.empty());
    test::keepTestOutput(ole.LastFile(), "workbook_grid_");

    const auto sheets = readLast();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Name, "Werte_Messung 1");
    const auto& cells = sheets[0].Cells;
    EXPECT_EQ(cells.at("B1").Text, "X1");
    ASSERT_TRUE(cells.at("B2").IsNumber);
    EXPECT_DOUBLE_EQ(cells.at("B2").Number, 0.1234);
    ASSERT_TRUE(cells.at("C2").IsNumber);
    EXPECT_DOUBLE_EQ(cells.at("C2").Number, 0.0015);
    EXPECT_FALSE(cells.at("D2").IsNumber);
    EXPECT_DOUBLE_EQ(cells.at("B3").Number, 12.0);
    EXPECT_EQ(cells.count("C3"), 0u);
    EXPECT_EQ(cells.at("D3").Text, "3,5 s");
    EXPECT_EQ(cells.at("A4").Text, "16.05.2024 - 10:00:00");
    // The captions' column is wide enough for its longest text (21
    // characters), the value columns keep the default width.
    ASSERT_EQ(sheets[0].ColumnWidths.count(1), 1u);
    EXPECT_GE(sheets[0].ColumnWidths.at(1), 21.0);
    EXPECT_EQ(sheets[0].ColumnWidths.count(2), 0u);
}

TEST_F(OleModulTest, WithoutDesktopApplicationTheFileIsKeptAndNamed)
{
    // The opener refuses, so the file is kept and one information message carries its full path.
    opener.answer = false;
    ASSERT_EQ(ole.ExportGridToExcel({{"a"}}, "S"), OleOk);
    ASSERT_TRUE(fs::exists(ole.LastFile()));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].text.find(ole.LastFile()), std::string::npos);
    EXPECT_EQ(services.messages[0].kind, mkInformation);

    // A second export of the same name never overwrites the first file.
    const std::string first = ole.LastFile();
    ASSERT_EQ(ole.ExportGridToExcel({{"b"}}, "S"), OleOk);
    // The second export gets a file of its own, and the first still holds "a" in A1.
    EXPECT_NE(ole.LastFile(), first);
    EXPECT_EQ(test::readXlsx(first).at(0).Cells.at("A1").Text, "a");
}

TEST_F(OleModulTest, SheetsOfOneWorkbookGetUniqueNames)
{
    // Names are passed in and rewritten in place. "spektrum " matches "Spektrum" once its blank is
    // dropped and case is ignored, so it gets "_2". The third name takes the next free number,
    // "_3".
    std::string a = "Spektrum", b = "spektrum ", c = "Spektrum";
    ASSERT_EQ(ole.OpenNewWorksheet(a), OleOk);
    ASSERT_EQ(ole.OpenNewWorksheet(b), OleOk);
    ASSERT_EQ(ole.OpenNewWorksheet(c), OleOk);
    EXPECT_EQ(a, "Spektrum");
    EXPECT_EQ(b, "spektrum_2");
    EXPECT_EQ(c, "Spektrum_3");
    // SheetExists compares the same way, so " SPEKTRUM" finds the first sheet.
    EXPECT_TRUE(ole.SheetExists(" SPEKTRUM"));
    EXPECT_FALSE(ole.SheetExists("Spektrum_4"));

    // A suffix never pushes a long name past 31 characters.
    std::string longName(40, 'x');
    ASSERT_EQ(ole.OpenNewWorksheet(longName), OleOk);
    std::string again(40, 'x');
    // The second 40-character name is cut to 29 characters so that "_2" brings it to exactly 31.
    ASSERT_EQ(ole.OpenNewWorksheet(again), OleOk);
    EXPECT_EQ(again, std::string(29, 'x') + "_2");

    // Closing writes one workbook holding all five sheets in the order they were opened, so the
    // third is "Spektrum_3".
    ASSERT_EQ(ole.DisconnectAll(), OleOk);
    const auto sheets = readLast();
    ASSERT_EQ(sheets.size(), 5u);
    EXPECT_EQ(sheets[2].Name, "Spektrum_3");
}

TEST_F(OleModulTest, WritesAreCutAtTheLimits)
{
    std::string sheet = "Limits";
    ASSERT_EQ(ole.OpenNewWorksheet(sheet), OleOk);
    const std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<std::string> texts(10, "t");
    // Arguments are column, then row. Ten values from row 65530 only fill rows 65530..65536, so 7
    // cells are written and the last holds 7.
    EXPECT_EQ(ole.WriteColumn(1, 65530, sheet, values.data(), 10), OleOk);
    // Ten texts in row 1 from column 250 only reach column 256: 7 cells. The loop counts them as
    // the only text cells.
    EXPECT_EQ(ole.WriteRow(250, 1, sheet, texts.data(), 10), OleOk);
    ASSERT_EQ(ole.DisconnectAll(), OleOk);

    const auto sheets = readLast();
    ASSERT_EQ(sheets.size(), 1u);
    int inColumnA = 0, inRow1 = 0;
    for (const auto& [ref, cell] : sheets[0].Cells) {
        if (ref.size() > 1 && ref[0] == 'A' && std::isdigit(static_cast<unsigned char>(ref[1]))) ++inColumnA;
        if (!cell.IsNumber) ++inRow1;
    }
    EXPECT_EQ(inColumnA, 7);
    EXPECT_DOUBLE_EQ(sheets[0].Cells.at("A65536").Number, 7.0);
    EXPECT_EQ(inRow1, 7);
}

TEST_F(OleModulTest, ResultCodes)
{
    const double v = 1.0;
    const std::string t = "x";
    // Nothing open yet: every write names a sheet that is not there.
    EXPECT_EQ(ole.WriteColumn(1, 1, "S", &v, 1), OleWrongSheet);
    EXPECT_EQ(ole.WriteRow(1, 1, "S", &t, 1), OleWrongSheet);

    std::string sheet = "S";
    ASSERT_EQ(ole.OpenNewWorksheet(sheet), OleOk);
    // Each call runs while the array is built, in this order, on the one open sheet. Writes name
    // their sheet exactly: "s" misses "S" although opening a sheet ignores case.
    const struct { const char* what; int result; int expected; } cases[] = {
        {"column 257", ole.WriteColumn(257, 1, sheet, &v, 1), OleColumnBeyondLimit},
        {"row 65537", ole.WriteRow(1, 65537, sheet, &t, 1), OleAddSheetFailed},
        {"first column 257", ole.WriteRow(257, 1, sheet, &t, 1), OleColumnBeyondLimit},
        {"other sheet (column)", ole.WriteColumn(1, 1, "s", &v, 1), OleWrongSheet},
        {"other sheet (row)", ole.WriteRow(1, 1, "T", &t, 1), OleWrongSheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(ole.DisconnectAll(), OleOk);
    // Only the first close wrote and opened a file, so the opener saw one path.
    EXPECT_EQ(ole.DisconnectAll(), OleOk); // nothing open: nothing written
    EXPECT_EQ(opener.opened.size(), 1u);
}

TEST_F(OleModulTest, UnwritableFolderFailsWithoutMessage)
{
    { std::ofstream(dir / "blocked") << "a file, not a folder"; }
    ole.SetFolder((dir / "blocked").string());
    EXPECT_EQ(ole.ExportGridToExcel({{"a"}}, "S"), errFileWrite);
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_TRUE(services.messages.empty());
}

// The workbook written over an older file of the chosen name on a full
// disk: the library writes into the atomic writer's temporary file, which
// is checked before it takes the name; the older file stays, nothing
// temporary is left, nothing is opened, and the failure is the result.
TEST_F(OleModulTest, AFullDiskKeepsTheOlderWorkbook)
{
    fs::create_directories(dir.path() / "chosen");
    const fs::path file = dir.path() / "chosen" / "Werte.xlsx";
    test::writeWholeFile(file, "older workbook");
    // The chosen name is used for the next export only.
    ole.SetNextFile(file.string());
    // Arms a simulated write failure in the atomic writer, which is reported below as ENOSPC. It
    // is cleared right after so the later exports in this test write normally.
    setAtomicWriteFailurePoint(100);
    EXPECT_EQ(ole.ExportGridToExcel({{"a"}}, "S"), errFileWrite);
    setAtomicWriteFailurePoint(std::nullopt);
    // Which file and why, for the caller's box.
    EXPECT_EQ(ole.FailedFile(), file.string());
    EXPECT_EQ(ole.LastWriteError(), ENOSPC);
    EXPECT_EQ(test::readWholeFile(file), "older workbook");
    // The folder still holds only the older file, so no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(opener.opened.empty());

    // With room on the disk the chosen file is replaced; the choice is used
    // once, the next workbook goes into the folder again.
    ole.SetNextFile(file.string());
    ASSERT_EQ(ole.ExportGridToExcel({{"b"}}, "S"), OleOk);
    EXPECT_EQ(ole.LastFile(), file.string());
    EXPECT_EQ(ole.FailedFile(), "");
    EXPECT_EQ(test::readXlsx(file).at(0).Cells.at("A1").Text, "b");
    ASSERT_EQ(ole.ExportGridToExcel({{"c"}}, "S"), OleOk);
    // Without a new SetNextFile, the workbook goes back into the module's "xl" folder.
    EXPECT_EQ(fs::path(ole.LastFile()).parent_path(), dir.path() / "xl");
}

TEST_F(OleModulTest, TallGridIsCutToTheRowLimit)
{
    // 70000 one-cell rows exceed the row limit. Only the first 65536 are written, and the last
    // cell is A65536.
    TTextGrid grid(70000, std::vector<std::string>{"1"});
    ASSERT_EQ(ole.ExportGridToExcel(grid, "Tall"), OleOk);
    const auto sheets = readLast();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].Cells.size(), 65536u);
    EXPECT_EQ(sheets[0].Cells.count("A65536"), 1u);
}

} // namespace
} // namespace kel
