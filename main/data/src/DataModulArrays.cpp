/*
 * Manages the module's sample arrays: the per-channel raw data rows and the weighting-response,
 * work, signal and result buffers, all sized from the largest counts among the block's files.
 * ReadRawData frees everything and clears CurrentFile, sizes the raw rows, reads one file's
 * samples into them, sets CurrentFile, merges a hand-arm high-dynamic record, and only then sizes
 * the work buffers. When an allocation fails, every array is released and errNoMemory is returned,
 * so no array is left partly grown.
 */
#include "tddata/DataModul.h"

#include "instrument/CodeTables.h"
#include "support/ErrorCode.h"
#include "tddata/RawSamples.h"

#include <algorithm>
#include <memory>
#include <new>

namespace kel {
namespace {

template <typename A>
void release(A& array)
{
    // Swapping with a fresh empty A gives back the storage as well; clear() would keep the
    // capacity.
    A().swap(array);
}

int32_t filesOf(const TMultiFileDataStru& s)
{
    // Keeps a negative or oversized FileCount from indexing past Files: for example, a FileCount
    // of -3 gives 0 files and no loop runs.
    return std::clamp<int32_t>(s.FileCount, 0, TMultiFileDataStru::FileCapacity);
}

// The largest ChannelCount and SampleCount of the block's files.
void largestCounts(const TMultiFileDataStru& s, int32_t& channels, int32_t& samples)
{
    // With no files both stay 0, so SetRawArrayLengths then releases every row.
    channels = 0;
    samples = 0;
    for (int32_t i = 0; i < filesOf(s); ++i) {
        channels = std::max(channels, s.Files[i].ChannelCount);
        samples = std::max(samples, s.Files[i].SampleCount);
    }
}

} // namespace

void TDataModul::FreeSampleArrays()
{
    release(WeightResponse);
    release(WorkBuffer);
    release(SignalBuffer);
    release(ResultBuffer);
    for (TRohDataArray& row : RawData)
        release(row);
}

int TDataModul::SetRawArrayLengths(int32_t channels, int32_t samples)
{
    // For example, channels 3 with 8 rows keeps rows 0..2 at `samples` values each (a negative
    // count gives 0) and releases rows 3..7.
    const int32_t c = std::clamp<int32_t>(channels, 0, static_cast<int32_t>(RawData.size()));
    try {
        for (int32_t j = 0; j < static_cast<int32_t>(RawData.size()); ++j) {
            if (j < c)
                RawData[j].resize(static_cast<std::size_t>(std::max(samples, 0)), 0);
            else
                release(RawData[j]);
        }
    } catch (const std::bad_alloc&) {
        // Frees the work buffers too, not only the rows, so a failed sizing leaves the module with
        // no sample arrays at all.
        FreeSampleArrays();
        return errNoMemory;
    }
    return errOk;
}

int TDataModul::SetWorkArrayLengths(int32_t responseLength, int32_t bufferLength)
{
    // One element more than the buffer length: BufferLength 1024 gives 1025 elements, and a
    // negative length gives 1.
    const auto buffer = static_cast<std::size_t>(std::max(bufferLength, 0)) + 1;
    try {
        // A response length of 0 or less leaves WeightResponse unchanged.
        if (responseLength > 0)
            WeightResponse.resize(static_cast<std::size_t>(responseLength), 0.0);
        WorkBuffer.resize(buffer, 0.0);
        SignalBuffer.resize(buffer, 0.0);
        ResultBuffer.resize(buffer, 0.0);
    } catch (const std::bad_alloc&) {
        FreeSampleArrays();
        return errNoMemory;
    }
    return errOk;
}

int TDataModul::AllocRawArrays(const TMultiFileDataStru& s)
{
    int32_t channels = 0, samples = 0;
    largestCounts(s, channels, samples);
    return SetRawArrayLengths(channels, samples);
}

int TDataModul::AllocWorkArrays(const TMultiFileDataStru& s)
{
    // a starts at file 0 and stays there when there are no files. b stays -1 until a file with raw
    // data and a positive FFTLength appears. Ties keep the earlier file because the comparisons
    // are strict.
    int32_t a = 0, b = -1;
    for (int32_t i = 0; i < filesOf(s); ++i) {
        const TMeasFileInfo& f = s.Files[i];
        if (f.BufferLength > s.Files[a].BufferLength)
            a = i;
        if (f.RawInFile && f.FFTLength > 0 && (b < 0 || f.FFTLength > s.Files[b].FFTLength))
            b = i;
    }
    // Without such a file the response length is 0, so WeightResponse is not resized.
    return SetWorkArrayLengths(b < 0 ? 0 : s.Files[b].FFTLength, s.Files[a].BufferLength);
}

int TDataModul::ReadRawData(TMultiFileDataStru& s, int fileIndex)
{
    if (fileIndex < 0 || fileIndex >= filesOf(s))
        return errGeneral;
    std::unique_ptr<TByteSource> source;
    // The path is Folder and FileName joined by plain concatenation. A failed open leaves the
    // arrays and CurrentFile the same way a failed read does.
    if (const int r = OpenByteSource(s.Folder + s.Files[fileIndex].FileName, source); r != errOk) {
        FreeSampleArrays();
        s.CurrentFile = -1;
        return r;
    }
    return ReadRawData(s, fileIndex, *source);
}

int TDataModul::ReadRawData(TMultiFileDataStru& s, int fileIndex, TByteSource& source)
{
    if (fileIndex < 0 || fileIndex >= filesOf(s))
        return errGeneral;
    // Because the arrays are freed and CurrentFile is -1 from here on, any early return below
    // leaves no current file.
    FreeSampleArrays();
    s.CurrentFile = -1;
    int r = AllocRawArrays(s);
    if (r != errOk)
        return r;
    int32_t channels = 0, samples = 0;
    // The reader gets the block's largest sample count, because the rows were sized to it and not
    // to this file.
    largestCounts(s, channels, samples);
    r = kel::ReadRawData(s.Files[fileIndex], source, samples, RawData);
    // Only a memory failure frees the arrays; other read errors leave the rows allocated while
    // CurrentFile stays -1.
    if (r == errNoMemory)
        FreeSampleArrays();
    if (r != errOk)
        return r;
    // This must be set before MergeHiDyn, which works on s.CurrentFile.
    s.CurrentFile = fileIndex;
    if ((r = MergeHiDyn(s)) != errOk)
        return r;
    return AllocWorkArrays(s);
}

int TDataModul::MergeHiDyn(TMultiFileDataStru& s)
{
    if (s.CurrentFile < 0 || s.CurrentFile >= filesOf(s))
        return errGeneral;
    TMeasFileInfo& file = s.Files[s.CurrentFile];
    // A record merged before read its samples merged already.
    if (file.MeasKind != mkHandArmHiDyn || file.StoredLayout.ChannelCount != 0)
        return errOk;
    // These receive outputs of kel::MergeHiDyn that this method does not use further.
    TChanInfoList channels;
    int32_t count = 0;
    TMeasKind kind = 0;
    const int r = kel::MergeHiDyn(file, RawData, channels, count, kind);
    // MergeHiDynRecord runs only when the sample merge succeeded.
    return r != errOk ? r : MergeHiDynRecord(file);
}

} // namespace kel
