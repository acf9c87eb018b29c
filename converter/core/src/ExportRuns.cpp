/*
 * Runs the three batch exports (DIAdem, interval table, KelScope) over a list of files, logging
 * one line and a blank line per file. Each returns errOk, or the code of the last file that
 * failed, so one failure does not stop the rest of the list. Every run first checks the
 * destination. When it is missing, the run logs the host's message between blank lines and returns
 * errGeneral without touching any file. For each file, namerOf wraps the host's OutputName so a
 * start without a calendar date yields an empty name, and the resulting errFileStructure is then
 * explained in the log. exportLine chooses whether a failed line names the source, the output or
 * both.
 */
#include "kelconv/ExportRuns.h"

#include "kelconv/Diadem.h"
#include "kelconv/IntervalTable.h"
#include "support/ErrorCode.h"

namespace kel {
namespace {

constexpr const char* Arrow = "      ->  ";
constexpr const char* Stars = "     ***** ";

bool destinationReady(TExportHost& host)
{
    if (host.DestinationExists())
        return true;
    host.AddLog(" ");
    host.AddLog(host.DestinationMessage());
    host.AddLog(" ");
    return false;
}

// The host's output names. noDate is set when a start had no calendar date
// to name an output by (the export then refuses the file).
TOutputNamer namerOf(const TExportHost& host, bool& noDate)
{
    noDate = false;
    // The namer keeps references to host and noDate, so it must not outlive them. Each run makes a
    // new one for every file.
    return [&host, &noDate](int kind, TDateTime start) {
        if (!HasCalendarDate(start)) {
            noDate = true;
            return std::string();
        }
        return host.OutputName(kind, start);
    };
}

// The error text of a failed file, with the reason where the code alone
// does not tell it.
std::string errorText(int r, bool noDate, TExportHost& host)
{
    // Only a structure error that came from a missing date gets the extra reason; other structure
    // errors keep the host's text alone.
    return noDate && r == errFileStructure ? host.ErrorText(r) + ": " + NoCalendarDateText : host.ErrorText(r);
}

// The log line of the DIAdem and KelScope exports. A KelScope failure that
// concerns another file than the source names both, the source first.
std::string exportLine(const std::string& file, int r, const std::string& outName, TExportHost& host,
                       bool kelScope, bool noDate)
{
    if (r == errOk)
        return file + Arrow + outName;
    // A write failure names the output and omits the source, except in a KelScope export whose
    // output differs from the source. For example, a missing "a.vcd" beside "a.vlt" logs "a.vlt",
    // the arrow, "a.vcd", the stars and the error text. All other failures name the source only.
    if (r == errFileWrite || (kelScope && (r == errFileMissing || outName != file)))
        return (kelScope && outName != file ? file : std::string()) + Arrow + outName + Stars + host.ErrorText(r);
    return file + Stars + errorText(r, noDate, host);
}

} // namespace

int ExportDiademFiles(const std::vector<std::string>& files, TExportHost& host)
{
    if (!destinationReady(host))
        return errGeneral;
    int result = errOk;
    for (const std::string& file : files) {
        std::string outName;
        bool noDate = false;
        const int r = TDiadem::ExportDiademFile(file, namerOf(host, noDate), outName);
        host.AddLog(exportLine(file, r, outName, host, false, noDate));
        host.AddLog(" ");
        // A later success does not reset the result, so any failure in the list is reported.
        if (r != errOk)
            result = r;
    }
    return result;
}

int ConvertVltFiles(const std::vector<std::string>& files, TExportHost& host)
{
    if (!destinationReady(host))
        return errGeneral;
    int result = errOk;
    for (const std::string& file : files) {
        std::string outName;
        int version = 0;
        bool noDate = false;
        const int r = ConvertVltFile(file, namerOf(host, noDate), host.DecimalSeparator(), outName, version);
        if (r == errOk) {
            host.AddLog(file + Arrow + outName);
            // Recordings of versions 1021 to 1099 get an extra note after a successful conversion.
            if (version >= 1021 && version <= 1099)
                host.AddLog(NewVltVersionText);
        } else {
            host.AddLog(file + "     ***** Error: " + errorText(r, noDate, host));
            result = r;
        }
        host.AddLog(" ");
    }
    return result;
}

int ExportKelScopeFiles(const std::vector<std::string>& files, TExportHost& host, TKelScopeModul& modul,
                        const TTotalsReader& readTotals)
{
    if (!destinationReady(host))
        return errGeneral;
    int result = errOk;
    for (const std::string& file : files) {
        std::string outName;
        bool noDate = false;
        std::string baseName;
        const TOutputNamer namer = namerOf(host, noDate);
        const int r = modul.ExportLongTimeFile(
            file,
            [&](int kind, TDateTime start) { return baseName = namer(kind, start); }, readTotals, outName);
        if (r == errOk && outName != baseName)
            host.AddLog(OtherRecordingText + outName);
        // An end time without a calendar date is explained with its own text instead of the
        // general structure-error line.
        if (r == errFileStructure && modul.NoCalendarEnd)
            host.AddLog(file + Stars + host.ErrorText(r) + ": " + NoCalendarEndText);
        else
            host.AddLog(exportLine(file, r, outName, host, true, noDate));
        host.AddLog(" ");
        if (r != errOk)
            result = r;
    }
    return result;
}

} // namespace kel
