#pragma once
// The text report of a data block that the data block information window
// shows: name, folder, duration, channels, kind, weighting, exposure and,
// per valid file, its time range, masks and exposure time. Widget-free so
// that the lines can be checked without a window.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <string>
#include <vector>

namespace kel {

class TDataModul;

// The report's lines in order (UTF-8, no line ends). The captions, the kind
// text and the numbers of `block` (numbers in the general format with 5
// significant digits and dataModul.DecimalSeparator); the weighting name,
// the axis weightings and Ti are those of dataModul.CurData, which is the
// block the report is asked for in the program. Mask intervals beyond the
// record's capacity (20) are not listed.
std::vector<std::string> FileInfoReportLines(const TDataModul& dataModul, const TMultiFileDataStru& block,
                                             const TLangTable& texts = langTable());

} // namespace kel
