#pragma once
// Inputs of the evaluate command beyond a list of meter files: a data block
// file (".mfl") opened as the main program opens it, and a weighting
// definition chosen by its identifier. Messages go to err.

#include "instrument/Records.h"

#include <iosfwd>
#include <string>

namespace kel {
class TConfWeightForm;
}

namespace kel::cli {

// True when the name has the extension ".mfl" (any case).
bool isBlockFile(const std::string& fileName);

// Loads the data block file with its member and mask files and weights it
// with the default definition of its class (TEditFileListForm::
// LoadDataBlock); the texts of the error boxes it shows go to err. Every
// active channel of a member is marked used, as the command does for its
// file lists. Result 0 or the loader's code.
int loadBlockFile(const std::string& fileName, TMultiFileDataStru& block, std::ostream& err);

// Marks every active channel among the first ChannelCount of each file of
// the block used and every other one unused: the command evaluates all that
// a file carries.
void useActiveChannels(TMultiFileDataStru& block);

// Index of the built-in weighting definition whose identifier is idText
// (decimal), -1 (said on err) when there is none.
int definitionIndex(const std::string& idText, const TConfWeightForm& weights, std::ostream& err);

// Applies the built-in weighting definition whose identifier is idText
// (decimal) to the block with TConfWeightForm::ApplyWeighting. Result 0, or
// errNormUnavailable for an identifier that is not a number or names no
// definition, or errNormMismatch when the definition is of another class than
// the block's first file.
int applyDefinition(const std::string& idText, TMultiFileDataStru& block, std::ostream& err);

} // namespace kel::cli
