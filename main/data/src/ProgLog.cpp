/*
 * Keeps the program log when the enabled callback allows it. StartProgLog fixes the log path and
 * writes a starred header. WriteProgLog appends a line, and it needs StartProgLog to have set the
 * path first, otherwise it returns errFileWrite. Text is written in Windows-1252 with CRLF line
 * ends.
 */
#include "tddata/ProgLog.h"

#include "support/AtomicFile.h"
#include "support/Cp1252.h"
#include "support/ErrorCode.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace kel {

namespace {

// Appends to an existing file; a short write counts as a failure.
int appendToFile(const std::filesystem::path& file, std::string_view bytes)
{
    // Without O_CREAT the file must already exist, so a missing log is a write failure.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return errFileWrite;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. A write of zero bytes is treated as a failure, so the
        // loop cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return errFileWrite;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 ? errOk : errFileWrite;
}

} // namespace

std::string ProgLogHeader(TDateTime now, std::string_view dateFormat, std::string_view timeFormat,
                          const TDateTimeSeparators& separators)
{
    const std::string stars37(37, '*');
    // The header is two lines of 37 stars, the start line with date and time, and a line of 15
    // stars.
    return stars37 + "\r\n" + stars37 + "\r\n" + "Start ProgLog:  " + FormatDateTime(dateFormat, now, separators) +
           "   " + FormatDateTime(timeFormat, now, separators) + "\r\n" + std::string(15, '*') + "\r\n";
}

TProgLog::TProgLog(std::function<bool()> enabled) : enabled_(std::move(enabled)) {}

int TProgLog::StartProgLog(const std::filesystem::path& programFolder, TDateTime now, std::string_view dateFormat,
                           std::string_view timeFormat, const TDateTimeSeparators& separators)
{
    // The callback is asked on every call, so logging can be switched on or off while running.
    if (!enabled_ || !enabled_())
        return errOk;
    logFileName_ = programFolder / ProgLogFileName;
    const std::string header = utf8ToCp1252(ProgLogHeader(now, dateFormat, timeFormat, separators));
    // If replacing the file fails, the header is appended to the existing log instead.
    if (writeFileAtomically(logFileName_, header) == errOk)
        return errOk;
    return appendToFile(logFileName_, header);
}

int TProgLog::WriteProgLog(const std::string& line)
{
    if (!enabled_ || !enabled_())
        return errOk;
    if (logFileName_.empty())
        return errFileWrite;
    return appendToFile(logFileName_, utf8ToCp1252(line) + "\r\n");
}

} // namespace kel
