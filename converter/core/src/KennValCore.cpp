#include "kelconv/KennValCore.h"

#include "kelconv/ConvTexts.h"
#include "kelconv/ExportIo.h"
#include "kelconv/KelScope.h"
#include "kelconv/KennValBatch.h"
#include "kelconv/VcdSummary.h"

#include "instrument/CodeTables.h"
#include "support/AtomicFile.h"
#include "support/ErrorCode.h"

#include <algorithm>
#include <cctype>

namespace kel {

TKennValCore::TKennValCore() : block_(std::make_unique<TConvMultiFileDataStru>()) {}

void TKennValCore::Start(const ProgramFolder& programFolder)
{
    ConfigFile = programFolder.programFile(".cfg");
    // Settings and log of an earlier, killed run may have left temporaries.
    removeDeadTemporaries(ConfigFile.parent_path());
    Settings = TConvSettings{};
    Settings.DestFolder = programFolder.folderText();
    LoadConfig();
    // An index no regulation has would leave the setup list empty and the
    // summaries without their A(8) block.
    const unsigned storedNorm = Settings.NormIndex;
    if (storedNorm >= A8NormNames.size())
        Settings.NormIndex = DefaultA8NormIndex;
    ClearLog();
    if (storedNorm >= A8NormNames.size()) {
        AddLog(" ");
        AddLog(UnknownNormIndexText(storedNorm));
    }
    if (!DestinationExists()) {
        AddLog(" ");
        AddLog(DestinationMissingText(Settings.DestFolder));
    }
}

int TKennValCore::LoadConfig() { return kel::LoadConfig(ConfigFile, Settings); }

int TKennValCore::SaveConfig()
{
    const int r = kel::SaveConfig(ConfigFile, Settings);
    if (r != errOk)
        AddLog("!!!!  Settings not saved: \"" + ConfigFile.string() + "\"  **** " + ErrorText(r));
    return r;
}

int TKennValCore::ApplySetup(const std::string& destFolder, uint8_t normIndex)
{
    if (destFolder == Settings.DestFolder && normIndex == Settings.NormIndex)
        return 0;
    Settings.DestFolder = destFolder;
    Settings.NormIndex = normIndex;
    SaveConfig();
    return 1;
}

bool TKennValCore::DestinationExists() const
{
    std::error_code ec;
    return !Settings.DestFolder.empty() && std::filesystem::is_directory(Settings.DestFolder, ec);
}

void TKennValCore::AddLog(const std::string& line)
{
    Log.push_back(line);
    if (OnLog)
        OnLog(line);
}

void TKennValCore::ClearLog() { Log.clear(); }

int TKennValCore::ConvertChosenFiles(const std::vector<std::string>& files)
{
    if (files.empty())
        return errOk;
    TakeSourceFolder(files);
    const std::filesystem::path first(files.front());
    std::string ext = first.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    if (ext == ".VLT") {
        TKennValBatchHost host(*this);
        return host.ConvertVltFiles(files);
    }
    return ConvertVcdFiles(files, true);
}

void TKennValCore::TakeSourceFolder(const std::vector<std::string>& files)
{
    if (files.empty())
        return;
    const std::string folder = std::filesystem::path(files.front()).parent_path().string();
    // A folder the settings file would cut is not remembered: the next open
    // starts in the folder before, never in a cut one nobody chose.
    if (folder != Settings.SourceFolder && !ConvFolderFits(folder)) {
        AddLog(SourceTooLongText(folder));
        return;
    }
    if (folder != Settings.SourceFolder) {
        Settings.SourceFolder = folder;
        SaveConfig();
    }
}

void TKennValCore::BeginOutputRun()
{
    namesThisRun_.clear();
    // What a killed run was writing there; a living run's files are locked.
    // (Hidden folders that older versions built KelScope folders in are left
    // alone: a killed one may hold the only copy of a user's entries.)
    if (!Settings.DestFolder.empty())
        removeDeadTemporaries(Settings.DestFolder);
}

std::string TKennValCore::UniqueOutputName(const std::string& name)
{
    if (namesThisRun_.insert(name).second)
        return name;
    const std::filesystem::path p(name);
    const std::string stem = (p.parent_path() / p.stem()).string();
    const std::string ext = p.extension().string();
    for (int k = 2;; ++k) {
        std::string candidate = stem + "_" + std::to_string(k) + ext;
        if (namesThisRun_.insert(candidate).second) {
            AddLog("!!!!  Same start time as an earlier file of this run, written as: " + candidate);
            return candidate;
        }
    }
}

int TKennValCore::ConvertVcdFiles(const std::vector<std::string>& files, bool echo)
{
    int result = errOk;
    BeginOutputRun();
    const bool haveDest = DestinationExists();
    if (!haveDest) {
        AddLog(" ");
        AddLog(DestinationMissingText(Settings.DestFolder));
        AddLog(" ");
    }
    for (const std::string& f : files) {
        TVcdRecord vcd;
        const int r = ReadVcdFile(f, vcd);
        if (r != errOk) {
            AddLog(f + "  **** " + ErrorText(r));
            AddLog(" ");
            result = r;
            continue;
        }
        // The summary is named and dated by the start: without a calendar
        // date it would be a nameless hidden ".txt".
        if (!HasCalendarDate(vcd.StartTime)) {
            AddLog(f + "  **** " + ErrorText(errFileStructure) + ": " + NoCalendarDateText);
            AddLog(" ");
            result = errFileStructure;
            continue;
        }
        const std::vector<std::string> lines =
            BuildSummaryLines(f, vcd, Settings.NormIndex, DecimalSeparator, *block_);
        if (haveDest) {
            const std::string out = UniqueOutputName(MakeOutputName(0, vcd.StartTime, Settings.DestFolder));
            if (writeFileAtomically(out, EncodeTextLines(lines)) != errOk) {
                AddLog("      ->  " + out + "  **** " + ErrorText(errFileWrite));
                return errFileWrite;
            }
            AddLog(f + "      ->  " + out);
        } else {
            AddLog(f);
        }
        if (echo) {
            for (std::size_t i = 1; i < lines.size(); ++i)
                AddLog(lines[i]);
        }
        AddLog(" ");
    }
    return result;
}

} // namespace kel
