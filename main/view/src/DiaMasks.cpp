/*
 * Keeps the per-file mask intervals shown on a time chart and answers geometry questions for the
 * chart. TakeOverMasks copies each file's intervals from the data block into a TDiaMaskSet,
 * shifted onto the chart's time axis. FindMaskAt, AddMask, DeleteMask and MaskLineDragged then
 * work on that copy, setting the set's Modified flag and each file's Changed flag. MaskLineDragged
 * acts on EditFile and EditIndex, which the caller sets and DeleteMask clears. Other helpers mark
 * file boundaries, interpolate a trace at x, swap cursors between time and frequency views, and
 * keep a cursor inside its axis.
 */
#include "tdview/DiaMasks.h"

#include "tddata/TimeBook.h"

#include <algorithm>

namespace kel {

namespace {

int32_t fileLimit(const TMultiFileDataStru& block)
{
    return std::clamp<int32_t>(block.FileCount, 0, TMultiFileDataStru::FileCapacity);
}

bool isFrequencyKind(int32_t kind) { return kind == 2 || kind == 3; }

} // namespace

void ClearMaskData(TDiaMaskSet& m) { m = TDiaMaskSet{}; }

void TakeOverMasks(TDiaMaskSet& m, const TMultiFileDataStru& block)
{
    // Every file slot is cleared first, so files that are invalid or have masks off end up with
    // Count 0 and On false.
    ClearMaskData(m);
    m.FileCount = fileLimit(block);
    for (int32_t f = 0; f < m.FileCount; ++f) {
        const TMeasFileInfo& info = block.Files[f];
        if (!info.Valid || !info.MaskOn)
            continue;
        TFileMasks& fm = m.Files[f];
        // A damaged count must not read past the table.
        fm.Count = std::clamp<int32_t>(info.MaskCount, 0, MaxMaskIntervals);
        for (int32_t i = 0; i < fm.Count; ++i)
            fm.Range[i] = {info.MaskIntervals[i].t0 + info.StartSec, info.MaskIntervals[i].t1 + info.StartSec};
        fm.On = true;
    }
}

bool FindMaskAt(const TDiaMaskSet& m, int32_t& file, int32_t& index, double x)
{
    file = -1;
    index = -1;
    const int32_t n = std::clamp<int32_t>(m.FileCount, 0, static_cast<int32_t>(m.Files.size()));
    for (int32_t f = 0; f < n; ++f) {
        const TFileMasks& fm = m.Files[f];
        // Both edges count as inside. The break leaves only the inner loop, so a hit in a later
        // file replaces one from an earlier file, while within a file the first matching interval
        // wins.
        for (int32_t i = 0; i < std::min(fm.Count, MaxMaskIntervals); ++i) {
            if (fm.Range[i].Start <= x && x <= fm.Range[i].End) {
                file = f;
                index = i;
                break;
            }
        }
    }
    return file >= 0;
}

bool AddMask(TDiaMaskSet& m, const TMultiFileDataStru& block, int32_t& file, double& start, double& end,
             int32_t& index)
{
    int32_t g = 0, i0 = 0, i1 = 0, f0 = 0, f1 = 0;
    const bool startIn = LocateTime(block, true, g, start, i0, f0);
    const bool endIn = LocateTime(block, false, g, end, i1, f1);
    if (!startIn && !endIn)
        return false;
    // start and end are in-out. If the start lies in a file, the mask belongs to that file and its
    // end is cut to that file's end when the end lies outside it. If only the end lies in a file,
    // the start moves to that file's start. If neither lies in a file, nothing is added.
    if (startIn) {
        file = f0;
        if (!endIn || f1 != f0)
            end = block.Files[f0].EndSec;
    } else {
        file = f1;
        start = block.Files[f1].StartSec;
    }
    if (file < 0 || file >= static_cast<int32_t>(m.Files.size()))
        return false;
    TFileMasks& fm = m.Files[file];
    // A full interval table refuses the mask instead of overwriting one.
    if (fm.Count >= MaxMaskIntervals)
        return false;
    index = fm.Count;
    fm.Range[index] = {start, end};
    fm.On = true;
    fm.Changed = true;
    ++fm.Count;
    m.FileCount = std::max(m.FileCount, file + 1);
    m.Modified = true;
    return true;
}

bool DeleteMask(TDiaMaskSet& m, int32_t file, int32_t index)
{
    // The edit state is reset and Modified set even when the indices below turn out to be invalid.
    m.Editing = false;
    m.EditFile = -1;
    m.EditIndex = -1;
    m.Modified = true;
    if (file < 0 || file >= static_cast<int32_t>(m.Files.size()))
        return false;
    TFileMasks& fm = m.Files[file];
    if (index < 0 || index >= fm.Count)
        return false;
    // Later intervals move down one place, so every index after the deleted one drops by one.
    for (int32_t i = index; i + 1 < fm.Count; ++i)
        fm.Range[i] = fm.Range[i + 1];
    --fm.Count;
    fm.Changed = true;
    return true;
}

bool MaskLineDragged(TDiaMaskSet& m, double a, double b)
{
    if (m.EditFile < 0 || m.EditFile >= static_cast<int32_t>(m.Files.size()))
        return false;
    TFileMasks& fm = m.Files[m.EditFile];
    if (m.EditIndex < 0 || m.EditIndex >= fm.Count)
        return false;
    // The dragged edges may cross; storing min and max keeps Start <= End.
    fm.Range[m.EditIndex] = {std::min(a, b), std::max(a, b)};
    fm.Changed = true;
    m.Modified = true;
    return true;
}

TMaskRange NewMaskSpan(double x, double axisMin, double axisMax)
{
    // The new mask is 1/20 of the axis wide and is pushed left at the right edge: on an axis of
    // 0..100, x = 98 gives 95..100.
    const double w = (axisMax - axisMin) / 20.0;
    if (x + w > axisMax)
        return {axisMax - w, axisMax};
    return {x, x + w};
}

bool MaskNeedsEdgeLines(const TMaskRange& r, double axisMin, double axisMax)
{
    // True when the mask is narrower than 0.5% of the axis, for example under 1.0 on an axis of
    // 0..200.
    return (r.End - r.Start) < 0.005 * (axisMax - axisMin);
}

std::vector<TBoundaryMark> FileBoundaryMarks(const TMultiFileDataStru& block)
{
    std::vector<TBoundaryMark> marks;
    int32_t seen = 0;
    double prevEnd = 0.0;
    for (int32_t f = 0; f < fileLimit(block); ++f) {
        const TMeasFileInfo& info = block.Files[f];
        if (!info.Valid)
            continue;
        ++seen;
        // The first valid file gets no marks. Each later one gets a start line and a gap band from
        // the previous valid file's end. It gets an end line only while fewer files than
        // FilesSummed have been seen.
        if (seen >= 2) {
            marks.push_back({TBoundaryMark::FileStartLine, info.StartSec, info.StartSec});
            marks.push_back({TBoundaryMark::GapBand, prevEnd, info.StartSec});
            if (seen < block.FilesSummed)
                marks.push_back({TBoundaryMark::FileEndLine, info.EndSec, info.EndSec});
        }
        prevEnd = info.EndSec;
    }
    return marks;
}

bool InterpolateTrace(const TTraceData& trace, double& y, double x)
{
    const int32_t n = std::min<int64_t>({trace.Count, static_cast<int64_t>(trace.X.size()),
                                         static_cast<int64_t>(trace.Y.size())});
    if (n <= 0 || !(x >= trace.X[0] && x <= trace.X[n - 1]))
        return false;
    // The binary search expects X to be ascending and stops with X[l] <= x <= X[r]. Example: X =
    // {0,1,2}, Y = {0,10,40} and x = 1.5 give l = 1, r = 2 and y = 10 + 0.5 * 30 = 25.
    int32_t l = 0, r = n - 1;
    while (r - l > 1) {
        const int32_t mid = l + (r - l) / 2;
        if (trace.X[mid] <= x)
            l = mid;
        else
            r = mid;
    }
    if (n == 1 || trace.X[l] == trace.X[r]) {
        y = trace.Y[l];
        return true;
    }
    y = trace.Y[l] + (x - trace.X[l]) * (trace.Y[r] - trace.Y[l]) / (trace.X[r] - trace.X[l]);
    return true;
}

bool SwitchCursorDomain(TCursorMemory& mem, std::array<TCursorPos, 2>& cur, int32_t oldKind, int32_t newKind)
{
    // Only a change between time and frequency kinds swaps the cursors: the current pair is saved
    // for the old domain and the saved pair of the new domain is restored.
    if (isFrequencyKind(oldKind) == isFrequencyKind(newKind))
        return false;
    if (isFrequencyKind(oldKind)) {
        mem.Freq = cur;
        cur = mem.Time;
    } else {
        mem.Time = cur;
        cur = mem.Freq;
    }
    return true;
}

double CursorValueInside(int cursor, double y, double axisMin, double axisMax)
{
    // A visible cursor, or an axis whose maximum is below its minimum or is NaN, keeps y.
    // Otherwise cursor 0 goes to the DiaCursorFar fraction of the axis and cursor 1 to the
    // DiaCursorNear fraction.
    if (CursorLineVisible(y, axisMin, axisMax) || !(axisMax >= axisMin))
        return y;
    return axisMin + (cursor == 0 ? DiaCursorFar : DiaCursorNear) * (axisMax - axisMin);
}

} // namespace kel
