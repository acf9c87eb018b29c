#pragma once
// TDateTime (days since 1899-12-30) as ISO 8601 local time with
// milliseconds, "YYYY-MM-DDTHH:MM:SS.mmm", rounded to whole milliseconds
// before it is split into fields (so 23:59:59.9996 becomes the next day's
// 00:00:00.000). Values outside the years 1..9999, NaN and infinities have
// no text (empty optional).

#include <optional>
#include <string>

namespace kel::cli {

std::optional<std::string> isoLocalTime(double dateTime);

} // namespace kel::cli
