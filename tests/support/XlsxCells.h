#pragma once
// Reads back the cells of a workbook written by the program, for tests: the
// file is unzipped and its sheet and shared-string parts parsed. Only what
// the program writes is understood (numbers, shared and inline strings).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kel::test {

struct XlsxCell {
    bool IsNumber = false;
    double Number = 0.0;
    std::string Text;
};

struct XlsxSheet {
    std::string Name;
    std::map<std::string, XlsxCell> Cells; // by reference, "A1"
    // Widths in characters the sheet sets, by column (1 = A); a column
    // without one has the application's default width.
    std::map<int, double> ColumnWidths;
};

// The sheets in workbook order; empty when the file is no readable workbook.
std::vector<XlsxSheet> readXlsx(const std::filesystem::path& file);

} // namespace kel::test
