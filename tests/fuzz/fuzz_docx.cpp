// Word templates from any bytes, filled as a report fills them and written:
// nothing may crash or leak, a refusal always has its reason, and what is
// written must open again.
#include "support/ErrorCode.h"
#include "tddocx/DocxDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bounds far below the program's keep every input small and quick; the
    // refusal beyond them is the same code.
    static const kel::TDocxLimits limits{1u << 20, 4u << 20, 16u << 20};
    static const std::vector<kel::TTextReplacement> replacements = {
        {"#DataVal_1#", "Halle <3> & \"Nord\""}, {"#aw_X1#", "0,5"}, {"#A8_1#", "0"}, {"#Data", "#DataVal_1#"}};
    static const std::string png = kel::MakePlainPng(8, 6, 300.0);

    // The user reads the reason; a refusal without one would leave the box
    // with nothing to say.
    const auto refused = [](const kel::TDocxFailure& failure) {
        if (kel::DocxFailureText(failure).empty())
            std::abort();
        return 0;
    };
    kel::TDocxDocument doc;
    kel::TDocxFailure failure;
    if (doc.OpenBytes(std::string(reinterpret_cast<const char*>(data), size), failure, limits) != kel::errOk)
        return refused(failure);
    doc.MakePlainDocument();
    doc.ReplaceAll(replacements);
    doc.SetVariable("ResultAction_1", "True");
    doc.UpdateVariableFields();
    (void)doc.Text();
    // The result table relabelled, as a report under another standard does.
    const auto rows = doc.TableRows();
    for (std::size_t r = 0; r < rows.size() && r < 8; ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < 2; ++c)
            doc.SetTableCellText(r, c, "a_w [mm/s^2]");
    // The last few pictures, as a report goes through them: replaced,
    // replaced by a line of text, removed.
    const std::size_t count = doc.Pictures().size();
    for (std::size_t k = count; k-- > 0 && count - k <= 6;) {
        if (k % 3 == 0)
            doc.ReplacePicture(k, png);
        else if (k % 3 == 1)
            doc.ReplacePictureByText(k, "Grafik fehlt");
        else
            doc.RemovePicture(k);
    }
    std::string bytes;
    if (doc.ToBytes(bytes, failure) != kel::errOk)
        return refused(failure);
    kel::TDocxDocument again;
    if (again.OpenBytes(bytes, failure, limits) != kel::errOk)
        std::abort(); // a report that the program itself would refuse
    return 0;
}
