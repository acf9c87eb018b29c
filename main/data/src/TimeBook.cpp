/*
 * Builds and queries the time axis of a measurement block made of several files in
 * TMultiFileDataStru. CalcFileTimes lays the valid files end to end on one running sample index
 * and one seconds axis. LocateTime, FileSampleRange, CountSamplesInRange, GetTimeRange and
 * RelTimeToDateTime read the FirstSample, LastSample, StartSec and EndSec fields it fills, so
 * their results are only as current as the last CalcFileTimes call. DistributeExposure shares an
 * exposure time over the files by duration or by entered minutes, and chained files are scaled
 * together. The mask helpers identify the current file's masked intervals by a checksum and bridge
 * them by linear interpolation.
 */
#include "tddata/TimeBook.h"

#include "instrument/Encoding.h"
#include "support/Format.h"
#include "tddata/ByteFields.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kel {

namespace {

int32_t fileLimit(const TMultiFileDataStru& s)
{
    // Clamping keeps a negative or oversized FileCount from indexing past Files.
    return std::clamp<int32_t>(s.FileCount, 0, TMultiFileDataStru::FileCapacity);
}

// Trunc into the range of a stored Integer; NaN gives 0.
int32_t truncToInt32(double x)
{
    return static_cast<int32_t>(std::clamp<int64_t>(Trunc(x), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Sums of sample indexes wrap as the stored 32-bit fields do instead of
// overflowing.
int32_t wrapToInt32(int64_t x)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x)));
}

const TMeasFileInfo* currentFile(const TMultiFileDataStru& s)
{
    // Checks against the array capacity, not FileCount.
    if (s.CurrentFile < 0 || s.CurrentFile >= TMultiFileDataStru::FileCapacity)
        return nullptr;
    return &s.Files[static_cast<std::size_t>(s.CurrentFile)];
}

// Holds the outputs of one LocateTime call; ok is its return value.
struct Located {
    bool ok = false;
    int32_t global = 0;
    int32_t inFile = 0;
    int32_t file = 0;
};

Located locate(const TMultiFileDataStru& s, bool upward, double t)
{
    Located r;
    r.ok = LocateTime(s, upward, r.global, t, r.inFile, r.file);
    return r;
}

} // namespace

void CalcFileTimes(TMultiFileDataStru& s)
{
    // Invalid files are skipped and keep their old fields. UsedSamples is SampleCount less pre-
    // and post-samples. For example, a first file with 100 used samples at dt 0.01 gets samples
    // 0..99 and StartSec 0. A normal file ends at 0.99 and the next starts at 1.0, while a
    // long-time file ends at 1.0 and the next also starts at 1.0.
    int64_t n = 0;
    double t = 0.0;
    for (int32_t i = 0; i < fileLimit(s); ++i) {
        TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (!f.Valid)
            continue;
        const double dt = f.SampleInterval;
        f.FirstSample = wrapToInt32(n);
        f.UsedSamples = wrapToInt32(int64_t{f.SampleCount} - (int64_t{f.PreSamples} + f.PostSamples));
        n += f.UsedSamples;
        f.LastSample = wrapToInt32(n - 1);
        f.StartSec = t;
        if (f.IsLongTimeFile) {
            f.EndSec = t + f.UsedSamples * dt;
            t = f.EndSec;
        } else {
            f.EndSec = t + (static_cast<double>(f.UsedSamples) - 1.0) * dt;
            t = f.EndSec + dt;
        }
        // Every channel's Ti, up to ChanInfoCount, is reset to the block's UserTi.
        const int32_t channels = std::clamp<int32_t>(f.ChannelCount, 0, ChanInfoCount);
        for (int32_t c = 0; c < channels; ++c)
            f.ChanInfo[static_cast<std::size_t>(c)].Ti = s.UserTi;
    }
}

// Scales durations from first to last so they add up to the first file's ExposureMinutes in
// seconds. For example, 10 minutes over durations of 100 and 200 s gives a factor of 2 and
// exposures of 200 and 400. A zero total duration gives zero exposures, and minutes of 0 or less
// leave each exposure equal to its duration.
void SpreadChainExposure(int32_t first, int32_t last, TMultiFileDataStru& s)
{
    first = std::max(first, 0);
    last = std::min(last, TMultiFileDataStru::FileCapacity - 1);
    if (first > last)
        return;
    const int32_t minutes = s.Files[static_cast<std::size_t>(first)].ExposureMinutes;
    if (minutes > 0) {
        double d = 0.0;
        for (int32_t i = first; i <= last; ++i)
            d += s.Files[static_cast<std::size_t>(i)].Duration;
        const double factor = d > 0.0 ? minutes * 60.0 / d : 0.0;
        for (int32_t i = first; i <= last; ++i) {
            TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            f.ExposureTime = f.Duration * factor;
        }
    } else {
        for (int32_t i = first; i <= last; ++i) {
            TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            f.ExposureTime = f.Duration;
        }
    }
}

void DistributeExposure(TMultiFileDataStru& s)
{
    const int32_t count = fileLimit(s);
    if (s.MinutesEntered) {
        for (int32_t i = 0; i < count; ++i) {
            TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            if (f.Valid)
                f.ExposureTime = f.ExposureMinutes > 0 ? f.ExposureMinutes * 60.0 : f.Duration;
        }
        // A chain opens at a valid ChainStart file and grows over the following valid files
        // flagged ChainNext, stepping over invalid ones. The first valid file without ChainNext
        // closes it and may itself open the next chain.
        bool open = false;
        int32_t first = 0;
        int32_t last = 0;
        for (int32_t i = 0; i < count; ++i) {
            const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            if (!f.Valid)
                continue;
            if (open) {
                if (f.ChainNext) {
                    last = i;
                    continue;
                }
                SpreadChainExposure(first, last, s);
                open = false;
            }
            if (f.ChainStart) {
                open = true;
                first = last = i;
            }
        }
        // Closes a chain that runs to the last file.
        if (open)
            SpreadChainExposure(first, last, s);
        double sum = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            if (f.Valid)
                sum += f.ExposureTime;
        }
        s.ExposureTime = sum;
        return;
    }
    // Without entered minutes, the block total is split in proportion to duration: durations of 30
    // and 90 s with a total of 240 give 60 and 180.
    double d = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (f.Valid)
            d += f.Duration;
    }
    // The tiny divisor avoids division by zero when all durations are zero.
    if (d == 0.0)
        d = 0.0001;
    // A zero total is taken as the summed duration, so each file keeps its own duration.
    if (s.ExposureTime == 0.0)
        s.ExposureTime = d;
    for (int32_t i = 0; i < count; ++i) {
        TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (f.Valid)
            f.ExposureTime = f.Duration * s.ExposureTime / d;
    }
}

void GetTimeRange(const TMultiFileDataStru& s, double& t0, double& t1)
{
    // t0 is always 0 because CalcFileTimes starts the axis at 0; t1 stays 0 when no file is valid.
    t0 = 0.0;
    t1 = 0.0;
    for (int32_t i = 0; i < fileLimit(s); ++i) {
        const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (f.Valid)
            t1 = f.EndSec;
    }
}

bool LocateTime(const TMultiFileDataStru& s, bool upward, int32_t& globalIndex, double t, int32_t& inFileIndex,
                int32_t& fileIndex)
{
    // Walks the valid files in order. A time before a file's start gives that file's first sample
    // and false. A time after its end records its last sample and the walk goes on, so a time past
    // the block's end returns false with the last file's last sample. With no valid file, all
    // indexes are 0 and the result is false.
    globalIndex = 0;
    inFileIndex = 0;
    fileIndex = 0;
    for (int32_t i = 0; i < fileLimit(s); ++i) {
        const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (!f.Valid)
            continue;
        if (f.StartSec > t) {
            globalIndex = f.FirstSample;
            inFileIndex = 0;
            fileIndex = i;
            return false;
        }
        if (f.EndSec < t) {
            globalIndex = f.LastSample;
            inFileIndex = wrapToInt32(int64_t{f.LastSample} - f.FirstSample);
            fileIndex = i;
            continue;
        }
        const double dt = f.SampleInterval;
        const double d = t - f.StartSec;
        int32_t k = truncToInt32(d / dt);
        bool result = true;
        // Rounds up when t lies more than a tenth of an interval past sample k: with dt 0.01, d
        // 0.0315 gives k 3 then 4, while d 0.0305 stays at 3.
        if (upward) {
            const double sampleTime = k * dt;
            if (sampleTime < d && d - sampleTime > 0.1 * dt && k < std::numeric_limits<int32_t>::max())
                ++k;
        } else if (f.IsLongTimeFile) {
            --k;
            if (k < 0) {
                k = 0;
                result = false;
            }
        }
        inFileIndex = k;
        globalIndex = wrapToInt32(int64_t{f.FirstSample} + k);
        fileIndex = i;
        return result;
    }
    return false;
}

// Counts the samples of one file between t0, located downward, and t1, located upward, and returns
// in-file first and last indexes. Files outside the located span give 0.
int32_t FileSampleRange(const TMultiFileDataStru& s, int32_t fileIndex, int32_t& first, double t0, double t1,
                        int32_t& last)
{
    first = 0;
    last = 0;
    if (fileIndex < 0 || fileIndex >= fileLimit(s))
        return 0;
    const Located a = locate(s, false, t0);
    const Located b = locate(s, true, t1);
    if (fileIndex < a.file || fileIndex > b.file)
        return 0;
    const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(fileIndex)];
    if (a.file == b.file) {
        first = a.inFile;
        last = b.inFile;
        return wrapToInt32(int64_t{b.global} - a.global + 1);
    }
    // When t0 lies in this file, the range runs from its sample to the file end: a.global 50 with
    // LastSample 99 gives 50. If t0 fell in a gap, a.file is the next file and is counted whole
    // below.
    if (fileIndex == a.file && a.ok) {
        first = a.inFile;
        last = wrapToInt32(int64_t{f.UsedSamples} - 1);
        return wrapToInt32(int64_t{f.LastSample} - a.global + 1);
    }
    if (fileIndex == b.file && b.ok) {
        first = 0;
        last = b.inFile;
        return wrapToInt32(int64_t{b.global} - f.FirstSample + 1);
    }
    first = 0;
    last = wrapToInt32(int64_t{f.UsedSamples} - 1);
    return f.UsedSamples;
}

int32_t CountSamplesInRange(const TMultiFileDataStru& s, int32_t& inFile0, int32_t& inFile1, double t0, double t1,
                            int32_t& file0, int32_t& file1)
{
    // Sums the partial first file, the whole valid files between, and the partial last file.
    const Located a = locate(s, false, t0);
    const Located b = locate(s, true, t1);
    inFile0 = a.inFile;
    inFile1 = b.inFile;
    file0 = a.file;
    file1 = b.file;
    // LocateTime hands out indexes of files of the block only.
    const TMeasFileInfo& fa = s.Files[static_cast<std::size_t>(a.file)];
    const TMeasFileInfo& fb = s.Files[static_cast<std::size_t>(b.file)];
    int64_t n = 0;
    if (a.file != b.file) {
        n += a.ok ? int64_t{fa.LastSample} - a.global + 1 : int64_t{fa.UsedSamples};
        for (int32_t i = a.file + 1; i < b.file; ++i) {
            const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
            if (f.Valid)
                n += f.UsedSamples;
        }
        n += b.ok ? int64_t{b.global} - fb.FirstSample + 1 : int64_t{fb.UsedSamples};
        return wrapToInt32(n);
    }
    // Within one file, a side that was not located falls back to that file's end or start; when
    // neither side was located the count is 0, and any count is capped at SampleCount.
    if (a.ok && b.ok)
        n = int64_t{b.global} - a.global + 1;
    else if (a.ok)
        n = int64_t{fa.LastSample} - a.global + 1;
    else if (b.ok)
        n = int64_t{b.global} - fa.FirstSample + 1;
    return wrapToInt32(std::min<int64_t>(n, fa.SampleCount));
}

TDateTime RelTimeToDateTime(const TMultiFileDataStru& s, double t)
{
    // Uses the first valid file whose span holds t, or else the last valid file, extrapolating
    // from it. Dividing by 86400 turns seconds into days, so t 3600 s past StartSec adds 1/24.
    // Without a valid file the result is 0.0.
    const TMeasFileInfo* chosen = nullptr;
    for (int32_t i = 0; i < fileLimit(s); ++i) {
        const TMeasFileInfo& f = s.Files[static_cast<std::size_t>(i)];
        if (!f.Valid)
            continue;
        chosen = &f;
        if (f.StartSec <= t && t <= f.EndSec)
            break;
    }
    if (chosen == nullptr)
        return 0.0;
    return chosen->StartTime + (t - chosen->StartSec) / 86400.0;
}

uint16_t CalcMaskID(const TMeasFileInfo& info)
{
    // Takes a CRC16 over the interval count and each t0/t1 pair as 8-byte doubles, at most
    // MaxMaskIntervals of them, so any change to the count or bounds changes the ID. The buffer
    // holds exactly that many values. A mask that is off or empty gives 0.
    if (!info.MaskOn || info.MaskCount <= 0)
        return 0;
    const int32_t n = std::min(info.MaskCount, MaxMaskIntervals);
    std::array<uint8_t, 8 * (2 * MaxMaskIntervals + 1)> bytes{};
    std::size_t at = 0;
    auto put = [&](double x) {
        bytefield::putF64(bytes, at, x);
        at += 8;
    };
    put(static_cast<double>(n));
    for (int32_t i = 0; i < n; ++i) {
        put(info.MaskIntervals[static_cast<std::size_t>(i)].t0);
        put(info.MaskIntervals[static_cast<std::size_t>(i)].t1);
    }
    return CalcCRC16(std::span<const uint8_t>(bytes.data(), at));
}

uint16_t GetMaskID(const TMultiFileDataStru& s)
{
    const TMeasFileInfo* f = currentFile(s);
    return f != nullptr ? f->MaskID : 0;
}

int InterpolateMaskedIntervals(const TMultiFileDataStru& s, int row, TDoubleArray& values)
{
    // row is only range-checked. A missing current file or an invalid row gives -1.
    const TMeasFileInfo* f = currentFile(s);
    if (f == nullptr || row < 0 || row >= ChanInfoCount)
        return -1;
    if (!f->MaskOn || f->MaskCount <= 0 || values.empty())
        return 0;
    const double dt = f->SampleInterval;
    const int64_t p = f->PreSamples;
    const int64_t top = static_cast<int64_t>(values.size()) - 1;
    const int32_t n = std::min(f->MaskCount, MaxMaskIntervals);
    for (int32_t i = 0; i < n; ++i) {
        const TMaskInterval& m = f->MaskIntervals[static_cast<std::size_t>(i)];
        // Interval bounds become sample indexes offset by PreSamples and clamped into values.
        const int64_t ia = std::clamp<int64_t>(p + truncToInt32(m.t0 / dt), 0, top);
        const int64_t ib = std::clamp<int64_t>(p + truncToInt32(m.t1 / dt), 0, top);
        if (ib <= ia)
            continue;
        // Samples strictly between the ends are replaced by a straight line: values 2 at index 10
        // and 6 at index 14 give slope 1, so indexes 11..13 become 3, 4 and 5. Later intervals see
        // the results of earlier ones.
        const double v = values[static_cast<std::size_t>(ia)];
        const double slope = (values[static_cast<std::size_t>(ib)] - v) / static_cast<double>(ib - ia);
        for (int64_t k = ia + 1; k < ib; ++k)
            values[static_cast<std::size_t>(k)] = v + static_cast<double>(k - ia) * slope;
    }
    return 0;
}

} // namespace kel
