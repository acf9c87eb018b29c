/*
 * Reads the sample data of measurement files and converts them into cache files. ReadRawData loads
 * whole interleaved frames of 16-bit words from a TByteSource into per-channel arrays. For a
 * merged Hand-Arm HiDyn record it folds each channel pair into one channel, using the pairing that
 * MergeHiDyn and MergeHiDynRecord also apply to a file's channel description. TNewBuf::Convert
 * opens the file and hands it to the raw or the level-period converter. Both first run Prepare,
 * which sets the cache source and counts frames, then stream fixed-size blocks into TNewBufFiles
 * and commit at the end. Progress is stepped every tenth block, and the user can abort there.
 */
#include "tddata/RawSamples.h"

#include "instrument/CodeTables.h"
#include "instrument/Kel710Data.h"
#include "support/ErrorCode.h"
#include "support/FileIo.h"
#include "tddata/NewBuf.h"
#include "tddata/Progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kel {
namespace {

class TFileByteSource : public TByteSource {
public:
    // The object owns fd and closes it when destroyed. The size is read once here and is -1 when
    // fstat fails.
    explicit TFileByteSource(int fd) : fd_(fd)
    {
        struct stat st{};
        size_ = fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    }
    ~TFileByteSource() override { ::close(fd_); }
    int64_t Size() const override { return size_; }
    int64_t ReadAt(int64_t offset, std::span<uint8_t> out) override
    {
        return ReadFullyAt(fd_, out.data(), out.size(), offset);
    }

private:
    int fd_;
    int64_t size_;
};

// Little-endian signed 16-bit word: the bytes {0xFE, 0xFF} give -2.
int16_t Word(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// Frames the file's data area holds, capped at the announced count.
int64_t FramesInFile(int64_t dataBytes, int64_t frameBytes, int32_t announced)
{
    // Only whole frames count, so a partial trailing frame is dropped, and a negative announced
    // count counts as 0. Example: 1000 bytes of 6-byte frames give 166, even when 200 are
    // announced. frameBytes must be above 0.
    return std::min<int64_t>(dataBytes / frameBytes, std::max<int32_t>(announced, 0));
}

} // namespace

int64_t TMemoryByteSource::ReadAt(int64_t offset, std::span<uint8_t> out)
{
    // A negative offset gives -1 and an offset at or past the end gives 0. Otherwise at most the
    // bytes left are copied, so a read near the end comes back short.
    if (offset < 0)
        return -1;
    if (offset >= Size())
        return 0;
    const auto n = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.begin() + offset, n, out.begin());
    return static_cast<int64_t>(n);
}

int OpenByteSource(const std::string& path, std::unique_ptr<TByteSource>& source)
{
    // Any open failure is reported as errFileMissing. A failed fstat gives errFileRead, and
    // destroying s then closes the descriptor. source changes only on success.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errFileMissing;
    auto s = std::make_unique<TFileByteSource>(fd);
    if (s->Size() < 0)
        return errFileRead;
    source = std::move(s);
    return errOk;
}

void DeinterleaveFrames(std::span<const uint8_t> bytes, int words, int64_t frames, int channel, double* out)
{
    // Each frame holds `words` words, and the channel's word is taken from every frame: with 3
    // words, channel 1 reads bytes 2-3, 8-9, 14-15 and so on. bytes must hold frames frames and
    // out must take frames values.
    const uint8_t* p = bytes.data() + 2 * channel;
    const std::size_t step = 2 * static_cast<std::size_t>(words);
    for (int64_t k = 0; k < frames; ++k, p += step)
        out[k] = Word(p);
}

namespace {

// The pairs of a Hand-Arm HiDyn channel list: a row of code < 3 followed by
// a row of code 3..5; the first-range rows in pair order.
struct THiDynPairs {
    // With at most six rows and two rows per pair, Count never exceeds 3.
    int Count = 0;
    std::array<int, 3> FirstRow{};
};

THiDynPairs FindHiDynPairs(const TChanInfoList& channels, int channelCount)
{
    THiDynPairs pairs;
    // The scan is greedy: SourceIndex {0,3,1,4,2,5} gives pairs at rows 0, 2 and 4, while {0,1,4}
    // gives a single pair at row 1.
    const int n = std::clamp(channelCount, 0, 6);
    for (int r = 0; r + 1 < n; ++r) {
        const int32_t a = channels[r].SourceIndex, b = channels[r + 1].SourceIndex;
        if (a < 3 && b >= 3 && b <= 5) {
            pairs.FirstRow[pairs.Count++] = r;
            ++r;   // the partner row is used up
        }
    }
    return pairs;
}

// The merged record's channels: the pairs' first-range records in rows 0..,
// the rows after them not active.
TChanInfoList MergedChannels(const TChanInfoList& channels, const THiDynPairs& pairs)
{
    // With pairs at rows 0, 2 and 4, merged rows 0, 1 and 2 take channels 0, 2 and 4, and rows 3
    // to 5 become inactive.
    TChanInfoList merged = channels;
    for (int p = 0; p < pairs.Count; ++p)
        merged[p] = channels[pairs.FirstRow[p]];
    for (int r = pairs.Count; r < 6; ++r)
        merged[r].Active = false;
    return merged;
}

// The first-range value of an over-range sample, from its partner in the
// first range's counts. The result must fit the 16-bit array: it saturates.
// A first range that cannot be scaled back (Scale 0 or not finite) or a
// replacement that is no number keeps the first-range value.
int16_t HiDynReplacement(int16_t first, int16_t second, const TChanInfoStru& a, const TChanInfoStru& b)
{
    if (a.Scale == 0.0 || !std::isfinite(a.Scale))
        return first;
    // The partner's count becomes a physical value through b's scale and offset, then a count in
    // a's range. With a.Scale 0.01, a.Offset 0, b.Scale 0.1 and b.Offset 0, a partner count of 500
    // becomes 50 and then 5000. Infinite results clamp to the limits, and the value is truncated
    // toward zero.
    const double q = ((second * b.Scale + b.Offset) - a.Offset) / a.Scale;
    if (std::isnan(q))
        return first;
    return static_cast<int16_t>(std::trunc(std::clamp(q, -32768.0, 32767.0)));
}

// Merges the samples of raw rows stored as `channels` (count n); rows from
// the number of pairs on are released.
void MergeHiDynSamples(const TChanInfoList& channels, int n, int32_t sampleCount, TRohDataList& raw)
{
    // Only samples beyond ±HiDynRangeLimit are replaced; all others keep the first-range value.
    const THiDynPairs pairs = FindHiDynPairs(channels, n);
    for (int p = 0; p < pairs.Count; ++p) {
        const int r = pairs.FirstRow[p];
        const TChanInfoStru& a = channels[r];
        const TChanInfoStru& b = channels[r + 1];
        auto& first = raw[r];
        const auto& second = raw[r + 1];
        const int64_t count =
            std::min<int64_t>({sampleCount, int64_t(first.size()), int64_t(second.size())});
        for (int64_t k = 0; k < count; ++k) {
            const int v = first[k];
            if (v > HiDynRangeLimit || v < -HiDynRangeLimit)
                first[k] = HiDynReplacement(first[k], second[k], a, b);
        }
        // A pair's first row is at least twice its pair number, and later pairs lie above it, so
        // moving the row down to slot p never overwrites a row still to be read.
        if (p != r)
            raw[p] = std::move(first);
    }
    // Swapping with an empty array frees each unused row's memory.
    for (int r = pairs.Count; r < 6; ++r)
        TRohDataArray().swap(raw[r]);
}

} // namespace

int ReadRawData(const TMeasFileInfo& file, TByteSource& source, int32_t arrayLength, TRohDataList& raw)
{
    // A merged record's file still holds the frames of its stored layout.
    const bool merged = file.StoredLayout.ChannelCount != 0;
    // A merged record describes the merged view, but its bytes still follow the stored layout, so
    // the frame width comes from StoredLayout.
    const int n = merged ? file.StoredLayout.ChannelCount : file.ChannelCount;
    // arrayLength must cover the announced sample count, so every frame index written below stays
    // inside the arrays.
    if (n < 1 || n > 6 || arrayLength < std::max(file.SampleCount, 0))
        return errFileStructure;
    const int64_t bytes = source.Size() - OldRawDataStart;
    if (bytes < 0)
        return errFileStructure;
    try {
        // The whole data area after OldRawDataStart is read into memory at once, and ReadAt must
        // deliver every byte of it.
        std::vector<uint8_t> buffer(static_cast<std::size_t>(bytes));
        if (source.ReadAt(OldRawDataStart, buffer) != bytes)
            return errFileRead;
        const int64_t frames = FramesInFile(bytes, 2 * n, file.SampleCount);
        // Rows in use are reset to arrayLength zeros; the others keep their size and are zeroed,
        // so samples past the file's frames stay 0.
        for (int j = 0; j < 6; ++j) {
            if (j < n)
                raw[j].assign(static_cast<std::size_t>(arrayLength), 0);
            else
                std::fill(raw[j].begin(), raw[j].end(), int16_t{0});
        }
        for (int j = 0; j < n; ++j)
            for (int64_t k = 0; k < frames; ++k)
                raw[j][k] = Word(buffer.data() + 2 * j + 2 * n * k);
    } catch (const std::bad_alloc&) {
        return errNoMemory;
    }
    if (merged)
        MergeHiDynSamples(file.StoredLayout.ChanInfo, n, file.SampleCount, raw);
    return errOk;
}

int MergeHiDyn(const TMeasFileInfo& file, TRohDataList& raw, TChanInfoList& channels, int32_t& channelCount,
               TMeasKind& measKind)
{
    // The outputs are copied from file first, so a record of any other kind comes back unchanged;
    // file itself is never modified here.
    channels = file.ChanInfo;
    channelCount = file.ChannelCount;
    measKind = file.MeasKind;
    if (file.MeasKind != mkHandArmHiDyn)
        return errOk;
    const THiDynPairs pairs = FindHiDynPairs(file.ChanInfo, file.ChannelCount);
    MergeHiDynSamples(file.ChanInfo, file.ChannelCount, file.SampleCount, raw);
    channels = MergedChannels(file.ChanInfo, pairs);
    channelCount = pairs.Count;
    measKind = mkHandArm;
    return errOk;
}

int MergeHiDynRecord(TMeasFileInfo& file)
{
    // A nonzero StoredLayout marks a record already merged, so a second call does nothing.
    // ReadRawData later reads the stored layout and merges the samples.
    if (file.MeasKind != mkHandArmHiDyn || file.StoredLayout.ChannelCount != 0)
        return errOk;
    file.StoredLayout = {file.ChannelCount, file.ChanInfo, file.MeasKind};
    const THiDynPairs pairs = FindHiDynPairs(file.ChanInfo, file.ChannelCount);
    file.ChanInfo = MergedChannels(file.ChanInfo, pairs);
    file.ChannelCount = pairs.Count;
    file.MeasKind = mkHandArm;
    return errOk;
}

bool TNewBuf::Cancelled(int64_t blocks)
{
    // Only every tenth block asks the progress, at blocks 10, 20 and so on, matching the tenths
    // passed to SetCalcMax.
    if (blocks % 10 != 0 || progress_ == nullptr)
        return false;
    return progress_->StepCalc();
}

int TNewBuf::Convert(TMultiFileDataStru& s, int index)
{
    if (index < 0 || index >= s.FileCount)
        return errGeneral;
    if (s.Files[index].RawInFile)
        return ReadDirectly;
    std::unique_ptr<TByteSource> source;
    const int r = OpenByteSource(s.Folder + s.Files[index].FileName, source);
    // Any failure to open the source is reported as errFileRead.
    if (r != errOk)
        return errFileRead;
    return Convert(s, index, *source);
}

int TNewBuf::Convert(TMultiFileDataStru& s, int index, TByteSource& source)
{
    if (index < 0 || index >= s.FileCount)
        return errGeneral;
    if (s.Files[index].RawInFile)
        return ReadDirectly;
    // Files whose raw data can be read directly are not converted; ReadDirectly tells the caller
    // so.
    return s.Files[index].IsLongTimeFile ? ConvertLevelFile(s, index, source) : ConvertRawFile(s, index, source);
}

int TNewBuf::Prepare(TMultiFileDataStru& s, int index, TByteSource& source, int recordBytes, bool wav,
                     TConversion& cv)
{
    if (index < 0 || index >= s.FileCount)
        return errGeneral;
    TMeasFileInfo& file = s.Files[index];
    if (file.RawInFile)
        return ReadDirectly;
    // CurrentFile is set before SetSource, which takes its header from that file.
    s.CurrentFile = index;
    cv.channels = file.ChannelCount;
    if (cv.channels < 0 || cv.channels > 6)
        return errFileStructure;
    // A noise channel adds one record to every frame; zero channels pass only when a noise channel
    // exists.
    cv.records = cv.channels + (file.NoiseChannel ? 1 : 0);
    if (cv.records < 1)
        return errFileStructure;
    // A WAV name is made only when WAV output is asked for and a noise channel exists; otherwise
    // the name is cleared.
    file.NoiseWavName = wav && file.NoiseChannel ? rwBuf_.GetWavFileName(file.FileName) : std::string();
    const int r = rwBuf_.SetSource(s);
    if (r != errOk)
        return r;
    cv.bytes = source.Size() - RawDataStart;
    if (cv.bytes < 0)
        return errFileStructure;
    // Example: raw records of 2 bytes with 3 channels and noise give 8-byte frames.
    cv.frameBytes = int64_t(recordBytes) * cv.records;
    cv.frames = FramesInFile(cv.bytes, cv.frameBytes, file.SampleCount);
    // A short file holds fewer frames than BufferLength, and its caches are padded with zeros
    // after the data.
    cv.isShort = cv.frames < file.BufferLength;
    return errOk;
}

int TNewBuf::ConvertRawFile(TMultiFileDataStru& s, int index, TByteSource& source)
{
    TConversion cv;
    int r = Prepare(s, index, source, 2, true, cv);
    if (r != errOk)
        return r;
    TMeasFileInfo& file = s.Files[index];
    const int n = cv.channels, words = cv.records;
    const int64_t bytes = cv.bytes, frameBytes = cv.frameBytes, frames = cv.frames;
    const bool isShort = cv.isShort;

    std::vector<TNewBufFileSpec> specs;
    for (int c = 0; c < n; ++c)
        specs.push_back({bkSignal, file.ChanInfo[c].Direction, 0});
    if (file.NoiseChannel)
        specs.push_back({bkNoise, NoiseChanIndex, 0});
    // One signal cache per channel and one noise cache are created, sized for BufferLength when
    // the file is short, holding frames values from the file.
    TNewBufFiles files(rwBuf_);
    r = files.Create(specs, isShort ? file.BufferLength : static_cast<int32_t>(frames),
                     static_cast<int32_t>(frames), file.NoiseWavName);
    if (r != errOk)
        return r;
    if (progress_ != nullptr)
        progress_->SetCalcMax(static_cast<int>(std::trunc(double(bytes) / (frameBytes * RawBlockFrames))) / 10,
                              words);

    // One block's buffers, no larger than the file: a short file costs what
    // it holds, not the 3 MB of a whole block.
    const int64_t blockFrames = std::clamp<int64_t>(frames, 1, RawBlockFrames);
    std::vector<uint8_t> block(static_cast<std::size_t>(frameBytes * blockFrames));
    std::vector<double> values(static_cast<std::size_t>(blockFrames));
    int64_t done = 0, blocks = 0;
    while (done < frames) {
        const int64_t count = std::min<int64_t>(blockFrames, frames - done);
        const std::span<uint8_t> bytesOfBlock(block.data(), static_cast<std::size_t>(count * frameBytes));
        // Each block reads its frames in one piece from RawDataStart + done * frameBytes, and must
        // get them all.
        if (source.ReadAt(RawDataStart + done * frameBytes, bytesOfBlock) != count * frameBytes)
            return errFileRead;
        for (int c = 0; c < words; ++c) {
            DeinterleaveFrames(bytesOfBlock, words, count, c, values.data());
            const std::span<double> v(values.data(), static_cast<std::size_t>(count));
            // Record n exists only with a noise channel; it goes unscaled to AppendNoise, while
            // signal words are scaled to physical values.
            if (c == n) {
                r = files.AppendNoise(c, v);
            } else {
                const double scale = file.ChanInfo[c].Scale, offset = file.ChanInfo[c].Offset;
                for (double& x : v)
                    x = scale * x + offset;
                r = files.Append(c, v);
            }
            if (r != errOk)
                return r;
        }
        done += count;
        if (Cancelled(++blocks))
            return errUserAbort;
    }
    if (isShort && (r = files.AppendZeros(file.BufferLength - static_cast<int32_t>(frames))) != errOk)
        return r;
    return files.Commit();
}

int TNewBuf::ConvertLevelFile(TMultiFileDataStru& s, int index, TByteSource& source)
{
    TConversion cv;
    int r = Prepare(s, index, source, LevelRecordSize, false, cv);
    if (r != errOk)
        return r;
    TMeasFileInfo& file = s.Files[index];
    const int n = cv.channels, records = cv.records;
    const int64_t bytes = cv.bytes, frameBytes = cv.frameBytes, periods = cv.frames;
    const bool isShort = cv.isShort;

    std::vector<TNewBufFileSpec> specs;
    // Each record, a channel or the noise record, decodes into five period values, and each of the
    // five gets its own cache kind, bkLevelValue1 onward.
    for (int c = 0; c < records; ++c)
        for (int v = 0; v < 5; ++v)
            specs.push_back({static_cast<uint8_t>(bkLevelValue1 + v),
                             c < n ? file.ChanInfo[c].Direction : uint8_t(NoiseChanIndex), 1});
    TNewBufFiles files(rwBuf_);
    r = files.Create(specs, isShort ? file.BufferLength : static_cast<int32_t>(periods),
                     static_cast<int32_t>(periods), std::string());
    if (r != errOk)
        return r;
    if (progress_ != nullptr)
        progress_->SetCalcMax(
            std::max(1, static_cast<int>(std::trunc(double(bytes) / (frameBytes * LevelBlockPeriods))) / 10),
            records);

    // As for raw files: no larger than the file.
    const int64_t blockPeriods = std::clamp<int64_t>(periods, 1, LevelBlockPeriods);
    std::vector<uint8_t> block(static_cast<std::size_t>(frameBytes * blockPeriods));
    // values holds five stripes of blockPeriods entries, one for each of the five decoded values.
    std::vector<double> values(static_cast<std::size_t>(5 * blockPeriods));
    int64_t done = 0, blocks = 0;
    while (done < periods) {
        const int64_t count = std::min<int64_t>(blockPeriods, periods - done);
        const std::span<uint8_t> bytesOfBlock(block.data(), static_cast<std::size_t>(count * frameBytes));
        if (source.ReadAt(RawDataStart + done * frameBytes, bytesOfBlock) != count * frameBytes)
            return errFileRead;
        for (int c = 0; c < records; ++c) {
            // The noise record is scaled by NoiseScale with no offset.
            const double scale = c < n ? file.ChanInfo[c].Scale : NoiseScale;
            const double offset = c < n ? file.ChanInfo[c].Offset : 0.0;
            for (int64_t k = 0; k < count; ++k) {
                const std::span<const uint8_t, LevelRecordSize> rec(
                    bytesOfBlock.data() + k * frameBytes + c * LevelRecordSize, LevelRecordSize);
                const auto decoded = TKel710Data::DecodePeriodRecord(rec);
                for (int v = 0; v < 5; ++v) {
                    // With StandardCode 9, value 3 is stored as decoded. Every stored value is a
                    // magnitude.
                    const bool unscaled = v == 3 && file.StandardCode == 9;
                    const double x = unscaled ? decoded[v] : scale * decoded[v] + offset;
                    values[v * blockPeriods + k] = std::fabs(x);
                }
            }
            for (int v = 0; v < 5; ++v) {
                // Index c * 5 + v matches the order in which specs were built above.
                r = files.Append(static_cast<std::size_t>(c * 5 + v),
                                 std::span<const double>(values.data() + v * blockPeriods,
                                                         static_cast<std::size_t>(count)));
                if (r != errOk)
                    return r;
            }
        }
        done += count;
        if (Cancelled(++blocks))
            return errUserAbort;
    }
    // A short file's caches are filled up to BufferLength with zeros before they are committed.
    if (isShort && (r = files.AppendZeros(file.BufferLength - static_cast<int32_t>(periods))) != errOk)
        return r;
    return files.Commit();
}

} // namespace kel
