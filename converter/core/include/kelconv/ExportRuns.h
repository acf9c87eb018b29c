#pragma once
// The list drivers of the converter's exports: each converts the chosen
// files one after the other into the destination folder and reports every
// file in the run log. A failure is logged and the run goes on with the
// next file.
//
// Log lines (F the source file, O the output, E the error text of code r):
//   DIAdem, KelScope  r = 0: F "      ->  " O
//                     r = -2: F "     ***** " E
//                     r = -3: "      ->  " O "     ***** " E; for KelScope
//                     (also -9, O then the missing .vcd file) F first
//                     when O is another file
//                     other:  F "     ***** " E (a .vmd file without
//                     samples: -14; a start without calendar date: -4
//                     with ": " NoCalendarDateText after E; a KelScope
//                     end without one: NoCalendarEndText)
//                     KelScope into the "_k" folder of a recording whose
//                     start second another's folder has: OtherRecordingText
//                     and the folder before the line
//   interval tables   r = 0: F "      ->  " O, and for versions 1021..1099
//                     the line NewVltVersionText; else F "     ***** Error: " E
//                     (with the calendar reason as above)
// each followed by a line " ". Without a destination folder the log gets
// " ", the destination message and " ", and nothing is read.
//
// Results: errOk when every file was converted; errGeneral (-1) without a
// destination folder; otherwise the code of the last file that failed, so
// that an unattended run can end with a failure status.

#include "instrument/Encoding.h"
#include "kelconv/KelScope.h"

#include <string>
#include <vector>

namespace kel {

inline constexpr const char* OtherRecordingText =
    "!!!!  Same start time as another recording's export, written as: ";
inline constexpr const char* NewVltVersionText =
    "***** new .vlt file version! - new items not available, please update KelTransit !!!!";

// What the exports need of the converter's main window.
class TExportHost {
public:
    virtual ~TExportHost() = default;
    virtual void AddLog(const std::string& line) = 0;
    virtual bool DestinationExists() const = 0;
    // "!!!!  Destination path not exist: " and the folder in double quotes.
    virtual std::string DestinationMessage() const = 0;
    virtual std::string ErrorText(int code) const = 0;
    // The output name of a kind for a measurement start, in the destination
    // folder.
    virtual std::string OutputName(int kind, TDateTime startTime) const = 0;
    virtual char DecimalSeparator() const = 0;
};

int ExportDiademFiles(const std::vector<std::string>& files, TExportHost& host);
int ConvertVltFiles(const std::vector<std::string>& files, TExportHost& host);
int ExportKelScopeFiles(const std::vector<std::string>& files, TExportHost& host, TKelScopeModul& modul,
                        const TTotalsReader& readTotals);

} // namespace kel
