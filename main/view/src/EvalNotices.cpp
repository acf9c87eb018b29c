#include "tdview/EvalNotices.h"

#include "support/ErrorCode.h"
#include "tddata/MainServices.h"
#include "tdeval/FreqWeighting.h"

namespace kel {

std::string NoWeightingResponseText(uint8_t weightingCode, const std::string& fileName)
{
    return "Für die Frequenzbewertung mit dem Code " + std::to_string(weightingCode) +
           " gibt es keinen Frequenzgang:\r\n" + fileName +
           "\r\nÄltere Messdateien (400-Byte-Kopf) werden im Frequenzbereich bewertet"
           " und können mit dieser Bewertung nicht ausgewertet werden.";
}

int CheckWeightingResponses(const TMultiFileDataStru& block, int index, const uint8_t* weightings, int count,
                            TMainServices* mainServices)
{
    if (index < 0 || index >= block.FileCount || index >= TMultiFileDataStru::FileCapacity)
        return errOk;
    const TMeasFileInfo& file = block.Files[static_cast<std::size_t>(index)];
    if (!file.RawInFile || block.MeterWeighted)
        return errOk;
    for (int i = 0; i < count; ++i) {
        const uint8_t code = weightings[i] & 127;
        if (HasWeightingResponse(code))
            continue;
        if (mainServices != nullptr)
            mainServices->MessageDialog(NoWeightingResponseText(code, file.FileName), mkError, mbOK);
        return errNormUnavailable;
    }
    return errOk;
}

} // namespace kel
