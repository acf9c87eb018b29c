#pragma once
// The plain records every part of both programs passes a measurement around
// in. They live in memory only and are never written to a file whole; file
// readers and writers fill them field by field.
//
// Conventions: Integer = int32_t, Word = uint16_t, Byte = uint8_t, Boolean =
// bool, Double = double, TDateTime = days since 1899-12-30. Texts are UTF-8
// std::string owned by the record (a copy of a record copies its texts);
// fields that hold a short string on disk keep its limit (FileName, Folder,
// SetName, WeightConfName, Comment: 255 characters; OldText: 10) and the
// code that fills them enforces it. Fixed arrays keep their bounds. Every
// field starts zeroed (empty text, false, 0); the main program's channel-list
// initialisation and TKel710Data::InitChanInfos set the documented defaults.
//
// Fields without a name of their own in the record descriptions are named
// here:
//   TChanInfoStru:      PeakValue, PeakTime, CrestFactor, KBCount, EvValue
//                       (E_v), EvDuration (t_e in s), SpareCount
//   TMeasFileInfo:      OldText, OldValue (400-byte header files),
//                       DataStart (byte offset of the first sample),
//                       StoredLayout (the frames' layout of a merged record)
//   TMaskInterval:      t0, t1 (s)
//   TMultiFileDataStru: FilesSummed, MinutesEntered, WeightConfId, A8Flag,
//                       AxisWeightings, MeterWeighted, TiOption, UserTi,
//                       SumValid (summary valid), CurveLength, CurveStep (Hz),
//                       Comment
//
// The list types whose elements belong to other modules (TMtvvArray of
// interval rows, TMeasFileNameList of data-block entries, TBewertDataList of
// weighting definitions) are declared beside those elements.

#include "instrument/Encoding.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// Byte codes; their values and texts are in CodeTables.h.
using TInstrumentStandard = uint8_t;
using TNormCode = uint8_t;
using TInstrumentWeighting = uint8_t;
using TWeightingCode = uint8_t;
using TDirectionCode = uint8_t;
using TCriteriaCode = uint8_t;
using TMeasKind = uint8_t;
using TUnitKind = uint8_t;
using TVibClass = uint8_t;
using TTiOption = uint8_t;

// One channel: its set-up from the file and its characteristic values.
struct TChanInfoStru {
    bool Active = false;          // channel present in the file
    uint8_t Direction = 0;        // TDirectionCode; 255 unassigned
    int32_t SourceIndex = 0;      // instrument files: header block index 0..5;
                                  // 400-byte files: channel code of the header block
    double Scale = 0.0;           // counts -> physical unit
    double Offset = 0.0;          // added after scaling
    double Ti = 0.0;              // running r.m.s. time constant in s
    // -1.0 = none. [0] MTVV, [1] its time in s from the start of the evaluated
    // range, [2] a_w, [3] K value, [4] VDV, [5] VDV / (a_w * T^0.25),
    // [6] MTVV / a_w.
    std::array<double, 7> Values{};
    double PeakValue = 0.0;       // signed value of largest magnitude
    double PeakTime = 0.0;        // its time in s from the start of the evaluated range
    double CrestFactor = 0.0;     // |peak / a_w|
    std::string Label;            // display label ("Noise" for the noise channel)
    uint8_t UnitCode = 0;         // instrument files: 2, 5, 4, 16 for UnitKind 0..3, else 4
    double ChannelFactor = 0.0;   // 1.0 for instrument files before version 1001
    int32_t EnIndex = 0;          // "En" quantity index n, shown as "En" n+1 for 0..9
    std::string Name;             // channel name stored in the file (<= 9 characters)
    int32_t BlockValue = 0;       // header block A value at +39
    TUnitKind UnitKind = 0;       // 0, 1, 2 acceleration; 3 velocity; 4 "En"
    int32_t SensorCode = 0;       // bits 8..10 of the channel flags cell
    int32_t KBCount = 0;          // 30-s KB-F cycles, at most 267
    double KBFmax = 0.0;
    double KBFTm = 0.0;           // r.m.s. of the cycle maxima
    double EvValue = 0.0;         // E_v
    double EvDuration = 0.0;      // t_e in s
    int32_t SpareCount = 0;       // not otherwise used
    bool Used = false;            // takes part in the evaluation
};

// Entries 0..5 follow the file's active channels in order; 6 is the noise channel.
inline constexpr int ChanInfoCount = 7;
inline constexpr int NoiseChanIndex = 6;
using TChanInfoList = std::array<TChanInfoStru, ChanInfoCount>;

// A daily-exposure regulation with its results; index 0/1 = sensor 1/2,
// index 0/1/2 of the per-axis arrays = x/y/z.
struct TA8Data {
    bool ExposureEntered = false;
    std::array<bool, 2> SensorPresent{};
    std::array<double, 2> A8Values{};
    std::array<double, 2> Vdv8hValues{};
    std::array<double, 2> VectorSums{};
    std::array<double, 2> EvalValues{};
    std::array<double, 2> VdvExpValues{};
    std::array<int32_t, 2> DominantAxis{};   // 0 x, 1 y, 2 z
    bool VdvMode = false;
    std::array<double, 3> ActionValues{};
    std::array<double, 3> LimitValues{};
    std::array<double, 3> VdvActionValues{};
    std::array<double, 3> VdvLimitValues{};
    uint8_t NormIndex = 0;                   // index into A8NormNames
    std::string NormName;
    std::array<bool, 2> ActionKept{};
    std::array<bool, 2> LimitKept{};
    std::array<int32_t, 2> TimeToAction{};   // s, at most 86,400
    std::array<int32_t, 2> TimeToLimit{};    // s, at most 86,400
    std::array<bool, 3> PairValid{};
    std::array<double, 3> Reduction{};       // % from sensor 2 to sensor 1
};

struct TMaskInterval {
    double t0 = 0.0; // s
    double t1 = 0.0; // s
};

inline constexpr int MaxMaskIntervals = 20;
inline constexpr std::size_t ShortStringMax = 255;
inline constexpr std::size_t OldTextMax = 10;

// One measurement file: its header and its place in a data block.
struct TMeasFileInfo {
    std::string FileName;         // without folder, <= 255 characters
    bool Valid = false;           // header read successfully
    int32_t ChannelCount = 0;     // without the noise channel
    double SampleInterval = 0.0;  // s between samples; .vlt: the period length
    TMeasKind MeasKind = 0;
    TDateTime StartTime = 0.0;
    int32_t FirstSample = 0;      // first sample within the data block
    int32_t LastSample = 0;
    double StartSec = 0.0;        // start within the data block in s
    double EndSec = 0.0;
    int32_t UsedSamples = 0;
    double Duration = 0.0;        // evaluated duration in s
    int32_t HeaderCell333 = 0;    // header value; nothing reads it
    int32_t SampleCount = 0;      // samples (periods) the file holds
    // Samples (periods) its header announces: more than SampleCount when the
    // file ends early (a copy cut short); the file is evaluated as it is and
    // the user told (0: not read from a header).
    int32_t AnnouncedSamples = 0;
    int32_t PreSamples = 0;       // before the evaluated part
    int32_t PostSamples = 0;      // after the evaluated part
    int32_t FFTLength = 0;        // power of two for spectra
    int32_t SpectrumLines = 0;
    int32_t BufferLength = 0;     // length of the sample buffers
    TChanInfoList ChanInfo{};
    std::string OldText;          // 400-byte header files, <= 10 characters; nothing reads it
    int32_t OldValue = 0;         // 400-byte header files; nothing reads it
    int32_t ChainFirstIndex = 0;  // data block editor only
    uint16_t HeaderCrc = 0;       // CRC stored in the file
    bool MaskOn = false;
    int32_t MaskCount = 0;        // at most MaxMaskIntervals
    std::array<TMaskInterval, MaxMaskIntervals> MaskIntervals{};
    uint16_t MaskID = 0;          // CRC-16 of the mask table
    int32_t ExposureMinutes = 0;  // 0 = none
    bool ChainStart = false;      // first file of a long-term chain
    bool ChainNext = false;       // continuation file of a long-term chain
    double ExposureTime = 0.0;    // s
    bool RawInFile = false;       // 16-bit frames read directly behind a 400-byte header
    bool NoiseChannel = false;    // frames carry an extra noise word
    int32_t StandardCode = 0;     // TInstrumentStandard
    int32_t CriteriaCode = 0;     // TCriteriaCode
    std::array<TWeightingCode, 6> WeightingCodes{};
    std::array<double, 6> ChannelReals{}; // k factors, rounded to 0.001
    std::string IdText;
    std::string SoftwareVersion;
    TA8Data A8{};                 // the file's own exposure result
    uint8_t HeaderCell6 = 0;      // header value; nothing reads it
    std::string NoiseWavName;
    bool IsLongTimeFile = false;  // a .vlt long-term level file
    // Byte offset of the first sample (2460, or 2391 for files before version
    // 810). Every reader of samples starts here.
    int32_t DataStart = 0;
    // The channel layout the file's frames keep after the record was turned
    // into the merged layout of a Hand-Arm HiDyn recording (kind 3: pairs of
    // a first and a second measuring range become one channel each).
    // ChannelCount 0: the record is as read from the file. Readers of
    // samples take the frame width and the channel codes from here when it
    // is set, so a merged record reads its file as often as it likes.
    struct TStoredLayout {
        int32_t ChannelCount = 0;
        TChanInfoList ChanInfo{};
        TMeasKind MeasKind = 0;
    } StoredLayout;
};

// One measurement as a data block of up to MaxFiles files. The main program
// holds 60 files (TMultiFileDataStru), the converter 30
// (TConvMultiFileDataStru); the fields are otherwise the same.
template <int MaxFiles>
struct TMultiFileDataStruOf {
    static constexpr int FileCapacity = MaxFiles;

    int32_t FileCount = 0;
    int32_t FilesSummed = 0;      // files counted into the summary
    int32_t CurrentFile = 0;      // file whose samples are loaded
    std::string Folder;           // <= 255 characters
    std::string SetName;          // "(a, b, c)" for several chains
    bool MinutesEntered = false;  // per-file exposure minutes came with the block
    int64_t WeightConfId = 0;     // ID of the weighting definition
    std::string WeightConfName;   // converter: the standard's name
    TNormCode NormCode = 0;
    uint8_t A8Flag = 0;           // set: standards 52 and 6 get no exposure evaluation
    std::array<TWeightingCode, 3> AxisWeightings{}; // x, y, z
    bool MeterWeighted = false;   // the data are already weighted
    TTiOption TiOption = 0;       // 0 "0.125 s", 1 "1 s", 2 "8 s", 3 user value
    double UserTi = 0.0;          // s
    std::array<TMeasFileInfo, MaxFiles> Files{};
    bool SumValid = false;        // the summary channels hold values
    TChanInfoList SumChanInfo{};
    double TotalDuration = 0.0;   // s
    int32_t CurveLength = 0;      // lines of the last mean spectrum
    double CurveStep = 0.0;       // its frequency step in Hz
    std::string Comment;          // <= 255 characters
    double ExposureTime = 0.0;    // daily exposure time in s
    TA8Data A8{};
    bool AnyNoise = false;        // some file of the block has a noise channel
};

using TMultiFileDataStru = TMultiFileDataStruOf<60>;
using TConvMultiFileDataStru = TMultiFileDataStruOf<30>;

// A .vlt header as the converter reads it. Entry j of the per-channel arrays
// belongs to the j-th active channel.
struct TLongTimeDataHeader {
    int32_t Version = 0;
    int32_t ChannelCount = 0;
    std::array<std::string, 6> ChannelNames{}; // "X1" ... "Z2"
    std::array<double, 6> Scale{};
    std::array<double, 6> Offset{};
    double TotalDuration = 0.0;   // periods * period length, s
    TDateTime StartTime = 0.0;
    TMeasKind MeasKind = 0;
    uint8_t HeaderCell6 = 0;      // nothing reads it
    bool NoiseChannel = false;
    TInstrumentStandard StandardCode = 0;
    TCriteriaCode CriteriaCode = 0;
    std::array<TInstrumentWeighting, 6> WeightingCodes{}; // the meter's codes
    std::array<double, 6> ChannelReals{}; // k factors, not rounded
    int32_t PeriodCount = 0;
    std::string IdText;
    std::string SoftwareVersion;
    int32_t PeriodLength = 0;     // s per period
    uint16_t HeaderCrc = 0;
};

// The header values that decide unit texts.
struct TEvalSettings {
    TInstrumentStandard StandardCode = 0;
    TCriteriaCode CriteriaCode = 0;
    std::array<TInstrumentWeighting, 6> WeightingCodes{};
    std::array<double, 6> ChannelReals{}; // k factors
};

// Signal, curve and value data.
using TDoubleArray = std::vector<double>;
// Raw 16-bit samples of one channel, and of up to six channels.
using TRohDataArray = std::vector<int16_t>;
using TSmallIntArray = std::vector<int16_t>;
using TRohDataList = std::array<TRohDataArray, 6>;
using TFileInfoList = std::vector<TMeasFileInfo>;

} // namespace kel
