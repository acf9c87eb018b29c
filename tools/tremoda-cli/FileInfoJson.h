#pragma once
// The JSON object of one TMeasFileInfo, shared by the commands that print
// measurement files. Times are ISO 8601 local time (null when out of range).
#include "Json.h"

#include "instrument/Records.h"

namespace kel::cli {

void writeMeasFileInfo(JsonWriter& w, const TMeasFileInfo& f);

} // namespace kel::cli
