/*
 * Builds the lines of a text report about a block of measurement files. The report holds set name,
 * folder, total duration, channel captions, measurement kind, weighting texts and optional
 * exposure, then a section for each valid file with its time span, mask intervals and mask ID.
 * Fixed texts come from the language table by number. The data module's getters fill one shared
 * scratch string, which is pushed right after each call. Numbers use five significant digits and
 * the module's decimal separator.
 */
#include "tdview/FileInfoReport.h"

#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/Utility.h"

#include <algorithm>

namespace kel {

namespace {

std::string blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

} // namespace

std::vector<std::string> FileInfoReportLines(const TDataModul& dataModul, const TMultiFileDataStru& block,
                                             const TLangTable& texts)
{
    const char sep = dataModul.DecimalSeparator;
    const auto g5 = [sep](double x) { return formatGeneral(x, 5, sep); };
    std::vector<std::string> lines;
    std::string text;

    lines.push_back(texts.text(471) + blanks(3) + block.SetName);
    lines.push_back(texts.text(472) + blanks(3) + block.Folder);
    lines.push_back(texts.text(473) + blanks(3) + g5(block.TotalDuration) + " s");
    lines.push_back(texts.text(474) + blanks(2));
    // The channel count comes from the first file, clamped to 0..ChanInfoCount-1.
    const int channels = std::clamp(block.Files[0].ChannelCount, 0, ChanInfoCount - 1);
    for (int c = 0; c < channels; ++c) {
        dataModul.GetChannelCaption(c, block, text);
        lines.push_back(blanks(5) + text);
    }
    lines.push_back(" ");
    dataModul.GetMeasKindText(block, text);
    lines.push_back(texts.text(475) + blanks(2) + text);
    dataModul.GetWeightConfName(text);
    lines.push_back(texts.text(476) + blanks(3) + text);
    dataModul.GetWeightingXYZText(text);
    lines.push_back(blanks(14) + text);
    dataModul.GetTiRmsText(text);
    lines.push_back(blanks(15) + "Ti = " + text);

    // This one flag decides both the block's exposure line and each file's exposure line.
    const bool exposureEntered = block.A8.ExposureEntered;
    if (exposureEntered)
        lines.push_back(texts.text(477) + blanks(2) + std::to_string(Round(block.ExposureTime / 60.0)) + " min");
    lines.push_back(" ");
    lines.push_back(texts.text(478) + blanks(2) + std::to_string(block.FilesSummed));

    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    // k counts only valid files, so the numbering has no gaps: with file 1 invalid, file 2 is
    // listed as "2:".
    int k = 0;
    for (int i = 0; i < files; ++i) {
        const TMeasFileInfo& f = block.Files[static_cast<std::size_t>(i)];
        if (!f.Valid)
            continue;
        ++k;
        lines.push_back(" ");
        lines.push_back(std::to_string(k) + ":  " + f.FileName);
        lines.push_back(blanks(6) + texts.text(479) + blanks(2) + g5(f.StartSec) + " s   -  " + g5(f.EndSec) + " s");
        // Mask lines appear only when masking is on and intervals exist; otherwise text 482
        // follows text 480. The count line shows the full MaskCount, but at most MaxMaskIntervals
        // intervals are listed.
        if (f.MaskOn && f.MaskCount > 0) {
            lines.push_back(blanks(6) + texts.text(480) + blanks(2) + std::to_string(f.MaskCount));
            const int intervals = std::min(f.MaskCount, MaxMaskIntervals);
            for (int m = 0; m < intervals; ++m) {
                const TMaskInterval& iv = f.MaskIntervals[static_cast<std::size_t>(m)];
                lines.push_back(blanks(9) + g5(iv.t0) + " s  -  " + g5(iv.t1) + " s");
            }
            lines.push_back(blanks(6) + texts.text(481) + blanks(2) + std::to_string(f.MaskID));
        } else {
            lines.push_back(blanks(6) + texts.text(480) + blanks(2) + texts.text(482));
        }
        if (exposureEntered)
            lines.push_back(blanks(6) + texts.text(483) + blanks(2) + g5(f.ExposureTime / 60.0) + " min");
    }
    return lines;
}

} // namespace kel
