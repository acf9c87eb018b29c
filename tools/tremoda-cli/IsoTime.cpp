/*
 * Converts a TDateTime value to ISO 8601 text using std::chrono calendar arithmetic, with
 * 1899-12-30 as day zero.
 */
#include "IsoTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace kel::cli {

std::optional<std::string> isoLocalTime(double dateTime)
{
    // 0001-01-01 is day -693593, 10000-01-01 day 2958466.
    if (!std::isfinite(dateTime) || dateTime < -693593.0 || dateTime >= 2958466.0)
        return std::nullopt;
    using namespace std::chrono;
    // The value is rounded to whole milliseconds before it is split; -0.25 gives -21600000 ms,
    // which is day 0 with a remainder of -21600000, corrected to day -1 at 64800000 ms, so
    // 1899-12-29T18:00:00.000.
    const auto ms = static_cast<int64_t>(std::llround(dateTime * 86400000.0));
    int64_t days = ms / 86400000;
    int64_t msOfDay = ms % 86400000;
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --days;
    }
    const year_month_day ymd{sys_days{year{1899} / 12 / 30} + std::chrono::days{days}};
    // Rounding can still carry a value just below day 2958466 into the year 10000, which is
    // rejected here.
    if (int(ymd.year()) > 9999)
        return std::nullopt;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%03d", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(msOfDay / 3600000), int(msOfDay / 60000 % 60), int(msOfDay / 1000 % 60),
                  int(msOfDay % 1000));
    return std::string(buf);
}

} // namespace kel::cli
