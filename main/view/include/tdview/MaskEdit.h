#pragma once
// The mask editor's result, without widgets: the masks a diagram window
// edited (on the block time axis) written back into the data block's file
// records in file-relative seconds, and each changed file's mask file saved.
// A cancelled editor calls nothing here, so the block and its mask files stay
// as they were.

#include "instrument/Records.h"
#include "tdview/DiaMasks.h"

#include <functional>
#include <string>

namespace kel {

// Saves a file's masks into its mask file (a count of 0 deletes the file);
// 0 on success, else the failure has been shown with the file's name.
using TMaskSaver = std::function<int(const std::string& maskFileName, const TMeasFileInfo& info)>;
// Reads a file's masks back from its mask file (no file: no masks).
using TMaskLoader = std::function<int(const std::string& maskFileName, TMeasFileInfo& info)>;

// The masks of file i of the window: Count and the intervals shifted by the
// file's StartSec back to the file's own time, and On.
void MasksToFile(const TFileMasks& masks, TMeasFileInfo& info);

// After "Übernehmen": when the window's masks were modified, every file
// whose masks Changed takes them (MasksToFile, MaskID := CalcMaskID), changed
// := true, and its mask file (block.Folder + the file's name, GetMaskFileName)
// is saved. A save that fails reads the file's masks back from the disk, so
// that memory and disk agree, and makes the result -1; the remaining files
// are still written. Result 0 otherwise.
int WriteBackMasks(TMultiFileDataStru& block, const TDiaMaskSet& masks, bool& changed, const TMaskSaver& save,
                   const TMaskLoader& reload);

} // namespace kel
