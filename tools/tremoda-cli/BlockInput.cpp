/*
 * Loads a data block file through the program's file-list form and looks up built-in weighting
 * definitions by their decimal identifier. Each loader runs against a TFakeMainServices whose
 * collected message texts are copied to err once the call returns. Both loading paths end with
 * useActiveChannels, so the used flags depend only on each channel's Active flag. applyDefinition
 * resolves the identifier with definitionIndex before it weights the block.
 */
#include "BlockInput.h"

#include "support/ErrorCode.h"
#include "tddata/DataModul.h"
#include "tddata/LoadData.h"
#include "tddata/MainServices.h"
#include "tdeval/EditFileList.h"
#include "tdeval/WeightDefs.h"

#include <charconv>
#include <ostream>

namespace kel::cli {

bool isBlockFile(const std::string& fileName) { return TDataModul::IsFileList(fileName); }

int loadBlockFile(const std::string& fileName, TMultiFileDataStru& block, std::ostream& err)
{
    TFakeMainServices mainServices;
    TDataCoreLoadServices services(langTable(), &mainServices);
    const TConfWeightForm weights(langTable(), &mainServices);
    const TEditFileListForm form(services, weights, langTable(), &mainServices);
    const int r = form.LoadDataBlock(fileName, block);
    // Messages are printed whatever the result, so a failed load still reports its error boxes.
    for (const auto& m : mainServices.messages)
        err << "evaluate: " << m.text << "\n";
    // This also runs when the load failed, on whatever files the block holds.
    useActiveChannels(block);
    return r;
}

void useActiveChannels(TMultiFileDataStru& block)
{
    // Bounded by both FileCount and FileCapacity; all six channel slots are rewritten, and those
    // at or past ChannelCount become unused.
    for (int i = 0; i < block.FileCount && i < TMultiFileDataStru::FileCapacity; ++i) {
        TMeasFileInfo& info = block.Files[static_cast<std::size_t>(i)];
        for (int c = 0; c < 6; ++c)
            info.ChanInfo[static_cast<std::size_t>(c)].Used =
                c < info.ChannelCount && info.ChanInfo[static_cast<std::size_t>(c)].Active;
    }
}

int definitionIndex(const std::string& idText, const TConfWeightForm& weights, std::ostream& err)
{
    int64_t id = 0;
    const char* end = idText.data() + idText.size();
    // The whole text must be a decimal number: "12a", "", " 12" and "+12" all fail and give -1.
    const auto [ptr, ec] = std::from_chars(idText.data(), end, id);
    const int index = ec == std::errc() && ptr == end ? weights.IndexOfId(id) : -1;
    if (index < 0)
        err << "evaluate: no weighting definition with the identifier " << idText << "\n";
    return index;
}

int applyDefinition(const std::string& idText, TMultiFileDataStru& block, std::ostream& err)
{
    const TConfWeightForm weights;
    const int index = definitionIndex(idText, weights, err);
    // The weighting is not attempted for an identifier that is not a number or names no
    // definition.
    if (index < 0)
        return errNormUnavailable;
    const int r = weights.ApplyWeighting(block, index);
    if (r != errOk)
        err << "evaluate: the weighting definition " << idText << " does not fit the measurement kind\n";
    return r;
}

} // namespace kel::cli
