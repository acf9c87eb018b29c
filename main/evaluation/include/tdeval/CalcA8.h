#pragma once
// TCalcA8: the daily vibration exposure of a data block against one of five
// regulations (A8NormNames, index 0..4).
//
//   A(8)      = value * sqrt(T / 8 h)                 (A(8) mode)
//   VDV(T)    = VDV * (T / duration)^(1/4)            (VDV mode, regulation 3)
//   VDV(8h)   = VDV * (8 h / duration)^(1/4)
// with T the daily exposure time. The value of a sensor is, by measurement
// kind and regulation:
//   hand-arm (kinds 0, 3)           vector sum sqrt(ax^2 + ay^2 + az^2),
//                                   action/limit values of z
//   whole-body (1, 4), regulation 1 sqrt(1.96 ax^2 + 1.96 ay^2 + az^2),
//                                   action/limit values of z
//   whole-body, other regulations   the largest of 1.4 ax, 1.4 ay, az (VDV
//                                   mode: of 1.4 vx, 1.4 vy, vz; ties keep the
//                                   earlier axis), limits of that axis.
// Units: a_w in m/s^2, VDV in m/s^1.75, times in s. Sensor 1 is the channels
// with direction codes 3, 4, 5 (X1 Y1 Z1), sensor 2 those with 0, 1, 2; every
// per-sensor array has sensor 1 first.
//
// The times to the action and limit values are rounded to whole seconds,
// clamped to the integer range and then limited to 86,400 s (one day); a
// value of 0 counts as 1e-10 so nothing divides by zero.
//
// A channel takes part when it is Active and Used in the list its a_w and
// VDV come from (the summary channels for a block, the file's channels for a
// file), lies among the first ChannelCount entries of the direction source
// and has a direction code 0..5. Its direction code comes from the direction
// source: the block's first file for the summary, the file itself for a file.
//
// Every operation is a pure function of its arguments (no state is kept
// between calls); the class is a namespace with the documented name so both
// programs can keep their global instance CalcA8. Results are kel::TErrorCode
// values: errOk, or errGeneral (-1) as each call says.

#include "instrument/Records.h"

#include <cstdint>
#include <string>

namespace kel {

// Everything one evaluation reads, taken from a block or from one file.
struct TExposureSource {
    const TChanInfoList* Values = nullptr;     // a_w (Values[2]), VDV (Values[4]), Active, Used
    const TChanInfoList* Directions = nullptr; // Direction, and the list FindChannel searches
    int32_t ChannelCount = 0;                  // entries of Directions taken into account (0..6)
    TMeasKind MeasKind = 0;
    double ExposureRatio = 0.0;                // T / 8 h
    double ExposureTime = 0.0;                 // T in s (VDV mode)
    double Duration = 0.0;                     // measured duration in s (VDV mode)
};

class TCalcA8 {
public:
    // Writes NormName and, by the standard (a TNormCode), the action and limit
    // values and VdvMode of data; fields not named keep their values.
    //   hand-arm standards 50, 51 (52 when a8Flag is 0): 2.5 / 5.0 on every
    //     axis, VdvMode false;
    //   whole-body standards 0, 1, 2 (6 when a8Flag is 0): action 0.5, limits
    //     of the regulation; regulations 2 and 3 also the VDV values 9.1 /
    //     21.0 with VdvMode = (index == 3).
    // False (and only NormName written) for any other standard; false with
    // nothing written for index >= 5.
    static bool SetNormLimits(uint8_t index, uint8_t standardCode, uint8_t a8Flag, TA8Data& data);

    // The block summary into block.A8. Result errOk, or errGeneral when the
    // standard has no exposure evaluation, the first file's measurement kind
    // is neither hand-arm nor whole-body (0, 1, 3, 4), or the block is in VDV
    // mode with a measured duration <= 0. SensorPresent, PairValid and
    // Reduction are cleared first: the record outlives one job (a job under
    // another standard may run on the block already loaded), and row 9 of
    // the result table shows the reduction of every standard but 9 and
    // buildings, so no figure of an earlier evaluation may stay in it.
    template <int N>
    static int CalcA8(TMultiFileDataStruOf<N>& block);

    // One file (index 0..FileCount-1, Valid) into block.Files[i].A8, with the
    // regulation, VdvMode and limits of block.A8 (which SetNormLimits
    // refreshes). Only the result fields of the file's record are written;
    // ExposureEntered is copied from the block's. T is the file's
    // ExposureMinutes, the duration its Duration. errGeneral as CalcA8, and
    // for an index out of range or a file that is not Valid; SensorPresent,
    // VectorSums, PairValid and Reduction are cleared first, as CalcA8 does.
    template <int N>
    static int CalcFileA8(int fileIndex, TMultiFileDataStruOf<N>& block);

    // VectorSums of the summary (index -1; needs SumValid) or of one file.
    // Cleared first; errGeneral when the index is invalid or the first file's
    // measurement kind is not hand-arm (0 or 3).
    template <int N>
    static int CalcVectorSum(int index, TMultiFileDataStruOf<N>& block);

    // x truncated toward zero and clamped to the 32-bit range (NaN gives 0).
    static int32_t TruncToInt(long double x);
    // Index 0..5 of the first channel that is Active with that direction
    // code; -1 when there is none. Entry 6 (noise) is never searched.
    static int FindChannel(uint8_t directionCode, const TChanInfoList& channels);

    // Whole hours, minutes and seconds of a count of seconds.
    static void SecsToHMS(int32_t seconds, int& h, int& m, int& s);
    // "hh:mm" with the hours padded by one blank below 10 (18,300 s -> " 5:05");
    // seconds are dropped.
    static std::string HoursMinutesText(int32_t seconds);

    // The shared arithmetic behind CalcA8 and CalcFileA8: limits from
    // `limits`, results into `result` (which may be the same record).
    static int EvaluateExposure(const TExposureSource& source, const TA8Data& limits, TA8Data& result);
    static int VectorSum(const TExposureSource& source, TA8Data& result);
};

// ---- template definitions -------------------------------------------------

template <int N>
int TCalcA8::CalcA8(TMultiFileDataStruOf<N>& block)
{
    block.A8.SensorPresent = {false, false};
    block.A8.PairValid = {false, false, false};
    block.A8.Reduction = {0.0, 0.0, 0.0};
    if (!SetNormLimits(block.A8.NormIndex, block.NormCode, block.A8Flag, block.A8))
        return -1;
    const TMeasFileInfo& first = block.Files[0];
    TExposureSource source;
    source.Values = &block.SumChanInfo;
    source.Directions = &first.ChanInfo;
    source.ChannelCount = first.ChannelCount;
    source.MeasKind = first.MeasKind;
    source.ExposureTime = block.ExposureTime;
    source.ExposureRatio = block.ExposureTime / 28800.0;
    source.Duration = block.TotalDuration;
    return EvaluateExposure(source, block.A8, block.A8);
}

template <int N>
int TCalcA8::CalcFileA8(int fileIndex, TMultiFileDataStruOf<N>& block)
{
    if (fileIndex < 0 || fileIndex >= block.FileCount || fileIndex >= N)
        return -1;
    TMeasFileInfo& file = block.Files[static_cast<std::size_t>(fileIndex)];
    if (!file.Valid)
        return -1;
    file.A8.ExposureEntered = block.A8.ExposureEntered;
    file.A8.SensorPresent = {false, false};
    file.A8.VectorSums = {0.0, 0.0};
    file.A8.PairValid = {false, false, false};
    file.A8.Reduction = {0.0, 0.0, 0.0};
    if (!SetNormLimits(block.A8.NormIndex, block.NormCode, block.A8Flag, block.A8))
        return -1;
    TExposureSource source;
    source.Values = &file.ChanInfo;
    source.Directions = &file.ChanInfo;
    source.ChannelCount = file.ChannelCount;
    source.MeasKind = file.MeasKind;
    source.ExposureTime = file.ExposureMinutes * 60.0;
    source.ExposureRatio = file.ExposureMinutes / 480.0;
    source.Duration = file.Duration;
    // The file's record keeps its own regulation fields; only results change.
    TA8Data result = file.A8;
    const int r = EvaluateExposure(source, block.A8, result);
    file.A8.SensorPresent = result.SensorPresent;
    file.A8.A8Values = result.A8Values;
    file.A8.Vdv8hValues = result.Vdv8hValues;
    file.A8.VectorSums = result.VectorSums;
    file.A8.EvalValues = result.EvalValues;
    file.A8.VdvExpValues = result.VdvExpValues;
    file.A8.DominantAxis = result.DominantAxis;
    file.A8.ActionKept = result.ActionKept;
    file.A8.LimitKept = result.LimitKept;
    file.A8.TimeToAction = result.TimeToAction;
    file.A8.TimeToLimit = result.TimeToLimit;
    file.A8.PairValid = result.PairValid;
    file.A8.Reduction = result.Reduction;
    return r;
}

template <int N>
int TCalcA8::CalcVectorSum(int index, TMultiFileDataStruOf<N>& block)
{
    TExposureSource source;
    TA8Data* target = nullptr;
    source.Directions = &block.Files[0].ChanInfo;
    if (index == -1) {
        if (!block.SumValid)
            return -1;
        source.Values = &block.SumChanInfo;
        target = &block.A8;
    } else {
        if (index < 0 || index >= block.FileCount || index >= N)
            return -1;
        TMeasFileInfo& file = block.Files[static_cast<std::size_t>(index)];
        source.Values = &file.ChanInfo;
        source.Directions = &file.ChanInfo;
        target = &file.A8;
    }
    source.ChannelCount = block.Files[0].ChannelCount;
    source.MeasKind = block.Files[0].MeasKind;
    return VectorSum(source, *target);
}

} // namespace kel
