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

TOutputNamer namerOf(const TExportHost& host)
{
    return [&host](int kind, TDateTime start) { return host.OutputName(kind, start); };
}

// The log line of the DIAdem and KelScope exports. A KelScope failure that
// concerns another file than the source names both, the source first.
std::string exportLine(const std::string& file, int r, const std::string& outName, TExportHost& host,
                       bool kelScope)
{
    if (r == errOk)
        return file + Arrow + outName;
    if (r == errFileWrite || (kelScope && r == errFileMissing))
        return (kelScope && outName != file ? file : std::string()) + Arrow + outName + Stars + host.ErrorText(r);
    return file + Stars + host.ErrorText(r);
}

} // namespace

int ExportDiademFiles(const std::vector<std::string>& files, TExportHost& host)
{
    if (!destinationReady(host))
        return errGeneral;
    int result = errOk;
    for (const std::string& file : files) {
        std::string outName;
        const int r = TDiadem::ExportDiademFile(file, namerOf(host), outName);
        host.AddLog(exportLine(file, r, outName, host, false));
        host.AddLog(" ");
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
        const int r = ConvertVltFile(file, namerOf(host), host.DecimalSeparator(), outName, version);
        if (r == errOk) {
            host.AddLog(file + Arrow + outName);
            if (version >= 1021 && version <= 1099)
                host.AddLog(NewVltVersionText);
        } else {
            host.AddLog(file + "     ***** Error: " + host.ErrorText(r));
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
        const int r = modul.ExportLongTimeFile(file, namerOf(host), readTotals, outName);
        host.AddLog(exportLine(file, r, outName, host, true));
        host.AddLog(" ");
        if (r != errOk)
            result = r;
    }
    return result;
}

} // namespace kel
