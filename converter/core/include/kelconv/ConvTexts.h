#pragma once
// The converter's fixed English texts and the names of its output files.

#include "instrument/Encoding.h"

#include <cstdint>
#include <string>

namespace kel {

// Text of a result code: the codes -1..-14 and -16..-20 have fixed texts
// ("Error while reading file", ...); every other code, 0 included, gives
// "Error " followed by the signed code ("Error -21", "Error 0").
std::string ErrorText(int code);

// Output file name from the start of a measurement: N = "yymmdd_hhnnss",
// D = destFolder with a trailing "/".
//   kind 0: D N ".txt"   1: D N "_.txt"   2: D N ".dat"   3: D N ".i16"
//   kind 4: D N (a folder); any other kind as kind 0.
// A start without calendar date (HasCalendarDate, ExportIo.h) has no N:
// the result is then empty, never a bare extension.
std::string MakeOutputName(int kind, TDateTime startTime, const std::string& destFolder);

// "!!!!  Destination path not exist: " and the folder in double quotes.
std::string DestinationMissingText(const std::string& destFolder);

// The word of the setup dialog for a folder the settings cannot keep whole:
// "Destination path too long to be stored (at most 765 bytes): " and the
// folder in double quotes.
std::string DestinationTooLongText(const std::string& destFolder);

// The log line for the folder of files chosen to open that the settings
// file cannot keep whole: "Source path too long to be stored (at most 765
// bytes), not remembered: " and the folder in double quotes.
std::string SourceTooLongText(const std::string& sourceFolder);

// The start-up line for a settings file whose A(8) norm index names no
// regulation: "!!!!  Unknown A(8) norm index in settings: " index ", using: "
// and the default regulation's name.
std::string UnknownNormIndexText(unsigned index);

// The folder with a trailing "/" (an empty folder stays empty).
std::string WithTrailingSeparator(const std::string& folder);

} // namespace kel
