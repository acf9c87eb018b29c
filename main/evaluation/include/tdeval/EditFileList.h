#pragma once
// The data block editor's file routines: loading a data block file (".mfl")
// with its member files and masks, the one entry that opens either a data
// block or a single measurement file, and forwards to the block file reader
// and writer of tddata/DataBlockFile.h. The editor's dialog comes with the
// user interface; these routines need none of it.
//
// What the routines need from the rest of the program comes in through the
// constructor: the loader's services (clearing a block, channel defaults, the
// mask files, the shared error box), the keeper of the weighting definitions
// (whose defaults weight a loaded block), the text table and the main
// window's message box (none: boxes are not shown). None is owned; all must
// outlive the form.
//
// Paths are UTF-8 with "/" separators; a block's Folder ends with "/". A line
// break in a message is CR LF. Results are kel::TErrorCode values.

#include "instrument/Records.h"
#include "tddata/DataBlockFile.h"
#include "tddata/LanguModul.h"

#include <string>
#include <vector>

namespace kel {

class TConfWeightForm;
class TLoadServices;
class TMainServices;

class TEditFileListForm {
public:
    TEditFileListForm(TLoadServices& services, const TConfWeightForm& weights, const TLangTable& texts = langTable(),
                      TMainServices* mainServices = nullptr);

    // As the free functions of DataBlockFile.h, with this form's texts and
    // message box.
    int ReadBlockFile(const std::string& fileName, TDataBlockHeader& header, TMeasFileNameList& list) const;
    int WriteBlockFile(const std::string& fileName, const TDataBlockHeader& header,
                       const TMeasFileNameList& list) const;
    int BlockToFileList(const TMultiFileDataStru& block, TDataBlockHeader& header, TMeasFileNameList& list) const;
    bool GetBlockExposure(const std::string& fileName, double& seconds) const;

    // Fills block from a data block file. block is cleared first; then:
    //   a failed read of the file: its code, after the box 288 with the
    //       code's text, CR LF and the file's name, the only box (the block
    //       file reader's own box 298 is not shown here);
    //   a member missing in the file's folder (looked up ignoring letter
    //       case when the exact name is missing): -9, box 289 with its path;
    //   a member whose header CRC differs from the entry's file id: -5, box
    //       290 with its path;
    //   a member's mask file that fails to load: -2, after the mask
    //       loader's box (the mask file and the reason), the only one;
    //   a member whose header cannot be read (or holds no samples): -1
    //       after every member was read, with the box 300 naming the first
    //       such member and its code (-14 for no samples), else nobody
    //       would say why the block does not load;
    //   a default weighting definition that does not fit the block: -1
    //       without a box of the loader's own.
    // On any failure the block is partly filled and its FileCount stays 0.
    // Per member, in entry order: FileName (as found in the folder),
    // ExposureMinutes from the entry, Valid := Active and MaskOn := Masked,
    // then the mask file (which sets MaskOn when it holds masks of the file).
    // TotalDuration sums Duration over all members, active or not. The
    // block is weighted with the default definition of its class (header
    // Kind 1: whole-body, else hand-arm). Success: FileCount := n,
    // FilesSummed := the active count, CurrentFile 0, Folder := the file's
    // folder ("./" for a name without one), SetName := the file's name, MinutesEntered true, Comment :=
    // the header's comment; 0.
    int LoadDataBlock(const std::string& fileName, TMultiFileDataStru& block) const;

    // ".mfl" (any case) goes to LoadDataBlock, whose result is returned
    // unchanged. Any other file is loaded as a measurement file with its
    // chain (TLoadData::LoadFileChain); a non-zero result is shown in the
    // shared error box with text 300, the code and the file name, unless
    // the loader has told it (a mask file's box).
    int LoadMeasFileOrBlock(const std::string& fileName, TMultiFileDataStru& block) const;

private:
    void showError(int textNumber, const std::string& name) const;

    TLoadServices& services_;
    const TConfWeightForm& weights_;
    const TLangTable& texts_;
    TMainServices* mainServices_;
};

// LoadMeasFileOrBlock that shows no box of its own: the texts of the boxes
// it would show (the loader's, the mask loader's, the block file's) are
// appended to `boxes` in order, for a caller that tells the failure in its
// own box (the project dialog's check) or tells only some (the open
// dialog's preview). On failure the last text is the one that names the
// failed file and the reason. Boxes of the weighting definitions' keeper
// still go to its own message box.
int LoadMeasFileOrBlockCollecting(const std::string& fileName, TMultiFileDataStru& block,
                                  const TConfWeightForm& weights, const TLangTable& texts,
                                  std::vector<std::string>& boxes);

} // namespace kel
