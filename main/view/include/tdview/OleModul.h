#pragma once
// Spreadsheet output of the cursor graph's value table and of the amplitude
// spectrum export. TOleModul (global instance OleModul) collects one workbook
// in memory between opening a worksheet and DisconnectAll, then writes it as
// an .xlsx file (through a temporary file renamed into place) and hands the
// file to a TDocumentOpener, which in the program opens it with the desktop's
// default application. When nothing opens it, the file stays where it was
// written and its name is shown in an information box.
//
// Coordinates follow the spreadsheet: rows and columns count from 1, "A1" is
// row 1, column 1. The limits are the classic ones: 65536 rows, 256 columns.
//
// Result codes (local to this module, no text of their own; callers show
// their own message):
//     0    success
//  -100    the workbook has no sheet
//  -200    the new worksheet could not be added; WriteRow: row beyond 65536
//  -300    the first column lies beyond 256
//  -310    the open worksheet is not the one the caller names
//    -3    the workbook file could not be written (DisconnectAll,
//          ExportGridToExcel)
//
// A cell text that reads completely as a number with the program's decimal
// separator is stored as a number, as the spreadsheet itself would take a
// typed value; every other text stays text. Written ranges are left-aligned.

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

class TMainServices;
class TLangTable;

constexpr int OleOk = 0;
constexpr int OleNoSheet = -100;
constexpr int OleAddSheetFailed = -200;
constexpr int OleColumnBeyondLimit = -300;
constexpr int OleWrongSheet = -310;

constexpr int32_t OleMaxRows = 65536;
constexpr int32_t OleMaxColumns = 256;
constexpr std::size_t OleMaxSheetNameLength = 31;

// Opens a finished document with the desktop's default application; false
// when there is none or it refused.
class TDocumentOpener {
public:
    virtual ~TDocumentOpener() = default;
    virtual bool OpenDocument(const std::string& path) = 0;
};

// A string grid as the result tables hold it: Cells[row][column], row 0 the
// heading row. Rows may be shorter than the widest one.
using TTextGrid = std::vector<std::vector<std::string>>;

// "A1" for (1, 1): the letter 64 + column, then the row in decimal.
// Columns 1 to 26 only (every caller stays within them).
std::string CellName(int32_t row, int32_t column);

// A name every spreadsheet accepts for a sheet: the characters []:*?/\ and
// control characters become "_", surrounding blanks and apostrophes go, at
// most 31 characters (whole UTF-8 characters), "Tabelle1" when nothing is left.
std::string ValidSheetName(const std::string& name);

class TOleModul {
public:
    // folder: where workbooks are written (created when missing).
    TOleModul(std::string folder, char decimalSeparator, TDocumentOpener* opener, TMainServices* mainServices,
              const TLangTable& texts);
    ~TOleModul();
    TOleModul(const TOleModul&) = delete;
    TOleModul& operator=(const TOleModul&) = delete;

    void SetFolder(const std::string& folder) { folder_ = folder; }
    const std::string& Folder() const { return folder_; }
    // The file the next workbook is written to (replacing a file of that
    // name), as the user chose it; used once. Without it the workbook goes
    // into the folder under the first sheet's name, never over a file.
    void SetNextFile(const std::string& file) { nextFile_ = file; }

    // The whole grid (at most 65536 rows and 256 columns) into a new
    // worksheet named after sheetName, then the workbook is written and opened.
    int ExportGridToExcel(const TTextGrid& grid, const std::string& sheetName);
    // A new worksheet that the following writes go to; sheetName comes back
    // as the sheet was named. A workbook opened here stays open until
    // DisconnectAll.
    int OpenNewWorksheet(std::string& sheetName);
    // count doubles downwards from (firstRow, column); cut at row 65536.
    int WriteColumn(int32_t column, int32_t firstRow, const std::string& sheetName, const double* values,
                    int32_t count);
    // count texts rightwards from (row, firstColumn); cut at column 256.
    int WriteRow(int32_t firstColumn, int32_t row, const std::string& sheetName, const std::string* texts,
                 int32_t count);
    // Closes the open workbook: writes it, opens it; nothing when none is
    // open. 0, or -3 when the file could not be written.
    int DisconnectAll();

    // name, name_2, name_3, ... : the first that no sheet of the open
    // workbook carries (made valid and cut to 31 characters first).
    std::string UniqueSheetName(const std::string& name) const;
    // True when a sheet's name, trimmed, equals the trimmed name, ignoring
    // the case of ASCII letters.
    bool SheetExists(const std::string& name) const;

    // The file the last DisconnectAll wrote ("" before the first).
    const std::string& LastFile() const { return lastFile_; }
    // The file the last DisconnectAll could not write ("" when it wrote its
    // file), and the system's error number of that failure (0 when unknown).
    const std::string& FailedFile() const { return failedFile_; }
    int LastWriteError() const { return lastWriteError_; }

    struct Cell {
        int32_t Row = 0;    // from 1
        int32_t Column = 0; // from 1
        bool IsNumber = false;
        double Number = 0.0;
        std::string Text;
    };
    struct Sheet {
        std::string Name;
        std::vector<Cell> Cells; // later writes to the same cell win
    };

private:
    int openWorksheet(std::string& sheetName);
    void put(int32_t row, int32_t column, const std::string& text);
    std::string workbookPath() const;
    int writeWorkbook(const std::string& path);

    std::string folder_;
    char decimalSeparator_;
    TDocumentOpener* opener_;
    TMainServices* mainServices_;
    const TLangTable& texts_;
    bool open_ = false;
    std::vector<Sheet> sheets_;
    std::string lastFile_;
    std::string failedFile_;
    int lastWriteError_ = 0;
    std::string nextFile_;
};

} // namespace kel
