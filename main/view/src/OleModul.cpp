/*
 * Collects worksheets of cells in memory and writes them as an .xlsx workbook through
 * libxlsxwriter. openWorksheet starts a new workbook when none is open, or adds a uniquely named
 * sheet after the last one. put, WriteColumn and WriteRow append cells only to that last sheet.
 * DisconnectAll writes every sheet to nextFile_ or to a new unused name in folder_, drops the
 * sheets, and has the opener show the file or tells the user where it is. writeWorkbook goes
 * through an atomic file writer, so a failed write does not take the workbook's name.
 */
#include "tdview/OleModul.h"

#include "support/AtomicFile.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/LanguModul.h"
#include "tddata/MainServices.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Strips spaces only, not tabs; text made only of spaces gives an empty string.
std::string trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Only ASCII letters are changed, so names compare without regard to ASCII case while all other
// bytes must match exactly.
std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// At most `limit` characters of a UTF-8 text, never cutting one in half.
std::string utf8Prefix(const std::string& s, std::size_t limit)
{
    // i steps over one lead byte and then over any continuation bytes (10xxxxxx). With limit 1,
    // "äb" keeps its first 2 bytes.
    std::size_t chars = 0, i = 0;
    while (i < s.size() && chars < limit) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        ++chars;
    }
    return s.substr(0, i);
}

// A file name for the workbook: the sheet name without the characters a
// folder entry cannot hold.
std::string fileStem(const std::string& sheetName)
{
    std::string stem = sheetName;
    for (char& c : stem)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) c = '_';
    // An empty stem or one made only of dots could not name a workbook file.
    if (stem.empty() || stem == "." || stem == "..") stem = "Tabelle";
    return stem;
}

} // namespace

// The column becomes a single letter from 64 + column, so (3,2) gives "B3".
std::string CellName(int32_t row, int32_t column)
{
    return std::string(1, static_cast<char>(64 + column)) + std::to_string(row);
}

// Replaces the characters a sheet name cannot hold, and control bytes, with '_'. It then strips
// spaces and apostrophes from both ends and cuts to OleMaxSheetNameLength characters. The second
// trim is needed because the cut can leave a trailing space; an empty result becomes "Tabelle1".
std::string ValidSheetName(const std::string& name)
{
    std::string s;
    for (char c : name) {
        const bool bad = c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\' ||
                         static_cast<unsigned char>(c) < 0x20;
        s.push_back(bad ? '_' : c);
    }
    auto edge = [](char c) { return c == ' ' || c == '\''; };
    while (!s.empty() && edge(s.front())) s.erase(s.begin());
    while (!s.empty() && edge(s.back())) s.pop_back();
    s = utf8Prefix(s, OleMaxSheetNameLength);
    while (!s.empty() && edge(s.back())) s.pop_back();
    return s.empty() ? "Tabelle1" : s;
}

TOleModul::TOleModul(std::string folder, char decimalSeparator, TDocumentOpener* opener,
                     TMainServices* mainServices, const TLangTable& texts)
    : folder_(std::move(folder)), decimalSeparator_(decimalSeparator), opener_(opener), mainServices_(mainServices),
      texts_(texts)
{
}

TOleModul::~TOleModul() = default;

// Both names are trimmed and lowercased, so "Data" and " data " count as the same sheet.
bool TOleModul::SheetExists(const std::string& name) const
{
    const std::string wanted = asciiLower(trimmed(name));
    return std::any_of(sheets_.begin(), sheets_.end(),
                       [&](const Sheet& s) { return asciiLower(trimmed(s.Name)) == wanted; });
}

// Tries the base name first, then the base with "_2", "_3" and so on. The base is shortened so
// that base plus suffix stays within the length limit.
std::string TOleModul::UniqueSheetName(const std::string& name) const
{
    const std::string base = ValidSheetName(name);
    if (!SheetExists(base)) return base;
    for (int n = 2;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        const std::string candidate = utf8Prefix(base, OleMaxSheetNameLength - suffix.size()) + suffix;
        if (!SheetExists(candidate)) return candidate;
    }
}

int TOleModul::openWorksheet(std::string& sheetName)
{
    // A closed workbook starts anew with one sheet; an open one gets a sheet
    // after its last.
    if (!open_) sheets_.clear();
    open_ = true;
    Sheet sheet;
    // A blank name gets "Tabelle" plus the next sheet number without a uniqueness check, which is
    // why the next line checks it; a sheet already named "Tabelle2" would collide.
    sheet.Name = trimmed(sheetName).empty() ? "Tabelle" + std::to_string(sheets_.size() + 1)
                                            : UniqueSheetName(sheetName);
    if (SheetExists(sheet.Name)) return OleAddSheetFailed;
    sheets_.push_back(std::move(sheet));
    // sheetName is in and out: the caller gets back the name actually used.
    sheetName = sheets_.back().Name;
    return OleOk;
}

int TOleModul::OpenNewWorksheet(std::string& sheetName)
{
    return openWorksheet(sheetName);
}

void TOleModul::put(int32_t row, int32_t column, const std::string& text)
{
    Cell cell;
    cell.Row = row;
    cell.Column = column;
    double value = 0.0;
    // Text that parses as a number with the configured decimal separator is stored as a number;
    // blank text stays text.
    if (!trimmed(text).empty() && TryStrToFloat(text, value, decimalSeparator_)) {
        cell.IsNumber = true;
        cell.Number = value;
    } else {
        cell.Text = text;
    }
    // Callers must have opened a sheet first.
    sheets_.back().Cells.push_back(std::move(cell));
}

int TOleModul::ExportGridToExcel(const TTextGrid& grid, const std::string& sheetName)
{
    std::string name = sheetName;
    const int r = openWorksheet(name);
    // The workbook is marked closed, so the next open starts anew and drops the sheets collected
    // so far.
    if (r != OleOk) {
        open_ = false;
        return r;
    }
    // Rows and columns past the limits are dropped, and empty strings write no cell. Grid index 0
    // becomes row 1, column 1.
    const int32_t rows = static_cast<int32_t>(std::min<std::size_t>(grid.size(), OleMaxRows));
    for (int32_t row = 0; row < rows; ++row) {
        const auto& cells = grid[static_cast<std::size_t>(row)];
        const int32_t columns = static_cast<int32_t>(std::min<std::size_t>(cells.size(), OleMaxColumns));
        for (int32_t c = 0; c < columns; ++c)
            if (!cells[static_cast<std::size_t>(c)].empty()) put(row + 1, c + 1, cells[static_cast<std::size_t>(c)]);
    }
    // The grid is written and the workbook closed at once.
    return DisconnectAll();
}

int TOleModul::WriteColumn(int32_t column, int32_t firstRow, const std::string& sheetName, const double* values,
                           int32_t count)
{
    if (column > OleMaxColumns) return OleColumnBeyondLimit;
    // The count is cut so the last row is OleMaxRows: with firstRow = OleMaxRows - 1 and count 5,
    // count becomes 2.
    if (firstRow + count - 1 > OleMaxRows) count = OleMaxRows + 1 - firstRow;
    // Only the sheet opened last can be written, and only under its exact name.
    if (!open_ || sheets_.empty() || sheets_.back().Name != sheetName) return OleWrongSheet;
    for (int32_t i = 0; i < count; ++i) {
        Cell cell;
        cell.Row = firstRow + i;
        cell.Column = column;
        cell.IsNumber = true;
        cell.Number = values[i];
        sheets_.back().Cells.push_back(std::move(cell));
    }
    return OleOk;
}

int TOleModul::WriteRow(int32_t firstColumn, int32_t row, const std::string& sheetName, const std::string* texts,
                        int32_t count)
{
    if (row > OleMaxRows) return OleAddSheetFailed;
    if (firstColumn > OleMaxColumns) return OleColumnBeyondLimit;
    // Texts past the last column are dropped, as rows are in WriteColumn.
    if (firstColumn + count - 1 > OleMaxColumns) count = OleMaxColumns + 1 - firstColumn;
    if (!open_ || sheets_.empty() || sheets_.back().Name != sheetName) return OleWrongSheet;
    for (int32_t i = 0; i < count; ++i) {
        Cell cell;
        cell.Row = row;
        cell.Column = firstColumn + i;
        // Unlike put, these texts are never parsed as numbers.
        cell.Text = texts[i];
        sheets_.back().Cells.push_back(std::move(cell));
    }
    return OleOk;
}

// The current folder is used when folder_ is empty. An existing file moves the name on to "_2",
// "_3" and so on: if "Pegel.xlsx" exists, "Pegel_2.xlsx" is used. An exists check that fails
// reports false, which ends the loop.
std::string TOleModul::workbookPath() const
{
    const fs::path folder = folder_.empty() ? fs::path(".") : fs::path(folder_);
    const std::string stem = fileStem(sheets_.empty() ? std::string() : sheets_.front().Name);
    fs::path path = folder / (stem + ".xlsx");
    std::error_code ec;
    for (int n = 2; fs::exists(path, ec); ++n) path = folder / (stem + "_" + std::to_string(n) + ".xlsx");
    return path.string();
}

namespace {

// The package ends with its end-of-central-directory record (the library
// writes no archive comment): a file cut short by a full disk does not.
bool endsWithZipDirectory(const fs::path& file)
{
    // Opening at the end makes tellg give the file size; a file shorter than the 22-byte record
    // fails.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    constexpr std::streamoff recordSize = 22;
    if (!in || in.tellg() < recordSize) return false;
    in.seekg(-recordSize, std::ios::end);
    char record[4] = {};
    return static_cast<bool>(in.read(record, 4)) && std::string_view(record, 4) == std::string_view("PK\x05\x06", 4);
}

} // namespace

int TOleModul::writeWorkbook(const std::string& path)
{
    // The library writes by name into the atomic writer's temporary file,
    // which is checked and flushed before it takes the workbook's name.
    TAtomicFileWriter out;
    // Each failure is reported to the atomic writer, its system error is kept for the caller, and
    // errFileWrite is returned.
    const auto failed = [&] {
        out.FailWrittenByName();
        lastWriteError_ = out.SystemError();
        return errFileWrite;
    };
    lastWriteError_ = 0;
    if (out.Open(path) != errOk) return failed();
    lxw_workbook* book = workbook_new(out.TemporaryPath().string().c_str());
    if (!book) return failed();
    // One left-aligned format is used for every cell, numbers included.
    lxw_format* left = workbook_add_format(book);
    format_set_align(left, LXW_ALIGN_LEFT);
    bool ok = true;
    for (const Sheet& sheet : sheets_) {
        lxw_worksheet* ws = workbook_add_worksheet(book, sheet.Name.c_str());
        if (!ws) {
            ok = false;
            break;
        }
        // The last write to a cell wins, as it would in a live sheet.
        std::map<std::pair<int32_t, int32_t>, const Cell*> cells;
        // The map also orders the cells by row, then by column, for writing.
        for (const Cell& c : sheet.Cells) cells[{c.Row, c.Column}] = &c;
        // A caption longer than the default width would be cut by the value
        // beside it: each column is as wide as its longest text.
        std::map<int32_t, std::size_t> longest;
        for (const auto& [at, c] : cells) {
            if (c->IsNumber)
                continue;
            const auto chars = static_cast<std::size_t>(
                std::count_if(c->Text.begin(), c->Text.end(), [](char b) { return (b & 0xC0) != 0x80; }));
            longest[at.second] = std::max(longest[at.second], chars);
        }
        for (const auto& [column, chars] : longest)
            if (static_cast<double>(chars) + 1.0 > LXW_DEF_COL_WIDTH)
                worksheet_set_column(ws, static_cast<lxw_col_t>(column - 1), static_cast<lxw_col_t>(column - 1),
                                     static_cast<double>(chars) + 1.0, nullptr);
        for (const auto& [at, c] : cells) {
            // Cells are counted from 1; the library counts from 0.
            const lxw_row_t row = static_cast<lxw_row_t>(at.first - 1);
            const lxw_col_t col = static_cast<lxw_col_t>(at.second - 1);
            const lxw_error e = c->IsNumber ? worksheet_write_number(ws, row, col, c->Number, left)
                                            : worksheet_write_string(ws, row, col, c->Text.c_str(), left);
            if (e != LXW_NO_ERROR) ok = false;
        }
    }
    // workbook_close runs even after a sheet error, so the book is always released.
    const lxw_error closed = workbook_close(book);
    // Commit, which gives the file its final name, runs only after the library, the zip-end check
    // and the writer's own check have all passed.
    if (!ok || closed != LXW_NO_ERROR || !endsWithZipDirectory(out.TemporaryPath())
        || out.CheckWrittenByName() != errOk || out.Commit() != errOk)
        return failed();
    return errOk;
}

int TOleModul::DisconnectAll()
{
    if (!open_) {
        nextFile_.clear(); // the chosen file belonged to a workbook that never opened
        return OleOk;
    }
    open_ = false;
    std::error_code ec;
    std::string path;
    // nextFile_ is used for one write only. Otherwise the folder is created if needed and a new
    // unused name is chosen.
    if (!nextFile_.empty()) {
        path = nextFile_;
        nextFile_.clear();
    } else {
        if (!folder_.empty()) fs::create_directories(folder_, ec);
        path = workbookPath();
    }
    const int r = writeWorkbook(path);
    // Sheets are dropped whether or not the write worked. failedFile_ holds the path of a failed
    // write, and lastFile_ holds the last good one.
    sheets_.clear();
    failedFile_ = r != errOk ? path : std::string();
    if (r != errOk) return r;
    lastFile_ = path;
    // Once the write succeeded, OleOk is returned whether or not the file could be opened.
    const bool opened = opener_ && opener_->OpenDocument(path);
    if (!opened && mainServices_)
        mainServices_->MessageDialog(texts_.text(453) + "\r\n" + path, mkInformation, mbOK);
    return OleOk;
}

} // namespace kel
