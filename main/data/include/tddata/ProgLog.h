#pragma once
// The program log: an optional step log "tremoda.log" in the program folder
// that the report steps write into. It is written only while the setting
// LogFile of section Global is non-zero; the main window holds that setting
// (TMainForm::LogEnabled) and hands it in as the `enabled` callback, which
// every call asks again.
//
// The file is 8-bit text (Windows-1252; a character outside it becomes "?"),
// lines end with CR LF. Lines given are UTF-8.
//
// A failing log never stops the program: every call returns a result code
// (errOk, or errFileWrite when the file cannot be created, replaced or
// appended to - a read-only program folder, a locked file) and throws
// nothing; the caller decides whether to say so.

#include "support/Format.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace kel {

// The file name of the log in the program folder.
inline constexpr const char* ProgLogFileName = "tremoda.log";

// The four header lines of a new log, each ending with CR LF: 37 asterisks;
// 37 asterisks; "Start ProgLog:  " + the date (dateFormat) + three blanks +
// the time (timeFormat); 15 asterisks. Patterns as FormatDateTime.
std::string ProgLogHeader(TDateTime now, std::string_view dateFormat, std::string_view timeFormat,
                          const TDateTimeSeparators& separators = {});

class TProgLog {
public:
    explicit TProgLog(std::function<bool()> enabled);

    // Only when enabled: LogFileName := programFolder / "tremoda.log"; the
    // old log is replaced by one holding the header lines (written to a
    // temporary file and renamed over it); when it cannot be replaced, the
    // header lines are appended to the old log. Disabled: errOk, nothing
    // touched.
    int StartProgLog(const std::filesystem::path& programFolder, TDateTime now, std::string_view dateFormat,
                     std::string_view timeFormat, const TDateTimeSeparators& separators = {});

    // Only when enabled: appends line + CR LF to the log (which must exist:
    // a log that was never started or was removed gives errFileWrite).
    int WriteProgLog(const std::string& line);

    // The full name of the log; empty until StartProgLog ran enabled.
    const std::filesystem::path& LogFileName() const { return logFileName_; }

private:
    std::function<bool()> enabled_;
    std::filesystem::path logFileName_;
};

} // namespace kel
