#pragma once
// What the evaluation road tells the user about a file beyond its result
// code: texts of the message boxes, and the checks that decide when one is
// shown. Boxes go through TMainServices; null shows none.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"

#include <cstdint>
#include <string>

namespace kel {

class TDataModul;
class TMainServices;
class TProgLog;

// The box of a file held in memory whose axis weighting has no magnitude
// response (HasWeightingResponse): such files are weighted in the frequency
// domain only, so they cannot be evaluated with it.
// Texts 3005 and 3006.
std::string NoWeightingResponseText(uint8_t weightingCode, const std::string& fileName,
                                    const TLangTable& texts = langTable());

// Before file `index` of block (read directly, not weighted by the meter)
// is evaluated: the first weighting of `weightings` without a response
// shows NoWeightingResponseText in an error box and gives
// errNormUnavailable (-10); else errOk. Files the frequency-domain path does
// not weight always give errOk.
int CheckWeightingResponses(const TMultiFileDataStru& block, int index, const uint8_t* weightings, int count,
                            TMainServices* mainServices, const TLangTable& texts = langTable());

// A file whose data end before the count its header announces
// (AnnouncedSamples above SampleCount): it is evaluated as far as it goes.
bool IsTruncated(const TMeasFileInfo& file);

// The measured duration in s the header announces, (AnnouncedSamples -
// PreSamples - PostSamples) * SampleInterval, 0 when negative; Duration is
// the one the file holds.
double AnnouncedDuration(const TMeasFileInfo& file);

// What happens to the data of a truncated file: evaluated (the evaluation
// road) or only shown (a block's raw signals, "Datenblock laden").
enum class TTruncatedUse { Evaluated, Shown };

// The one box of a block with truncated valid files, before it is evaluated
// or shown (the loader itself tells nothing about them): text 3007
// (evaluated) or 3550 (shown), then one paragraph per file with its path and
// both durations (text 3008, data's duration format and texts). Empty when
// no valid file is truncated.
std::string TruncatedFilesText(const TDataModul& data, const TMultiFileDataStru& block,
                               TTruncatedUse use = TTruncatedUse::Evaluated);

// The program log's line of one truncated file.
std::string TruncatedFileLogLine(const TDataModul& data, const TMultiFileDataStru& block, const TMeasFileInfo& file);

// Shows TruncatedFilesText in a warning box (OK) and writes one log line per
// truncated valid file; nothing when there is none. Either target may be null.
void ReportTruncatedFiles(const TDataModul& data, const TMultiFileDataStru& block, TMainServices* mainServices,
                          TProgLog* progLog, TTruncatedUse use = TTruncatedUse::Evaluated);

} // namespace kel
