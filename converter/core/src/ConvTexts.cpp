/*
 * Texts and names for the user: error texts by code, output file names made from a measurement's
 * start second, and the log messages about folders and the norm index.
 */
#include "kelconv/ConvTexts.h"

#include "instrument/CodeTables.h"
#include "kelconv/ConvSettings.h"
#include "kelconv/ExportIo.h"

#include "support/Format.h"

namespace kel {

std::string ErrorText(int code)
{
    // Codes missing here, such as -15, fall to the default and read "Error -15".
    switch (code) {
    case -1: return "(Error -1)";
    case -2: return "Error while reading file";
    case -3: return "Error while writing file";
    case -4: return "Error in file structure";
    case -5: return "File flawed";
    case -6: return "wrong file version, please update KelTransit";
    case -7: return "not enough memory available";
    case -8: return "User abort";
    case -9: return "File not present";
    case -10: return "Evaluation standard not available";
    case -11: return "not enough hard disk memory";
    case -12: return "Evaluation standard inapplicable for measurement type";
    case -13: return "Error while accessing MS-Word";
    case -14: return "No valid data available";
    case -16: return "Can not create subdirectory";
    case -17:
    case -18:
    case -19:
    case -20: return "(Error " + std::to_string(code) + ")";
    default: return "Error " + std::to_string(code);
    }
}

std::string WithTrailingSeparator(const std::string& folder)
{
    // An empty folder stays empty, so the output name has no folder.
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string MakeOutputName(int kind, TDateTime startTime, const std::string& destFolder)
{
    // An empty result means the start has no calendar date to name the output by.
    if (!HasCalendarDate(startTime))
        return {};
    const std::string n = FormatDateTime("yymmdd_hhnnss", startTime);
    const std::string d = WithTrailingSeparator(destFolder);
    // Kind 1 gets "_" before ".txt", kind 4 gets no extension, and an unknown kind gets ".txt".
    switch (kind) {
    case 1: return d + n + "_" + ".txt";
    case 2: return d + n + ".dat";
    case 3: return d + n + ".i16";
    case 4: return d + n;
    default: return d + n + ".txt";
    }
}

std::string DestinationMissingText(const std::string& destFolder)
{
    return "!!!!  Destination path not exist: \"" + destFolder + "\"";
}

std::string DestinationTooLongText(const std::string& destFolder)
{
    return "Destination path too long to be stored (at most 765 bytes): \"" + destFolder + "\"";
}

std::string SourceTooLongText(const std::string& sourceFolder)
{
    return "Source path too long to be stored (at most 765 bytes), not remembered: \"" + sourceFolder + "\"";
}

std::string UnknownNormIndexText(unsigned index)
{
    // Names the norm that replaces the unknown index, taken from A8NormNames at
    // DefaultA8NormIndex.
    return "!!!!  Unknown A(8) norm index in settings: " + std::to_string(index) + ", using: "
           + std::string(A8NormNames[DefaultA8NormIndex]);
}

} // namespace kel
