#pragma once
// TRWBuf: the cache files (".hhc") of an evaluation and the WAV file of the
// noise channel, both in the folder "WorkTemp" of the program folder.
//
// An evaluation keeps its long series (signals, running r.m.s., spectra,
// weighting responses, level values, mean spectra) out of memory in cache
// files. Each file carries in its header the parameters it was computed
// with; a reader states the parameters it needs, and a file made with other
// parameters gives -1 (errGeneral): the caller recomputes and writes it anew.
//
// Cache file layout (little-endian, packed, header 7514 bytes):
//   offset size  field
//      0     4   Version            int32, 200
//      4   256   SourceName         short string (length byte + 255), Windows-1252
//    260     2   SourceCrc          int16: header CRC of the measurement file
//    262     1   Channel            channel direction code 0..6 (6 noise);
//                                   kind 4: axis 0..2
//    263     1   Weighted           1 frequency-weighted, else 0
//    264     1   InstrumentWeighted 1 weighted by the meter (data block)
//    265     1   Norm               TNormCode of the data block
//    266     3   Weightings         TWeightingCode of the X, Y, Z axis
//    269     1   MeasKind           TMeasKind of the measurement file
//    270     2   MaskId             uint16 mask identifier
//    272     4   TiOption           int32: 0 "0.125 s", 1 "1 s", 2 "8 s", 3 user
//    276     1   Kind               TBufKind
//    277     4   Count              int32: number of doubles after the header
//    281   800   Results            100 doubles (result vector; spectra: [0] = df)
//   1081     1   reserved           0
//   1082  6432   Extra              134 TIntervalData rows, or TKBData at its start
//   7514  8*Count Values            IEEE 754 doubles
//
// File name: WorkDir + source name without extension + extension without
// dots + "<Channel as signed byte><Kind, 2 digits><norm part>_<weighting
// part>_<Ti part>_<MeasKind>_<MaskId>.hhc" (see GetBufFileName).
//
// Result codes (kel::TErrorCode): errOk; errGeneral (-1) empty name (no cache
// folder), header mismatch (recompute), invalid argument; errFileRead (-2);
// errFileStructure (-4) no current file (SetSource);
// errFileWrite (-3) nothing written; errNoMemory (-7) too little free disk
// space; errFileMissing (-9); errDiskFull (-11) only part written;
// errNoCacheFolder (-16).
//
// Safety of results: a cache file (and the WAV file) is written under a
// temporary name in the cache folder and renamed to its name only when it is
// complete (WriteBufFile at its end, CreateBufFile/CreateWavFile files by
// TBufFile::Commit). A failed or abandoned write therefore never leaves a
// file that a later read takes as valid; an existing file of the same name is
// removed when the new write starts. Cache files are not flushed to the disk
// (fsync): they are scratch data of one run.
//
// The cache key also holds the user time constant: for kind 1 with Ti option
// 3 the Ti part of the name is "3u" followed by the shortest decimal text of
// the user Ti in s, so a result of another time constant is recomputed.
//
// Single-threaded: one TRWBuf per program (global instance RWBuf), its Header
// describes the file in work and the last call.

#include "instrument/Records.h"
#include "support/RunFolder.h"
#include "tddata/LanguModul.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kel {

// Buffer kinds: part of the file name and of the header.
enum TBufKind : uint8_t {
    bkSignal = 0,          // time signal of a channel, physical units
    bkKennVal = 1,         // running r.m.s.; Results, interval rows or KB data
    bkAmplit = 2,          // amplitude spectrum; Results[0] = line spacing
    bkPDS = 3,             // power density spectrum; Results[0] = line spacing
    bkWeightResponse = 4,  // weighting magnitude response over the FFT lines
    bkNoise = 5,           // noise channel signal
    bkLevelValue1 = 6,     // the five values per interval of a level file
    bkLevelValue2 = 7,
    bkLevelValue3 = 8,
    bkLevelValue4 = 9,
    bkLevelValue5 = 10,
    bkMeanAmplit = 11,     // mean amplitude spectrum of the data block
    bkMeanPDS = 12,        // mean power density spectrum of the data block
};

// One interval row (48 bytes on disk, six doubles in this order).
struct TIntervalData {
    double Duration = 0.0;  // s
    double RmsMax = 0.0;    // maximum of the running r.m.s. in the interval
    double Rms = 0.0;       // r.m.s. over the interval
    double Ratio = 0.0;     // RmsMax / Rms
    double Peak = 0.0;      // signed peak value
    double PeakRatio = 0.0; // |Peak / Rms|
};

inline constexpr int MtvvRowCount = 134;
// Interval rows of one channel; TDataModul keeps 134 rows per channel.
using TMtvvArray = std::vector<TIntervalData>;
using TMtvvList = std::array<TMtvvArray, 6>;

inline constexpr int KBCycleCount = 267;

// KB-F values of one channel (2156 bytes on disk: int32 Count, KBfmax,
// KBftm, 267 doubles).
struct TKBData {
    int32_t Count = 0;     // 30-s cycles in use, 0..267
    double KBfmax = 0.0;
    double KBftm = 0.0;
    std::array<double, KBCycleCount> KBft{}; // entries >= Count unused
};

inline constexpr int32_t BufFileVersion = 200;
inline constexpr std::size_t BufHeaderSize = 7514;
inline constexpr std::size_t BufResultCount = 100;
inline constexpr std::size_t BufExtraSize = 6432;
inline constexpr std::size_t IntervalDataSize = 48;
inline constexpr std::size_t KBDataSize = 2156;
inline constexpr std::size_t WavHeaderSize = 46;
inline constexpr int32_t WavSampleRate = 2735;
// Free space kept beyond each cache file: the header and 100 MiB.
inline constexpr uint64_t BufDiskReserve = 104865114;

struct TBufFileHeader {
    int32_t Version = 0;
    std::string SourceName;        // UTF-8 in memory; at most 255 bytes on disk
    uint16_t SourceCrc = 0;        // stored as int16, same bits
    uint8_t Channel = 0;
    uint8_t Weighted = 0;
    uint8_t InstrumentWeighted = 0;
    uint8_t Norm = 0;
    std::array<uint8_t, 3> Weightings{};
    uint8_t MeasKind = 0;
    uint16_t MaskId = 0;
    int32_t TiOption = 0;
    uint8_t Kind = 0;
    int32_t Count = 0;
    std::array<double, BufResultCount> Results{};
    uint8_t Reserved = 0;
    std::array<uint8_t, BufExtraSize> Extra{}; // raw bytes: interval rows or KB data
    // Not stored in the file: the user time constant in s, part of the name
    // of kind 1 files with Ti option 3.
    double UserTi = 0.0;
};

// Serialises the header into exactly BufHeaderSize bytes.
void EncodeBufFileHeader(const TBufFileHeader& header, std::span<uint8_t, BufHeaderSize> out);
// Reads a header from the first BufHeaderSize bytes. errOk, or errFileRead
// when fewer bytes are given. A SourceName length byte is taken as it is
// (at most 255). UserTi is left 0.
int DecodeBufFileHeader(std::span<const uint8_t> bytes, TBufFileHeader& header);

// Interval rows and KB data inside the Extra area.
void PutIntervalRows(std::span<const TIntervalData> rows, std::array<uint8_t, BufExtraSize>& extra);
void GetIntervalRows(const std::array<uint8_t, BufExtraSize>& extra, std::span<TIntervalData> rows);
void PutKBData(const TKBData& kb, std::array<uint8_t, BufExtraSize>& extra);
// Copies Count (clamped to 0..267), KBfmax, KBftm and the first Count cycles.
void GetKBData(const std::array<uint8_t, BufExtraSize>& extra, TKBData& kb);

// The 46-byte WAV header for `samples` 16-bit mono samples at 2735 Hz.
std::array<uint8_t, WavHeaderSize> MakeWavHeader(int32_t samples);

// An open cache or WAV file. Move-only; closing (or destroying) a file that
// is being written and has not been committed removes its temporary file.
class TBufFile {
public:
    TBufFile() = default;
    TBufFile(const TBufFile&) = delete;
    TBufFile& operator=(const TBufFile&) = delete;
    TBufFile(TBufFile&& other) noexcept;
    TBufFile& operator=(TBufFile&& other) noexcept;
    ~TBufFile();

    bool IsOpen() const { return fd_ >= 0; }
    // The file's name (empty before it was opened).
    const std::filesystem::path& Name() const { return name_; }
    // A file being written: renames the temporary file to its name and
    // closes it. errOk, or errFileWrite (temporary file removed).
    int Commit();
    // Closes; an uncommitted write is discarded.
    void Close();

private:
    friend class TRWBuf;
    int fd_ = -1;
    bool writing_ = false;
    std::filesystem::path name_;
    std::filesystem::path temp_;
};

// Free bytes of the file system that holds a folder; nullopt when unknown.
using TFreeSpaceProvider = std::function<std::optional<uint64_t>(const std::filesystem::path& folder)>;
// statvfs: blocks available to an unprivileged user times the fragment size.
std::optional<uint64_t> StatvfsFreeSpace(const std::filesystem::path& folder);

class TRWBuf {
public:
    // programFolder: the folder beside the program; the cache folder is its
    // subfolder "WorkTemp". DataModuleCreate: WorkDir empty, Enabled true.
    explicit TRWBuf(std::filesystem::path programFolder, TFreeSpaceProvider freeSpace = StatvfsFreeSpace);
    // Where the free space comes from from now on (tests of the program
    // give the one it created a disk of their own).
    void SetFreeSpaceProvider(TFreeSpaceProvider freeSpace) { freeSpace_ = std::move(freeSpace); }

    // The cache folder with a trailing "/", or empty while not needed yet in
    // this run (or when it could not be created).
    std::string WorkDir;
    TBufFileHeader Header;      // file to be written or looked up
    TBufFileHeader FileHeader;  // header read back from a file
    bool WavFirstBlock = false;
    int16_t WavDcOffset = 0;
    // While false, WriteBufFile writes nothing (errOk) and CreateBufFile
    // gives errGeneral.
    bool Enabled = true;
    // Set when a write was refused for too little free space on the cache
    // folder's disk (errNoMemory), cleared by SetSource: an errNoMemory of
    // the step that follows is the disk's, not the memory's.
    bool DiskSpaceRefused = false;
    // The cache folder that EnsureWorkDir could not create or open, and the
    // system's error number of that (0 when unknown); empty once it could.
    std::string RefusedWorkDir;
    int RefusedWorkDirError = 0;

    // Sets WorkDir, creating the folder when missing. The folder belongs to
    // this run while it runs (a lock, RunFolder.h): when another living run
    // holds "WorkTemp", this one takes "WorkTemp-2", "WorkTemp-3", ...; the
    // files a killed run left in the folder it takes are deleted, and the
    // spare folders of killed runs are removed. errOk or errNoCacheFolder
    // (WorkDir empty).
    int EnsureWorkDir();
    // At start-up: removes the cache folders ("WorkTemp", "WorkTemp-2", ...)
    // of runs that are no longer alive, which a killed run never emptied:
    // the spare ones with everything in them, "WorkTemp" with its files (a
    // subfolder keeps it). A folder a living run holds (this one's
    // included) stays, and so does any folder of another name. Result: how
    // many were removed.
    int RemoveDeadWorkDirs();
    // Deletes every file of the cache folder (no subfolders, nothing outside
    // it). Nothing happens while WorkDir is empty (result errOk). With
    // removeDir the folder is removed too, WorkDir becomes empty and the
    // folder is no longer held; any failure then gives errGeneral. When
    // stop is given and becomes true the deleting ends after the file in
    // hand (what is left is deleted by the next clearing). When bytesGone
    // is given, the size of each file deleted is added to it at once (it
    // may be read on another thread meanwhile).
    int ClearWorkDir(bool removeDir, const std::atomic<bool>* stop = nullptr,
                     std::atomic<std::uint64_t>* bytesGone = nullptr);
    // The bytes of the files that ClearWorkDir would delete now (0 while
    // WorkDir is empty).
    std::uint64_t WorkDirBytes() const;

    // Takes the current file of the data block as the source of the
    // following calls: Version 200, name, CRC, kind of measurement and mask
    // identifier of the file; norm, axis weightings, meter weighting, Ti
    // option and user Ti of the block; Channel 255, Kind 0. errOk;
    // errFileStructure when the block has no current file (or an index
    // beyond its capacity); errNoCacheFolder (Header unchanged).
    int SetSource(const TMultiFileDataStru& s);

    // The cache file name for a header; empty when the cache folder cannot be
    // created or the source name is not a bare file name.
    std::string GetBufFileName(const TBufFileHeader& info);
    // WorkDir + the measurement file's name with the extension ".wav"; empty
    // when the folder cannot be created or the name is not a bare name.
    std::string GetWavFileName(const std::string& source);

    // Channel: the channel's direction code (for kind 4 a weighting code,
    // stored as the first axis whose weighting equals it, else 0). Mask: the
    // mask identifier. Values is enlarged to `count` when shorter; at most
    // count values are read (a shorter file fills only the first ones).
    // Optional outputs: results (resized to 100), mtvv (resized to 134), kb.
    // errOk, errGeneral, errFileRead, errFileMissing.
    int ReadBufFile(uint8_t kind, int channel, uint16_t mask, TKBData* kb, TMtvvArray* mtvv,
                    TDoubleArray* results, TDoubleArray& values, int32_t count, uint8_t weighted);
    // Writes header and `count` values (values must hold at least count).
    // results: up to 100 doubles; mtvv: up to 134 rows; kb wins over mtvv.
    // errOk, errGeneral, errFileWrite, errNoMemory, errDiskFull.
    int WriteBufFile(uint8_t kind, int channel, uint16_t mask, const TKBData* kb, const TMtvvArray* mtvv,
                     const TDoubleArray* results, std::span<const double> values, int32_t count,
                     uint8_t weighted);
    // True when the cache folder's file system has 8 * count + BufDiskReserve
    // bytes free.
    bool HasDiskSpace(int32_t count);

    // Header only (no KB data); the file stays open for AppendValues and
    // becomes visible under its name with f.Commit(). errOk, errGeneral,
    // errFileWrite, errNoMemory, errDiskFull.
    int CreateBufFile(uint8_t kind, int channel, TBufFile& f, uint16_t mask, const TMtvvArray* mtvv,
                      const TDoubleArray* results, int32_t count, uint8_t weighted);
    // Appends the first `count` values. errOk, errFileWrite (nothing
    // written), errDiskFull (part written); the file is closed on failure.
    // Touches only f (not Header nor any other state of this object), so a
    // worker thread may append to its own file while this thread goes on.
    int AppendValues(std::span<const double> values, int32_t count, TBufFile& f);
    // A streamed write learns its results only after its last block: puts
    // them into the header of the file being written (before f.Commit()),
    // as WriteBufFile would have (kb wins over mtvv; null leaves a part as
    // it is). errOk, or errFileWrite (file closed, nothing becomes visible).
    int UpdateHeaderResults(TBufFile& f, const TKBData* kb, const TMtvvArray* mtvv, const TDoubleArray* results);

    // Checks the header and keeps the file open for ReadBlock. errOk,
    // errGeneral (mismatch), errFileRead (missing file included).
    int OpenBufFile(uint8_t kind, int channel, TBufFile& f, uint16_t mask, TMtvvArray* mtvv,
                    TDoubleArray* results, int32_t count, uint8_t weighted);
    // Reads up to `count` values from value index `start` into values[0..];
    // count is lowered to what the file holds. Result: the number of doubles
    // read, or errFileRead (file closed) when nothing is left or a read fails.
    int ReadBlock(TDoubleArray& values, int32_t start, TBufFile& f, int32_t& count);
    // KB data of a kind 1, weighted file (header only). errOk, errGeneral,
    // errFileRead, errFileMissing.
    int ReadKBData(uint8_t channel, TKBData& kb, uint16_t mask);

    // Creates the WAV file with its header for `samples` samples and marks
    // the next block as the first. errOk or errFileWrite. Commit f when done.
    int CreateWavFile(int32_t samples, const std::string& fileName, TBufFile& f);
    // Rounds (halves to even), removes the DC offset taken from the first
    // block's first min(count, 10000) values, clips to 16 bits into buffer
    // (enlarged when shorter) and appends. errOk, errGeneral (count < 1 or
    // values too short), errFileWrite, errDiskFull; file closed on failure.
    int WriteWavSamples(std::span<const double> values, int32_t count, TSmallIntArray& buffer, TBufFile& f);

private:
    void PrepareHeader(uint8_t kind, int channel, uint16_t mask, int32_t count, uint8_t weighted);
    bool HeaderMatches(bool compareTiAndCount) const;
    int OpenForWrite(const std::string& name, TBufFile& f);

    std::filesystem::path programFolder_;
    TFreeSpaceProvider freeSpace_;
    // Held while this run uses its cache folder; copies (the parallel
    // channels' own buffers) share it and so the folder.
    std::shared_ptr<TRunFolderLock> workLock_ = std::make_shared<TRunFolderLock>();
};

// The error box of a step that failed while it read or wrote the cache
// files: the code it shows and its detail line. The detail names the file
// in work. When the cache layer refused a write for too little free space
// on its disk (DiskSpaceRefused with errNoMemory), the box shows the full
// disk's code (errDiskFull, text 711) in place of the memory's, and the
// detail adds the cache folder (text 3004); the step's own result stays
// errNoMemory. When the cache folder could not be made (errNoCacheFolder),
// the detail names the folder and the reason (text 3100) and the box adds no
// code text of its own.
struct TCacheStepBox {
    int Code = 0;
    std::string Detail;
};
TCacheStepBox CacheStepBox(int code, const std::string& file, const TRWBuf& rwBuf, const TLangTable& texts);

// The folder and name of the block's current file; empty when it has none.
std::string CurrentFilePath(const TMultiFileDataStru& block);

} // namespace kel
