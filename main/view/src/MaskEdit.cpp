/*
 * Moves edited mask intervals from a diagram into the entries of a file block and saves them.
 * WriteBackMasks goes through each changed file and converts its absolute ranges to file-relative
 * times through MasksToFile. It then recomputes the mask ID and hands the file's mask file name to
 * the save callback, reloading that file when saving fails.
 */
#include "tdview/MaskEdit.h"

#include "tddata/MaskFile.h"
#include "tddata/TimeBook.h"

#include <algorithm>

namespace kel {

void MasksToFile(const TFileMasks& masks, TMeasFileInfo& info)
{
    info.MaskCount = std::clamp<int32_t>(masks.Count, 0, MaxMaskIntervals);
    for (int32_t j = 0; j < info.MaskCount; ++j) {
        const TMaskRange& r = masks.Range[static_cast<std::size_t>(j)];
        // Absolute times become file-relative: 130..150 with StartSec 100 is stored as 30..50.
        info.MaskIntervals[static_cast<std::size_t>(j)] = {r.Start - info.StartSec, r.End - info.StartSec};
    }
    info.MaskOn = masks.On;
}

int WriteBackMasks(TMultiFileDataStru& block, const TDiaMaskSet& masks, bool& changed, const TMaskSaver& save,
                   const TMaskLoader& reload)
{
    int result = 0;
    if (!masks.Modified)
        return result;
    // Only files present in both the mask set and the block are handled.
    const int32_t files = std::clamp<int32_t>(std::min(masks.FileCount, block.FileCount), 0,
                                              TMultiFileDataStru::FileCapacity);
    for (int32_t i = 0; i < files; ++i) {
        const TFileMasks& m = masks.Files[static_cast<std::size_t>(i)];
        if (!m.Changed)
            continue;
        TMeasFileInfo& info = block.Files[static_cast<std::size_t>(i)];
        MasksToFile(m, info);
        // changed is only ever set to true, so the caller must initialize it.
        changed = true;
        info.MaskID = CalcMaskID(info);
        const std::string maskFile = GetMaskFileName(block.Folder + info.FileName);
        // A missing save callback counts as success. A failed save gives -1, but the remaining
        // files are still written.
        if (save && save(maskFile, info) != 0) {
            result = -1;
            if (reload)
                reload(maskFile, info);
        }
    }
    return result;
}

} // namespace kel
