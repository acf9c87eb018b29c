#include "tdview/CursGraph.h"

#include "support/Format.h"
#include "tddata/TimeBook.h"
#include "tddata/Utility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

std::string clockFields(long long hours, int minutes, int seconds, int ms)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%2lld:%2d:%2d.%3d", hours, minutes, seconds, ms);
    std::string s(buf);
    std::replace(s.begin(), s.end(), ' ', '0');
    return s;
}

} // namespace

std::string CursorClockText(TDateTime t)
{
    TDateTimeFields f;
    if (!DecodeDateTime(t, f))
        return clockFields(0, 0, 0, 0);
    return clockFields(f.hour, f.minute, f.second, f.millisecond);
}

std::string CursorDurationText(double seconds)
{
    if (!std::isfinite(seconds))
        return {};
    // Whole milliseconds first, so 59.9996 s carries into the minute
    // instead of showing 60 seconds.
    const long long ms = std::llround(std::abs(seconds) * 1000.0);
    return clockFields(ms / 3600000, static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                       static_cast<int>(ms % 1000));
}

void SetCursorGraphReadout(TCursorDataList& list, int32_t c, double x, double y, char decimalSeparator,
                           bool timeOfDay, TDateTime clock)
{
    if (c < 0 || c > 1)
        return;
    if (!timeOfDay) {
        SetCursorReadout(list, c, x, y, decimalSeparator);
        return;
    }
    const auto other = static_cast<std::size_t>(1 - c);
    const std::string delta =
        list.X[other].Valid ? CursorDurationText(list.X[other].Value - x) : std::string();
    SetCursorReadout(list, c, x, y, decimalSeparator, CursorClockText(clock), delta);
}

TCursGridMode CursGridModeOf(int32_t standardCode, int32_t measKind, int32_t standardQuantity, bool level)
{
    TCursGridMode m;
    m.EvMode = standardCode == CursEvStandardCode;
    m.Building = measKind == 5;
    m.Velocity = standardQuantity == 2 && !m.EvMode;
    m.Level = level;
    return m;
}

std::vector<std::string> CursGridRowCaptions(const TCursGridMode& mode)
{
    std::vector<std::string> rows(mode.EvMode ? 8 : 10);
    rows[1] = mode.Velocity ? "v_w" : "a_w";
    if (!mode.Level) {
        rows[4] = mode.Velocity ? "| v(t)_max |" : "| a(t)_max |";
        rows[5] = mode.Velocity ? "t_v(t)_max" : "t_a(t)_max";
    }
    if (mode.EvMode) {
        rows[2] = "a_ws";
        rows[3] = "t_a_ws";
        rows[6] = "E_v";
        rows[7] = "t_e";
    } else if (mode.Building) {
        rows[2] = "PPV";
        rows[3] = "t_PPV";
    } else {
        rows[2] = "MTVV";
        rows[3] = "t_MTVV";
        rows[6] = "VDV";
        rows[7] = "VDV/(a_w*T^1/4)";
        rows[8] = "MtVV/a_w";
        rows[9] = "Crest";
    }
    return rows;
}

std::optional<TCursRange> ClipCursorRange(double x0, double x1, double total)
{
    if (!std::isfinite(x0) || !std::isfinite(x1))
        return std::nullopt;
    TCursRange r{std::min(x0, x1), std::max(x0, x1)};
    if (r.T1 < 0.0 || r.T0 > total)
        return std::nullopt;
    r.T0 = std::max(r.T0, 0.0);
    r.T1 = std::min(r.T1, total);
    return r;
}

std::optional<TCursRangePos> LocateCursorRange(const TMultiFileDataStru& block, bool level, const TCursRange& r)
{
    TCursRangePos p;
    int32_t global = 0;
    const bool startFound = LocateTime(block, level, global, r.T0, p.StartIndex, p.StartFile);
    const bool endFound = LocateTime(block, !level, global, r.T1, p.EndIndex, p.EndFile);
    if (level) {
        if (!startFound || !endFound)
            return std::nullopt;
        if (p.StartFile > p.EndFile || (p.StartFile == p.EndFile && p.StartIndex > p.EndIndex))
            return std::nullopt;
    } else if (!startFound && !endFound) {
        return std::nullopt;
    }
    return p;
}

void RestrictBlockToRange(TMultiFileDataStru& w, const TCursRange& r, const TCursRangePos& p)
{
    const int32_t n = std::clamp(w.FileCount, 0, TMultiFileDataStru::FileCapacity);
    for (int32_t k = 0; k < n; ++k) {
        if (k < p.StartFile || k > p.EndFile)
            w.Files[static_cast<std::size_t>(k)].Valid = false;
    }
    if (p.StartFile >= 0 && p.StartFile < n && p.EndFile >= 0 && p.EndFile < n) {
        TMeasFileInfo& first = w.Files[static_cast<std::size_t>(p.StartFile)];
        TMeasFileInfo& last = w.Files[static_cast<std::size_t>(p.EndFile)];
        if (p.StartFile == p.EndFile) {
            first.Duration = r.T1 - r.T0;
        } else {
            first.Duration = first.EndSec - r.T0;
            last.Duration = r.T1 - last.StartSec;
        }
        for (int32_t k = p.StartFile; k <= p.EndFile; ++k) {
            TMeasFileInfo& f = w.Files[static_cast<std::size_t>(k)];
            f.ExposureTime = f.Duration;
        }
    }
    w.ExposureTime = 0.0;
    w.TotalDuration = r.T1 - r.T0;
}

void CursorFileSampleRange(const TMultiFileDataStru& w, const TCursRangePos& p, int32_t k, int32_t& first,
                           int32_t& last)
{
    first = k == p.StartFile ? p.StartIndex : 0;
    if (k == p.EndFile) {
        last = p.EndIndex;
    } else {
        const int32_t n = std::clamp(w.FileCount, 0, TMultiFileDataStru::FileCapacity);
        last = k >= 0 && k < n ? std::max(w.Files[static_cast<std::size_t>(k)].UsedSamples - 1, 0) : 0;
    }
}

} // namespace kel
