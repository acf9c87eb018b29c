/*
 * Builds and shows the notices an evaluation raises about its input files: a weighting with no
 * frequency response, and files that hold fewer samples than their header announces.
 * CheckWeightingResponses stops at the first missing response with an error dialog. The
 * truncated-file helpers walk the valid files of a block and turn the announced and contained
 * durations into text through the data module. ReportTruncatedFiles writes one log line per such
 * file, then shows one warning dialog.
 */
#include "tdview/EvalNotices.h"

#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/MainServices.h"
#include "tddata/ProgLog.h"
#include "tddata/Utility.h"
#include "tdeval/FreqWeighting.h"

#include <algorithm>

namespace kel {

std::string NoWeightingResponseText(uint8_t weightingCode, const std::string& fileName, const TLangTable& texts)
{
    // Text 3005 gets the code as its argument; the file name and text 3006 follow, each on a line
    // of its own.
    return textWithArgs(texts.text(3005), {std::to_string(weightingCode)}) + "\r\n" + fileName + "\r\n" +
           texts.text(3006);
}

int CheckWeightingResponses(const TMultiFileDataStru& block, int index, const uint8_t* weightings, int count,
                            TMainServices* mainServices, const TLangTable& texts)
{
    // An index outside the block or its capacity is not an error: nothing is checked.
    if (index < 0 || index >= block.FileCount || index >= TMultiFileDataStru::FileCapacity)
        return errOk;
    const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(index)];
    // Only raw files in a block that the meter has not weighted need the responses.
    if (!file.RawInFile || block.MeterWeighted)
        return errOk;
    for (int i = 0; i < count; ++i) {
        // The top bit is masked off before the lookup.
        const uint8_t code = weightings[i] & 127;
        if (HasWeightingResponse(code))
            continue;
        // The first code without a response ends the check. The dialog is skipped when there are
        // no main services.
        if (mainServices != nullptr)
            mainServices->MessageDialog(NoWeightingResponseText(code, file.FileName, texts), mkError, mbOK);
        return errNormUnavailable;
    }
    return errOk;
}

bool IsTruncated(const TMeasFileInfo& file)
{
    return file.AnnouncedSamples > file.SampleCount;
}

double AnnouncedDuration(const TMeasFileInfo& file)
{
    // Pre and post samples are left out: 1000 announced samples with 100 of each at 0.001 s give
    // 0.8 s. A count that is not positive gives 0.
    const double evaluated =
        static_cast<double>(file.AnnouncedSamples) - (double(file.PreSamples) + double(file.PostSamples));
    return evaluated > 0.0 ? evaluated * file.SampleInterval : 0.0;
}

namespace {

template <typename Fn>
void forTruncatedFiles(const TMultiFileDataStru& block, Fn fn)
{
    const int files = std::clamp(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
    for (int i = 0; i < files; ++i) {
        const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(i)];
        if (file.Valid && IsTruncated(file))
            fn(file);
    }
}

std::string durationText(const TDataModul& data, double seconds)
{
    std::string text;
    data.FormatDuration(text, seconds);
    return text;
}

} // namespace

std::string TruncatedFilesText(const TDataModul& data, const TMultiFileDataStru& block, TTruncatedUse use)
{
    std::string files;
    forTruncatedFiles(block, [&](const TMeasFileInfo& file) {
        files += "\r\n\r\n" + block.Folder + file.FileName + "\r\n   " +
                 textWithArgs(data.Texts().text(3008),
                              {durationText(data, AnnouncedDuration(file)), durationText(data, file.Duration)});
    });
    // With no truncated file the result is empty, which ReportTruncatedFiles takes as nothing to
    // report.
    if (files.empty())
        return files;
    return data.Texts().text(use == TTruncatedUse::Evaluated ? 3007 : 3550) + files;
}

std::string TruncatedFileLogLine(const TDataModul& data, const TMultiFileDataStru& block, const TMeasFileInfo& file)
{
    return "Messdatei unvollständig: " + block.Folder + file.FileName + ": Messdauer laut Dateikopf " +
           durationText(data, AnnouncedDuration(file)) + ", enthalten " + durationText(data, file.Duration);
}

void ReportTruncatedFiles(const TDataModul& data, const TMultiFileDataStru& block, TMainServices* mainServices,
                          TProgLog* progLog, TTruncatedUse use)
{
    const std::string text = TruncatedFilesText(data, block, use);
    if (text.empty())
        return;
    // The log and the dialog are independent; each is skipped when its service is null.
    if (progLog != nullptr)
        forTruncatedFiles(block, [&](const TMeasFileInfo& file) {
            progLog->WriteProgLog(TruncatedFileLogLine(data, block, file));
        });
    if (mainServices != nullptr)
        mainServices->MessageDialog(text, mkWarning, mbOK);
}

} // namespace kel
