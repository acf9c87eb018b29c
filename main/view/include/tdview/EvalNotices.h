#pragma once
// What the evaluation road tells the user about a file beyond its result
// code: texts of the message boxes, and the checks that decide when one is
// shown. Boxes go through TMainServices; null shows none.

#include "instrument/Records.h"

#include <cstdint>
#include <string>

namespace kel {

class TMainServices;

// The box of a file held in memory whose axis weighting has no magnitude
// response (HasWeightingResponse): such files are weighted in the frequency
// domain only, so they cannot be evaluated with it.
std::string NoWeightingResponseText(uint8_t weightingCode, const std::string& fileName);

// Before file `index` of block (read directly, not weighted by the meter)
// is evaluated: the first weighting of `weightings` without a response
// shows NoWeightingResponseText in an error box and gives
// errNormUnavailable (-10); else errOk. Files the frequency-domain path does
// not weight always give errOk.
int CheckWeightingResponses(const TMultiFileDataStru& block, int index, const uint8_t* weightings, int count,
                            TMainServices* mainServices);

} // namespace kel
