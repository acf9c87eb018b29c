#pragma once
// The converter's main-window core (TKennValCore) as the host of the exports
// and of the unattended run: its log, its folders, its texts and its output
// names. The window's menus and the command line use the same object, so a
// file converted either way gives the same outputs and log lines.

#include "kelconv/CommandLine.h"
#include "kelconv/ExportRuns.h"
#include "kelconv/KelScope.h"
#include "kelconv/KennValCore.h"

#include <string>
#include <vector>

namespace kel {

// The overall values of a .vcd file's second set, by channel number. Result
// as ReadVcdFile.
int ReadKelScopeTotals(const std::string& vcdName, TKelScopeTotals& totals);

class TKennValBatchHost : public TBatchHost {
public:
    explicit TKennValBatchHost(TKennValCore& core) : core_(core) {}

    void AddLog(const std::string& line) override;
    bool DestinationExists() const override;
    std::string DestinationMessage() const override;
    std::string ErrorText(int code) const override;
    std::string OutputName(int kind, TDateTime startTime) const override;
    char DecimalSeparator() const override;

    std::vector<std::string> LogLines() const override;
    void SetSourceFolder(const std::string& folder) override;
    void SetDestFolder(const std::string& folder) override;
    int ExportDiademFiles(const std::vector<std::string>& files) override;
    int ConvertVcdFiles(const std::vector<std::string>& files, bool echo) override;

    int ConvertVltFiles(const std::vector<std::string>& files);
    int ExportKelScopeFiles(const std::vector<std::string>& files);

private:
    TKennValCore& core_;
};

} // namespace kel
