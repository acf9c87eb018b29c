#pragma once
// TDataModul: the current measurement of the main program (global instance
// DataModul): one data block of up to 60 measurement files, the raw samples
// of the file in work, the work arrays of the evaluation and the interval
// and KB values per channel, with the getters, captions and texts every
// evaluation, display, report and export unit reads it through.
//
// Terms: the current file is CurData.Files[CurData.CurrentFile], present when
// that index is 0 or more (an index of 60 or more is an error of the caller
// and is treated as no current file). A channel row is a channel's position
// 0..5 in the current file's channel list, 6 the noise channel; channels are
// matched across files by direction code (0..2 X2, Y2, Z2; 3..5 X1, Y1, Z1;
// 6 noise; 255 unassigned).
//
// The user interface learns of a take-over through TDataModulObserver; the
// module holds no widget. Texts are UTF-8. The settings MeasMode and
// PathMeasData are cached for the run and written through the settings
// file given at construction.

#include "instrument/Records.h"
#include "tddata/LanguModul.h"
#include "support/Format.h"
#include "tddata/RWBuf.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kel {

class TByteSource;
class TDiaTarget;
class TMainServices;
class TProgress;
class TTdIniFile;

// Notifications of a take-over, in this order: first the traces of the
// main diagram and of the cursor graph's diagram (where they exist) are to
// be invalidated (ClearTraces without keeping the unweighted signal), then
// the evaluation menus are to be switched off.
class TDataModulObserver {
public:
    virtual ~TDataModulObserver() = default;
    virtual void ClearDiagramTraces() = 0;
    virtual void DisableEvaluationMenus() = 0;
};

class TDataModul {
public:
    // DataModuleCreate: clears CurData, gives each MtvvData array 134 rows,
    // MeasMode 255 and MeasDataPath "$$$%%%$$$" (not read yet).
    explicit TDataModul(const TTdIniFile& settings, const TLangTable& texts = langTable());
    // The text table its messages come from.
    const TLangTable& Texts() const { return texts_; }

    static constexpr uint8_t MeasModeUnread = 255;
    static constexpr const char* MeasDataPathUnread = "$$$%%%$$$";

    uint8_t MeasMode;
    std::string MeasDataPath;
    TMultiFileDataStru CurData;
    TRohDataList RawData;
    TDoubleArray WeightResponse;
    TDoubleArray WorkBuffer;
    TDoubleArray SignalBuffer;
    TDoubleArray ResultBuffer;
    TMtvvList MtvvData;
    std::array<TKBData, 6> KBData{};

    // Formats of the user's locale for the texts below (the program sets
    // them at start-up; tests pin them).
    char DecimalSeparator = ',';
    // The system's error number of the last failed export write (0: none).
    int LastWriteError = 0;
    std::string ShortDateFormat = "dd/mm/yyyy";
    std::string LongTimeFormat = "hh:nn:ss";
    TDateTimeSeparators DateTimeSeparators{};

    // Observers are not owned; they must outlive the module or be removed.
    void AddObserver(TDataModulObserver* observer);
    void RemoveObserver(TDataModulObserver* observer);

    // Channel defaults for all seven records; SourceIndex, Scale, Offset,
    // ChannelFactor, EnIndex, Name, BlockValue, SensorCode and Used keep
    // their values. Record 6 becomes the noise channel.
    static void InitChanInfoList(TChanInfoList& list);
    // Clears any data block (current index 0). The weighting definition ID
    // and name, the axis weightings, the Ti option and the user Ti are kept.
    static void InitMultiFileData(TMultiFileDataStru& s);
    // Makes a copy of s the current measurement, stores its folder and the
    // kind of its first file as settings and notifies the observers.
    void TakeOverDataBlock(const TMultiFileDataStru& s);
    // 0 <= index < FileCount: becomes the current file (true); else false.
    bool SetCurrentFile(int32_t index);

    // Loading (LoadData.h, OldFileHeader.h). ReadFileHeader reads one file's
    // header into info and gives the sample count or a negative result code;
    // LoadFileChain loads a file with its continuation files and mask files
    // into s; LoadFileList combines several files or chains of one folder.
    // Their error boxes (and those of the mask files) go to the services set
    // with SetMainServices; without any they are not shown.
    int ReadFileHeader(const std::string& fileName, TMeasFileInfo& info, std::string& nextFileName);
    static TDateTime UnixToDateTime(uint32_t seconds);
    int LoadFileChain(const std::string& fileName, TMultiFileDataStru& s, std::string* failedFile = nullptr);
    int LoadFileList(const std::vector<std::string>& list, TMultiFileDataStru& s, std::string& msg);
    // Not owned; must outlive the module or be reset.
    void SetMainServices(TMainServices* services) { mainServices_ = services; }

    uint8_t GetMeasMode();
    void SetMeasMode(uint8_t mode);
    void GetMeasDataPath(std::string& path);
    void SetMeasDataPath(const std::string& path);

    // Getters of the current file; without one they give the values in
    // parentheses.
    bool HasCurrentFile() const;                        // (false)
    const TMeasFileInfo* GetCurrentFileInfo() const;    // (nullptr)
    TMeasFileInfo* GetCurrentFileInfo();
    int32_t GetSampleCount() const;                     // (0)
    int32_t GetFFTLength() const;                       // (0)
    int32_t GetSpectrumLines() const;                   // (0)
    int32_t GetBufferLength() const;                    // (0)
    int32_t GetPreCount() const;                        // (-1)
    int32_t GetPostCount() const;                       // (-1)
    int32_t GetChannelCount() const;                    // (-1)
    // s between samples of the current file (file 0 when the index is
    // negative or beyond FileCount); 1.0 when not greater than 0.
    double GetSampleInterval() const;
    TMeasKind GetMeasKind() const;                      // (1)
    bool HasRawSamples() const;                         // (false)
    const TChanInfoList* GetChanInfoList() const;       // (nullptr)
    const TChanInfoStru* GetChanInfo(int32_t row) const; // nullptr also outside 0..6
    double GetChannelScale(int32_t row) const;          // (-1.0)
    double GetChannelOffset(int32_t row) const;         // (-1.0)
    uint8_t GetChannelDirection(int32_t row) const;     // (255)
    // -1 without a current file; 6 for code 6; else the first row below
    // ChannelCount with that direction, or -1.
    int32_t FindChannelOfDirection(uint8_t code) const;
    // false (both 0) without the channel; else UnitKind and the low byte of
    // SensorCode.
    bool GetChannelSensorInfo(int32_t row, uint8_t& unitKind, uint8_t& sensorCode) const;
    // Weighting filter row: w = axis weighting & 127 -> w for 0..8, 9 for
    // 20, 11 for 100, 12 for 101, else 255; 0 when the block is weighted by
    // the meter; 255 without a current file.
    uint8_t GetFilterIndex(int32_t row) const;

    // The data block.
    TNormCode GetBewertNorm() const;
    TWeightingCode GetAxisWeighting(uint8_t code) const; // 0 for code 6
    bool HasNoiseChannel() const;
    bool IsLevelData() const;
    bool IsUnweightedLevelData() const;

    // Pure mappings.
    static uint8_t AxisOfDirection(uint8_t code);         // 0 X, 1 Y, 2 Z
    static int32_t DirectionToDisplayIndex(uint8_t code); // 0..5 -> 3,4,5,0,1,2; else 6
    static uint8_t DisplayIndexToDirection(int32_t index);
    static TVibClass MeasKindToVibClass(TMeasKind kind);
    static bool IsFileList(const std::string& fileName); // extension ".mfl", any case

    // Texts of the first file of s. A direction code outside 0..6 shows
    // as "??".
    void GetChannelCaption(int32_t row, const TMultiFileDataStru& s, std::string& text) const;
    void GetChannelUnit(int32_t row, const TMultiFileDataStru& s, std::string& text) const;
    void FormatDuration(std::string& text, double seconds) const;
    void GetDurationText(const TMultiFileDataStru& s, std::string& text) const;
    void GetStartText(const TMultiFileDataStru& s, std::string& text) const;
    void GetMeasKindText(const TMultiFileDataStru& s, std::string& text) const;

    // Texts of the current data block.
    void GetMeasFileName(std::string& text) const;
    void GetWeightConfName(std::string& text) const;
    void GetTiRmsText(std::string& text) const;
    static void GetWeightingName(TWeightingCode code, std::string& text);
    void GetWeightingXYZText(std::string& text) const;
    void GetMaskIDText(std::string& text) const;

    // Time bookkeeping, exposure and masks (TimeBook.h). CalcFileTimes,
    // DistributeExposure, SpreadChainExposure and CalcMaskID work on the
    // block or record passed; the others on CurData and its current file.
    static void CalcFileTimes(TMultiFileDataStru& s);
    static void DistributeExposure(TMultiFileDataStru& s);
    static void SpreadChainExposure(int32_t first, int32_t last, TMultiFileDataStru& s);
    void GetTimeRange(double& t0, double& t1) const;
    bool LocateTime(bool upward, int32_t& globalIndex, double t, int32_t& inFileIndex, int32_t& fileIndex) const;
    int32_t FileSampleRange(int32_t fileIndex, int32_t& first, double t0, double t1, int32_t& last) const;
    int32_t CountSamplesInRange(int32_t& inFile0, int32_t& inFile1, double t0, double t1, int32_t& file0,
                                int32_t& file1) const;
    TDateTime RelTimeToDateTime(double t) const;
    static uint16_t CalcMaskID(const TMeasFileInfo& info);
    uint16_t GetMaskID() const;
    // values: a channel's samples from sample 0 of the current file.
    int InterpolateMaskedIntervals(int row, TDoubleArray& values) const;

    // Sample and work arrays (DataModulArrays.cpp). They belong to the file
    // in work: every read first releases them and sizes them again for the
    // whole block, so one size serves every file of it:
    //   RawData[0 .. c-1]   the largest SampleCount of the block's files,
    //                       c = their largest ChannelCount;
    //   WeightResponse      the largest positive FFTLength among the files
    //                       read directly (RawInFile), else left as it is;
    //   WorkBuffer, SignalBuffer, ResultBuffer
    //                       BufferLength + 1 of the file with the largest.
    // The first file with the largest value wins a tie; every file of the
    // block counts, valid or not. Negative counts count as 0 and channel
    // counts above 6 as 6. Out of memory releases all of them: errNoMemory.
    void FreeSampleArrays();
    // RawData[0 .. channels-1] := `samples` values each (values kept, new
    // ones 0), the later rows released. errOk or errNoMemory.
    int SetRawArrayLengths(int32_t channels, int32_t samples);
    // responseLength > 0: WeightResponse := that many values (else it
    // stays); the three buffers := bufferLength + 1 values each.
    // errOk or errNoMemory.
    int SetWorkArrayLengths(int32_t responseLength, int32_t bufferLength);
    int AllocRawArrays(const TMultiFileDataStru& s);
    int AllocWorkArrays(const TMultiFileDataStru& s);
    // Reads the samples of file fileIndex of s, a 400-byte header file
    // (Folder + FileName, or the bytes of source), into RawData: releases
    // the arrays, s.CurrentFile := -1, sizes the raw arrays, reads the
    // frames (ReadRawData of RawSamples.h); on success s.CurrentFile :=
    // fileIndex, a Hand-Arm HiDyn file is merged (MergeHiDyn below) and
    // the work arrays are sized. The record keeps the layout its frames
    // have, so reading the same file again gives the same samples.
    // The cache's source (TRWBuf::SetSource) is left to the caller, which
    // owns the cache: after a failure s has no current file.
    // errOk; errGeneral fileIndex outside the block; errFileRead (-2) read
    // error; errFileStructure (-4) file shorter than its header or a
    // channel count the frames cannot hold; errNoMemory (-7); errFileMissing
    // (-9) the file cannot be opened.
    int ReadRawData(TMultiFileDataStru& s, int fileIndex);
    int ReadRawData(TMultiFileDataStru& s, int fileIndex, TByteSource& source);
    // Merges the current file of s when it is a Hand-Arm HiDyn recording
    // (kind 3) read into RawData: the samples as MergeHiDyn of RawSamples.h,
    // the record as MergeHiDynRecord. errGeneral without a current file;
    // errOk otherwise (other kinds change nothing).
    int MergeHiDyn(TMultiFileDataStru& s);

    // The evaluation's loading of a data block (converting its files into
    // cache files), handed in: this library does not link the evaluation.
    using TLoadAllData = std::function<int(TMultiFileDataStru&)>;

    // ---- text exports ----
    // Text files of the current data block: Windows-1252, lines ended by
    // CR LF, columns by TAB, numbers with DecimalSeparator. Each file is
    // written under a temporary name beside the target and renamed over it
    // only when complete, so a failed export leaves no file of its own and
    // an older file of that name untouched. Messages go to the services set
    // with SetMainServices (none shown without). The cache files are read
    // through the caller's cache layer rwBuf (the program's one TRWBuf),
    // whose Header the calls change.
    //
    // Time series of up to six channels (direction codes in channels, the
    // first channelCount used) over the block time range [t0, t1] in s, from
    // the cache files of kind (bkSignal or bkKennVal; anything else: message
    // and errGeneral), weighted or not, with the files' masks or without.
    // loadAllData makes the caches of the block ready (the evaluation
    // engine's block load; main/data does not link the engine); its failure
    // shows the error box (unless tellLoadFailure is false: a caller that
    // names its own file says it better) and is the result. Line 1: "Zeit [s];" and per
    // channel TAB, trimmed caption, " [unit];"; then per sample the time
    // (fixed, 12 digits, 5 decimals), TAB, and per channel the value
    // (general, 6 digits) followed by TAB. The current file index ends at
    // the last file written. A progress window, when given, shows the files
    // and steps about every 16000 lines; cancel ends with errUserAbort.
    // Results: errOk, errNoValidData (the range holds no sample: message, no
    // file), errGeneral, errUserAbort, errFileRead (a cache file
    // shorter than the range), errFileWrite or errDiskFull (file cannot be
    // created or written; nothing is left, no message, LastWriteError tells
    // why), errNoMemory, and the codes of loadAllData
    // and of the cache layer unchanged.
    int ExportTimeSeries(TRWBuf& rwBuf, const TLoadAllData& loadAllData,
                         const std::string& fileName, int32_t channelCount, std::span<const uint8_t> channels,
                         double t0, double t1, uint8_t kind, bool weighted, bool masked,
                         TProgress* progress = nullptr, bool tellLoadFailure = true);
    // KB-F values of a DIN 4150-2 evaluation: the summary's KBFmax and KBftm
    // per channel (KennValKBRows), then the cycle values of every valid file
    // (ReadKBCycles: the 30-s cycles of its evaluation, or the periods a
    // level file stored), the first 267 of each channel also into KBData. Rows "KBft_<c>_<j>" with
    // the block's MinutesEntered (c the running number of the valid file),
    // else "KBft_<j>". Results: errOk; errGeneral no valid summary (message)
    // or a write error; errFileWrite file cannot be created; the codes of
    // the cache layer unchanged. The current file index ends at the last
    // valid file. LastWriteError tells why a write failed.
    int ExportKBValues(TRWBuf& rwBuf, const std::string& fileName);
    // The channel (its caption) and the measurement file (folder and name)
    // whose KB-F values the last ExportKBValues could not read; empty when
    // it read them all.
    std::string KBMissingChannel, KBMissingFile;
    // Characteristic values of the summary channels, the hand-arm vector
    // sum and the daily exposure of the block's TA8Data. The current file
    // index becomes 0. Results: errOk; errGeneral no valid summary (message)
    // or a write error; errFileWrite file cannot be created. LastWriteError
    // tells why a write failed.
    int ExportKennValues(const std::string& fileName);
    // First and last line of the block's mean spectrum in Hz: CurveStep and
    // (CurveLength - 1) * CurveStep.
    void GetSpectrumRange(double& f0, double& f1) const;
    // Frequencies in Hz of the mean spectrum's lines inside [f0, f1] (line 0
    // never), or with thirdOctave the centres of the third-octave bands that
    // cover them; written from freqs[0] on, at most freqs.size() of them
    // (the array is not resized). count: the number written. errOk;
    // errGeneral no mean spectrum (CurveLength < 2 or CurveStep <= 0) or no
    // band holds the first line (count 0).
    int GetSpectrumFreqs(bool thirdOctave, int32_t& count, double f0, double f1, TDoubleArray& freqs) const;
    // Values of the mean spectrum of a channel (direction code) in [f0, f1]
    // from its cache file: kind 2 amplitude, 3 power density; with
    // thirdOctave an amplitude spectrum is summed into bands (a density is
    // not). Written like GetSpectrumFreqs; WorkBuffer holds the spectrum
    // afterwards and the current file index is 0. unused has no effect.
    // errOk; errGeneral another kind or no mean spectrum; errNoMemory; the
    // codes of the cache layer and of the band summation unchanged.
    int GetSpectrumValues(TRWBuf& rwBuf, uint8_t channel, int kind, double f0, double f1, bool weighted, bool unused,
                          bool thirdOctave, int32_t& count, TDoubleArray& values);

    // ---- diagram traces ----
    // Display traces of a diagram (TDiaTarget) filled from the cache files of
    // the current data block (CurData). The cache layer is passed to each
    // call (the caller owns it); its Header is left set by the last read.
    // Times in s on the block time axis, frequencies in Hz. The routines
    // move CurData.CurrentFile and leave it at the last file read.

    // Display points a view [t0, t1] gives the data inside it: 1200 for a
    // view of zero width, else Trunc(|(min(t1, E) - max(t0, 0)) / (t1 - t0)|
    // * 1200), E the end of the block's time axis.
    int32_t GetDisplayPointCount(double t0, double t1) const;
    // Cache kind -> chart kind: 0..3 as they are, 5 (noise) -> 6, 6..10 ->
    // 7..11; -1 for 4, 11, 12 and above. Chart kind -> cache kind: the
    // inverse, and 0 for every chart kind without one (4, 5, 12 and above).
    static int32_t BufKindToDiaKind(TBufKind kind);
    static TBufKind DiaKindToBufKind(int32_t diaKind);
    // Fills the trace of channel row `row` (0..5, 6 the noise channel with
    // kind 5) and cache kind `kind` over the view [t0, t1]: each valid file
    // of the block inside the view contributes 3 * Trunc(nf/n * P/3) points
    // (at least 3, at most P; P = GetDisplayPointCount, n the view's samples,
    // nf the file's), read from its cache file (only the samples in view)
    // and decimated (envelope; steps for level files) at x = StartSec + i *
    // SampleInterval, i the evaluated sample (never one past a file's last,
    // where a view ending at a level file's end locates). masked reads the
    // file's masked caches when its mask is on. For the weighted running r.m.s. (kind 1) the interval rows
    // (MtvvData[row]) or, with norm 100, the KB data (KBData[row]) come
    // with the cache file and become the row's crest and MTVV-ratio step
    // curves, or the KB-F step curve, when that trace was empty on entry.
    // Kind 5 of a file without noise channel gives zeros. Afterwards XMin
    // = t0, XMax = t1. Result: 0 (also when the view holds no sample: the
    // trace is then unchanged); -1 for kinds 2 and 3 (spectra) or a kind
    // or row without trace; the cache layer's codes of SetSource and the
    // read (errFileRead also for a cache file shorter than its header
    // says). A failure keeps the points of the files done before it.
    int FillChannelTrace(TDiaTarget& diagram, TRWBuf& rwBuf, int32_t row, double t0, double t1, TBufKind kind,
                         bool weighted, bool masked, TNormCode norm);
    // While set, FillChannelTrace asks it before each chunk of a cache file
    // it reads (a long recording's trace reads hundreds of them) and ends
    // with errUserAbort once it answers true: the evaluation road polls its
    // progress window there.
    std::function<bool()> TraceCancel;
    // Fills the row's amplitude (kind 2) or power density (kind 3)
    // spectrum trace, weighted or not, with the block's mean spectrum
    // (cache kinds 11, 12; CurveLength lines at CurveStep Hz) over the
    // lines Trunc(f0/df) .. Trunc(f1/df), clamped to the curve: log buckets
    // of at most 1200 points, or third-octave bands for kind 2 with
    // thirdOctave. Afterwards XMin = f0, XMax = f1, YMin = 0, Valid. Result
    // 0; -1 for another kind, a row without trace or a failed decimation;
    // the cache layer's codes (also when it has no source: the trace is then
    // left empty and not valid).
    int FillSpectrumTrace(TDiaTarget& diagram, TRWBuf& rwBuf, int32_t row, double f0, double f1, int32_t kind,
                          bool weighted, bool thirdOctave);
    // Loads s (the current data block) through loadAllData, which converts
    // its files into cache files (the evaluation's LoadAllData; this library
    // does not link the evaluation), then fills the unweighted signal
    // traces of every channel of file 0, and of its noise channel, over the
    // whole block. Result: loadAllData's code when not 0, else the first
    // failing FillChannelTrace, else 0.
    int LoadAndDraw(TMultiFileDataStru& s, TDiaTarget& diagram, TRWBuf& rwBuf, const TLoadAllData& loadAllData);

private:
    const TTdIniFile& settings_;
    const TLangTable& texts_;
    std::vector<TDataModulObserver*> observers_;
    TMainServices* mainServices_ = nullptr;
};

} // namespace kel
