/*
 * Builds what a cursor graph shows: cursor readouts as clock time and duration, the captions and
 * cells of a grid of characteristic values, and a text for the span between the two cursors.
 * CalcCursorRangeValues clips that span to the block's time axis and finds its start and end
 * samples. It then changes the block in place: files outside the span become invalid and the edge
 * files' durations are cut before the per-channel range calculation and the block summary run.
 * CursGridValues reads the summed channel data into cells, and CursGridRowQuantity and
 * CursGridRowCaptions assign the same quantity to each row.
 */
#include "tdview/CursGraph.h"

#include "instrument/KennValRows.h"
#include "support/ErrorCode.h"
#include "support/Format.h"
#include "tddata/DataModul.h"
#include "tddata/TimeBook.h"
#include "tddata/Utility.h"
#include "tdeval/BlockSummary.h"
#include "tdeval/Calc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

std::string clockFields(long long hours, int minutes, int seconds, int ms)
{
    char buf[48];
    // The fields are padded with spaces, and every space then becomes a zero, so 1, 2, 3, 4 gives
    // "01:02:03.004". Hours above 99 simply widen the text.
    std::snprintf(buf, sizeof buf, "%2lld:%2d:%2d.%3d", hours, minutes, seconds, ms);
    std::string s(buf);
    std::replace(s.begin(), s.end(), ' ', '0');
    return s;
}

// The table's symbol for a quantity, "" where the table carries none.
std::string tableSymbol(const std::vector<TKennValRow>& table, TKennQuantity quantity)
{
    const TKennValRow* row = FindKennValQuantity(table, quantity);
    return row != nullptr ? std::string(row->Symbol) : std::string();
}

} // namespace

std::string CursorClockText(TDateTime t)
{
    TDateTimeFields f;
    // A time that cannot be decoded shows as 00:00:00.000.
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
    // Only cursors 0 and 1 exist; any other index is ignored.
    if (c < 0 || c > 1)
        return;
    if (!timeOfDay) {
        SetCursorReadout(list, c, x, y, decimalSeparator);
        return;
    }
    const auto other = static_cast<std::size_t>(1 - c);
    // The difference to the other cursor appears only once that cursor holds a valid X.
    const std::string delta =
        list.X[other].Valid ? CursorDurationText(list.X[other].Value - x) : std::string();
    SetCursorReadout(list, c, x, y, decimalSeparator, CursorClockText(clock), delta);
}

TCursGridMode CursGridModeOf(int32_t standardCode, int32_t measKind, int32_t standardQuantity, bool level)
{
    TCursGridMode m;
    m.EvMode = standardCode == CursEvStandardCode;
    m.Building = measKind == 5;
    m.Level = level;
    m.StoredKBF = KennValStoredKBF(static_cast<TNormCode>(standardCode), level);
    // Velocity rows never apply in EV mode or when the stored KBF rows are shown.
    m.Velocity = (standardQuantity == 2 || KennValVelocityRows(static_cast<TNormCode>(standardCode), level)) &&
                 !m.EvMode && !m.StoredKBF;
    m.Standard = static_cast<TNormCode>(standardCode);
    m.Kind = static_cast<TMeasKind>(measKind);
    return m;
}

std::vector<std::string> CursGridRowCaptions(const TCursGridMode& mode)
{
    // EV mode has 8 rows and every other mode 10. Row 0 and any row not named below stay empty.
    std::vector<std::string> rows(mode.EvMode ? 8 : 10);
    if (mode.StoredKBF) {
        // What the meter stored, under the table's captions; nothing else.
        const std::vector<TKennValRow> table = KennValRows(mode.Standard, mode.Kind, false, mode.Level);
        for (int row = 1; row <= 3; ++row)
            if (const TKennValRow* r = FindKennValRow(table, row))
                rows[static_cast<std::size_t>(row)] = r->Symbol;
        return rows;
    }
    rows[1] = mode.Velocity ? "v_w" : "a_w";
    // Level data have no peak rows, so rows 4 and 5 stay empty.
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
        // The ratios name the standard's own quantity (v_w under the
        // velocity standards), as every other output does.
        const std::vector<TKennValRow> table = KennValRows(mode.Standard, mode.Kind, false, mode.Level, mode.Velocity);
        rows[6] = "VDV";
        rows[7] = tableSymbol(table, TKennQuantity::VdvRatio);
        rows[8] = tableSymbol(table, TKennQuantity::MtvvRatio);
        rows[9] = "Crest";
    }
    return rows;
}

std::optional<TCursRange> ClipCursorRange(double x0, double x1, double total)
{
    if (!std::isfinite(x0) || !std::isfinite(x1))
        return std::nullopt;
    // The cursors may come in either order. A span wholly outside [0, total] gives nothing;
    // otherwise it is clamped, e.g. -2 to 5 with total 3 gives 0 to 3.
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
    // Level data need both ends found, and the start must not lie after the end. Other data need
    // only one end found.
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
        // Files outside the span are marked invalid; inner files keep their full duration.
        if (k < p.StartFile || k > p.EndFile)
            w.Files[static_cast<std::size_t>(k)].Valid = false;
    }
    if (p.StartFile >= 0 && p.StartFile < n && p.EndFile >= 0 && p.EndFile < n) {
        TMeasFileInfo& first = w.Files[static_cast<std::size_t>(p.StartFile)];
        TMeasFileInfo& last = w.Files[static_cast<std::size_t>(p.EndFile)];
        // A span within one file takes its whole length. Otherwise the first file runs from T0 to
        // its end and the last from its start to T1.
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
    // The block's exposure is cleared and its total duration becomes the span length.
    w.ExposureTime = 0.0;
    w.TotalDuration = r.T1 - r.T0;
}

void CursorFileSampleRange(const TMultiFileDataStru& w, const TCursRangePos& p, int32_t k, int32_t& first,
                           int32_t& last)
{
    // Only the start file begins at the located index. Only the end file stops at its located
    // index; every other file runs to its last used sample, at least 0, and an index outside the
    // block gives 0.
    first = k == p.StartFile ? p.StartIndex : 0;
    if (k == p.EndFile) {
        last = p.EndIndex;
    } else {
        const int32_t n = std::clamp(w.FileCount, 0, TMultiFileDataStru::FileCapacity);
        last = k >= 0 && k < n ? std::max(w.Files[static_cast<std::size_t>(k)].UsedSamples - 1, 0) : 0;
    }
}

int CalcCursorRangeValues(TMultiFileDataStru& w, TCalc& calc, double x0, double x1, TCursRangeValues& where)
{
    const int32_t n = std::clamp(w.FileCount, 0, TMultiFileDataStru::FileCapacity);
    // Returns 1 when there are no files, when the span misses the block, or when its ends cannot
    // be located. Otherwise it returns the first failing channel calculation, or the result of the
    // block summary.
    if (n == 0)
        return 1;
    where.Level = w.Files[0].IsLongTimeFile;
    // The block's end on its time axis (the summary's total duration is
    // not there before the block has been summed up).
    double start = 0.0, end = 0.0;
    GetTimeRange(w, start, end);
    const auto range = ClipCursorRange(x0, x1, end);
    if (!range)
        return 1;
    const auto pos = LocateCursorRange(w, where.Level, *range);
    if (!pos || pos->StartFile < 0 || pos->EndFile >= n)
        return 1;
    where.Range = *range;
    where.Pos = *pos;
    RestrictBlockToRange(w, *range, *pos);
    w.MinutesEntered = false;
    for (int32_t k = pos->StartFile; k <= pos->EndFile; ++k) {
        TMeasFileInfo& file = w.Files[static_cast<std::size_t>(k)];
        if (!file.Valid)
            continue;
        w.CurrentFile = k;
        int32_t first = 0, last = 0;
        CursorFileSampleRange(w, *pos, k, first, last);
        // A range end rounded up past the last sample means that sample.
        const int32_t evaluated = where.Level ? file.SampleCount
                                              : file.SampleCount - file.PreSamples - file.PostSamples;
        last = std::min(last, evaluated - 1);
        // A file left with no samples in the span is skipped.
        if (last < first)
            continue;
        const int32_t channels = std::clamp(file.ChannelCount, 0, 6);
        for (int32_t c = 0; c < channels; ++c) {
            if (!file.ChanInfo[static_cast<std::size_t>(c)].Active)
                continue;
            // A failing channel stops the whole run at once. The block keeps its restricted files
            // and any values computed so far.
            const int r = where.Level ? calc.CalcStoredRange(w, c, first, last) : calc.CalcRangeValues(w, c, first, last);
            if (r != errOk)
                return r;
        }
    }
    return CalcMultiFileSummary(w);
}

TCursGridCells CursGridValues(const TMultiFileDataStru& w, const TCursGridMode& mode, char decimalSeparator)
{
    TCursGridCells cells(mode.EvMode ? 8 : 10);
    // Column 0 and row 0 are left for the captions; a channel's column is its display index + 1.
    const auto general = [decimalSeparator](double v, int digits) {
        return FloatToStrF(v, TFloatFormat::ffGeneral, digits, 0, decimalSeparator);
    };
    const std::vector<TKennValRow> table =
        KennValRows(mode.Standard, mode.Kind, false, mode.Level, mode.Velocity);
    const int32_t channels = std::clamp(w.Files[0].ChannelCount, 0, 6);
    for (int32_t j = 0; j < channels; ++j) {
        const TChanInfoStru& c = w.SumChanInfo[static_cast<std::size_t>(j)];
        const int32_t display = TDataModul::DirectionToDisplayIndex(c.Direction);
        if (display < 0 || display > 5)
            continue;
        const auto col = static_cast<std::size_t>(display + 1);
        for (int row = 1; row <= 3; ++row)
            if (const TKennValRow* r = FindKennValRow(table, row); r != nullptr && IsChannelQuantity(r->Quantity))
                cells[static_cast<std::size_t>(row)][col] = general(ChannelQuantityValue(r->Quantity, c), 4);
        if (!mode.Level) {
            cells[4][col] = general(std::fabs(c.PeakValue), 4);
            cells[5][col] = general(c.PeakTime, 4);
        }
        // Shown as the result table shows them (one rule of when a value
        // stays empty), in the grid's own formats.
        for (int row = 6; row < static_cast<int>(cells.size()); ++row) {
            TKennQuantity q{};
            if (!CursGridRowQuantity(mode, row, q) || KennValQuantityEmpty(q, c, mode.Kind))
                continue;
            // EV values use 7 significant digits, the two ratios 3, and all others 4.
            const int digits = mode.EvMode ? 7 : (q == TKennQuantity::VdvRatio || q == TKennQuantity::MtvvRatio) ? 3 : 4;
            cells[static_cast<std::size_t>(row)][col] = general(ChannelQuantityValue(q, c), digits);
        }
    }
    return cells;
}

bool CursGridRowQuantity(const TCursGridMode& mode, int row, TKennQuantity& quantity)
{
    // Stored KBF and building grids have no quantity in rows 6 to 9.
    if (mode.StoredKBF || mode.Building)
        return false;
    if (mode.EvMode) {
        if (row != 6 && row != 7)
            return false;
        quantity = row == 6 ? TKennQuantity::Ev : TKennQuantity::EvDuration;
        return true;
    }
    // In order, these are the quantities of rows 6 to 9; they must match the captions set in
    // CursGridRowCaptions.
    static constexpr TKennQuantity rows[] = {TKennQuantity::Vdv, TKennQuantity::VdvRatio, TKennQuantity::MtvvRatio,
                                             TKennQuantity::Crest};
    if (row < 6 || row > 9)
        return false;
    quantity = rows[row - 6];
    return true;
}

std::string CursTimeRangeText(const std::string& caption, const TMultiFileDataStru& w, const TCursRangeValues& where,
                              char decimalSeparator)
{
    std::string text = caption + "    ";
    // Outside level data the text shows the clipped span in seconds, to 6 significant digits.
    if (!where.Level) {
        text += FloatToStrF(where.Range.T0, TFloatFormat::ffGeneral, 6, 0, decimalSeparator) + "s  -  " +
                FloatToStrF(where.Range.T1, TFloatFormat::ffGeneral, 6, 0, decimalSeparator) + "s";
        return text;
    }
    const int32_t n = std::clamp(w.FileCount, 0, TMultiFileDataStru::FileCapacity);
    const auto blockTime = [&w, n](int32_t file, int32_t index) {
        if (file < 0 || file >= n)
            return 0.0;
        const TMeasFileInfo& f = w.Files[static_cast<std::size_t>(file)];
        return f.StartSec + index * f.SampleInterval;
    };
    const auto clock = [&w](double t) { return FormatDateTime("dd.mm.yyyy hh:nn:ss", RelTimeToDateTime(w, t)); };
    // The end is the time one sample past the last located sample, so the text covers that
    // sample's interval. A file index outside the block counts as time 0.
    text += clock(blockTime(where.Pos.StartFile, where.Pos.StartIndex)) + "   -   " +
            clock(blockTime(where.Pos.EndFile, where.Pos.EndIndex + 1));
    return text;
}

TTextGrid CursorValueSheet(const TTextGrid& cells, const std::string& rangeLabel)
{
    bool any = false;
    // Only cells outside row 0 and column 0 count as values. With none filled, the sheet is empty.
    for (std::size_t r = 1; r < cells.size() && !any; ++r)
        for (std::size_t c = 1; c < cells[r].size() && !any; ++c)
            any = !cells[r][c].empty();
    if (!any)
        return {};
    TTextGrid sheet = cells;
    // The label row is as wide as the widest row of the grid, with the label in its first cell.
    std::size_t width = 1;
    for (const auto& row : cells)
        width = std::max(width, row.size());
    std::vector<std::string> label(width);
    label[0] = rangeLabel;
    sheet.push_back(std::move(label));
    return sheet;
}

} // namespace kel
