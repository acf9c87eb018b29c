/*
 * Connects a TKennValCore to the batch export functions. Log lines, destination checks, error
 * texts, output names and folder settings are all passed through to the core. Each export except
 * ConvertVcdFiles first calls BeginOutputRun on the core, which clears the names given out so far
 * and removes dead temporaries. It then hands the host itself to the exporter. ConvertVcdFiles
 * needs no such call because the core's own ConvertVcdFiles calls BeginOutputRun.
 * ReadKelScopeTotals reads one .vcd file and copies each channel's second-set values into the
 * totals that the KelScope export asks for.
 */
#include "kelconv/KennValBatch.h"

#include "kelconv/ConvTexts.h"
#include "kelconv/VcdFile.h"
#include "support/ErrorCode.h"

namespace kel {

int ReadKelScopeTotals(const std::string& vcdName, TKelScopeTotals& totals)
{
    TVcdRecord vcd;
    // A failed read returns its code and leaves totals untouched.
    const int r = ReadVcdFile(vcdName, vcd);
    if (r != errOk)
        return r;
    // Channel k of totals takes SecondSet[k]. The order of the braces fixes each total's field
    // order: A, B, C, KBF max, KBF Tm, overload share, overloaded flag, D.
    for (std::size_t k = 0; k < totals.size(); ++k) {
        const TVcdValueBlock& b = vcd.SecondSet[k];
        totals[k] = {b.ValueA, b.ValueB, b.ValueC, b.KBFmax, b.KBFTm, b.OverloadShare, b.Overloaded, b.ValueD};
    }
    return errOk;
}

void TKennValBatchHost::AddLog(const std::string& line) { core_.AddLog(line); }
bool TKennValBatchHost::DestinationExists() const { return core_.DestinationExists(); }
std::string TKennValBatchHost::DestinationMessage() const { return DestinationMissingText(core_.Settings.DestFolder); }
std::string TKennValBatchHost::ErrorText(int code) const { return kel::ErrorText(code); }

std::string TKennValBatchHost::OutputName(int kind, TDateTime startTime) const
{
    const std::string name = MakeOutputName(kind, startTime, core_.Settings.DestFolder);
    // A KelScope folder is chosen by the recording it holds (KelScope.h): a
    // second recording of the same second gets "_2" in this run and in any
    // later one, and the same recording finds its own folder again.
    if (name.empty() || kind == OutKelScopeFolder)
        return name;
    // Any other kind goes through the core's run-wide name set: a name already given out since
    // BeginOutputRun gets "_2", "_3" and so on before its extension.
    return core_.UniqueOutputName(name);
}

char TKennValBatchHost::DecimalSeparator() const { return core_.DecimalSeparator; }
std::vector<std::string> TKennValBatchHost::LogLines() const { return core_.Log; }
void TKennValBatchHost::SetSourceFolder(const std::string& folder) { core_.Settings.SourceFolder = folder; }
void TKennValBatchHost::SetDestFolder(const std::string& folder) { core_.Settings.DestFolder = folder; }

int TKennValBatchHost::ExportDiademFiles(const std::vector<std::string>& files)
{
    core_.BeginOutputRun();
    return kel::ExportDiademFiles(files, *this);
}

int TKennValBatchHost::ConvertVcdFiles(const std::vector<std::string>& files, bool echo)
{
    return core_.ConvertVcdFiles(files, echo);
}

int TKennValBatchHost::ConvertVltFiles(const std::vector<std::string>& files)
{
    core_.BeginOutputRun();
    return kel::ConvertVltFiles(files, *this);
}

int TKennValBatchHost::ExportKelScopeFiles(const std::vector<std::string>& files)
{
    core_.BeginOutputRun();
    // The modul is local, so every export call starts with a fresh one.
    TKelScopeModul modul;
    return kel::ExportKelScopeFiles(files, *this, modul, ReadKelScopeTotals);
}

} // namespace kel
