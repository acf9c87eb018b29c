#pragma once
// The summary text of one characteristic-value file: header lines, one
// TAB-separated line per channel, and the daily exposure A(8) or VDV(8h)
// evaluated with TCalcA8 on a one-file data block.
//
// Lines are UTF-8 inside; on disk the text is Windows-1252 with CR LF after
// every line (EncodeTextLines). Numbers use the decimal separator given.

#include "kelconv/VcdFile.h"

#include "instrument/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// Turns one file into the one-file data block the A(8) unit evaluates: file 0
// and the summary channels get the present second-set blocks in order
// (X1 Y1 Z1 only for hand-arm files), with their directions and, in the
// summary channels, a_w (value A) and VDV (value C); exposure time 8 h,
// duration the file's, the regulation normIndex. The block is reused from
// file to file: every field the evaluation reads is set here, except the
// channels' Used flags (BuildSummaryLines sets those).
void FillEvalSettings(const TVcdRecord& vcd, uint8_t normIndex, TConvMultiFileDataStru& multi);

// The summary lines of file `fileName` (line 0 is the name as given). Sets
// the Used flags, fills `multi` and evaluates the exposure on it; the A(8)
// lines follow when the evaluation succeeds and a sensor is present.
std::vector<std::string> BuildSummaryLines(const std::string& fileName, const TVcdRecord& vcd, uint8_t normIndex,
                                           char decimalSeparator, TConvMultiFileDataStru& multi);

// Windows-1252 bytes, each line followed by CR LF.
std::string EncodeTextLines(const std::vector<std::string>& lines);

} // namespace kel
