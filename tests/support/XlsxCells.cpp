/*
 * Opens the workbook with libzip and loads the shared strings into a list addressed by index. It
 * then walks the sheets listed in workbook.xml and parses each one's part for column widths and
 * cells. Sheet parts are found by position ("sheet1.xml", "sheet2.xml", ...), not through the
 * workbook's relationships. An unreadable archive or workbook part gives no sheets at all, and a
 * missing sheet part gives a sheet with only its name.
 */
#include "XlsxCells.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstdlib>
#include <memory>

namespace kel::test {
namespace {

// Returns the member's bytes. The buffer is sized from zip_stat and then trimmed to what zip_fread
// actually returned. A missing, unopenable or unreadable member gives an empty string, which is
// the same result as an empty member.
std::string entry(zip_t* archive, const std::string& name)
{
    zip_stat_t st;
    if (zip_stat(archive, name.c_str(), 0, &st) != 0) return {};
    zip_file_t* f = zip_fopen(archive, name.c_str(), 0);
    if (!f) return {};
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (got < 0) return {};
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace

std::vector<XlsxSheet> readXlsx(const std::filesystem::path& file)
{
    int error = 0;
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(file.c_str(), ZIP_RDONLY, &error), zip_close);
    if (!archive) return {};

    std::vector<std::string> shared;
    pugi::xml_document strings;
    const std::string sst = entry(archive.get(), "xl/sharedStrings.xml");
    if (!sst.empty() && strings.load_buffer(sst.data(), sst.size()))
        for (pugi::xml_node si : strings.child("sst").children("si")) {
            std::string text;
            // Every t element below the item is joined, so the runs of rich text form one string.
            for (const pugi::xpath_node& t : si.select_nodes(".//t")) text += t.node().text().get();
            shared.push_back(text);
        }

    std::vector<XlsxSheet> sheets;
    pugi::xml_document book;
    const std::string wb = entry(archive.get(), "xl/workbook.xml");
    if (wb.empty() || !book.load_buffer(wb.data(), wb.size())) return {};
    int index = 1;
    for (pugi::xml_node s : book.child("workbook").child("sheets").children("sheet")) {
        XlsxSheet sheet;
        sheet.Name = s.attribute("name").value();
        pugi::xml_document doc;
        const std::string xml = entry(archive.get(), "xl/worksheets/sheet" + std::to_string(index++) + ".xml");
        // A col element covers columns min to max inclusive; for example, min=2, max=4 and
        // width=12 sets columns 2, 3 and 4 to 12.
        if (!xml.empty() && doc.load_buffer(xml.data(), xml.size()))
            for (pugi::xml_node col : doc.child("worksheet").child("cols").children("col"))
                for (int i = col.attribute("min").as_int(); i <= col.attribute("max").as_int(); ++i)
                    sheet.ColumnWidths[i] = col.attribute("width").as_double();
        if (!xml.empty() && doc.load_buffer(xml.data(), xml.size()))
            for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row"))
                for (pugi::xml_node c : row.children("c")) {
                    XlsxCell cell;
                    const std::string type = c.attribute("t").value();
                    // The value is an index into the shared list; an index out of range leaves the
                    // text empty and the cell not numeric.
                    if (type == "s") {
                        const auto i = static_cast<std::size_t>(std::atoi(c.child("v").text().get()));
                        if (i < shared.size()) cell.Text = shared[i];
                    } else if (type == "inlineStr" || type == "str") {
                        cell.Text = type == "str" ? c.child("v").text().get() : c.child("is").child("t").text().get();
                    } else {
                        cell.IsNumber = true;
                        cell.Number = c.child("v").text().as_double();
                    }
                    // Cells are keyed by their reference, so a repeated reference keeps the last
                    // cell.
                    sheet.Cells[c.attribute("r").value()] = cell;
                }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

} // namespace kel::test
