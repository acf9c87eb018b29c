/*
 * Combines the per-file results of a measurement block into its six summary channels and its
 * exposure, and averages the files' amplitude spectra into mean spectra. CalcMultiFileSummary
 * resets the summary channels and adds up energy-like sums per channel over the valid files. It
 * matches each file's channels to the first file's by direction, then forms the summed values from
 * those sums. It sets SumValid and FilesSummed before it calls CalcExposure, which refuses a block
 * without them. CalcMultiFileSpectrum requires every file to carry the same set of directions. It
 * reads each file's spectrum through the TRWBuf cache with that file as source, and writes the
 * mean spectra with file 0 as source.
 */
#include "tdeval/BlockSummary.h"

#include "support/ErrorCode.h"
#include "tddata/KBCycles.h"
#include "tddata/RWBuf.h"
#include "tddata/TimeBook.h"
#include "tdeval/CalcA8.h"
#include "tdeval/Characteristics.h"

#include <algorithm>
#include <cmath>

namespace kel {
namespace {

// Resets a summary channel so that the first file summed replaces every maximum. Values[0] starts
// far below any value and KBFmax at -999, so std::max takes any file's figure. Values[5] and
// Values[6] start at -1, the marker for a value that is not formed.
void InitSummaryChannel(TChanInfoStru& c)
{
    c.Active = false;
    c.Direction = 255;
    c.UnitKind = 2;
    c.Values = {};
    c.Values[0] = -999999999.9;
    c.Values[5] = -1.0;
    c.Values[6] = -1.0;
    c.PeakValue = 0.0;
    c.PeakTime = 0.0;
    c.CrestFactor = 0.0;
    c.KBCount = 0;
    c.KBFmax = -999.0;
    c.KBFTm = -999.0;
    c.EvValue = 0.0;
    c.EvDuration = 0.0;
    c.SpareCount = 0;
}

} // namespace

// Refuses a block whose summary has not been formed. Only the block-wide CalcA8 call decides the
// result code.
int CalcExposure(TMultiFileDataStru& block)
{
    if (block.FilesSummed < 1 || !block.SumValid)
        return errGeneral;
    const int result = TCalcA8::CalcA8(block);
    // -1 here, as against a file index in the loop below.
    TCalcA8::CalcVectorSum(-1, block);
    // Every file's own record, for its tab of the result table; files that
    // are not used keep theirs.
    for (int i = 0; i < std::min(block.FileCount, TMultiFileDataStru::FileCapacity); ++i) {
        TCalcA8::CalcFileA8(i, block);
        TCalcA8::CalcVectorSum(i, block);
    }
    return result == 0 ? errOk : errGeneral;
}

// Returns errOk once the summary is formed, whatever CalcExposure then returns.
int CalcMultiFileSummary(TMultiFileDataStru& block)
{
    if (block.FileCount < 1)
        return errGeneral;
    // Running sums of one summary channel. aw adds a_w² · exposure time, vdv adds VDV⁴, ev adds
    // E_v² · E_v duration, te adds the E_v durations and kb adds KBFTm² · KBCount.
    struct TAcc {
        double aw = 0.0, vdv = 0.0, ev = 0.0, te = 0.0, kb = 0.0;
        bool vdvSeen = false;   // some file has a VDV (a meter's KB-F periods have none)
        bool formed = false;    // some file's figures are more than stored KB-F values
    };
    std::array<TAcc, 6> acc{};
    for (int j = 0; j < 6; ++j)
        InitSummaryChannel(block.SumChanInfo[j]);
    // Runs before the sums, which read each file's ExposureTime and the block's ExposureTime.
    DistributeExposure(block);
    block.SumValid = false;
    block.TotalDuration = 0.0;

    const TMeasFileInfo& firstFile = block.Files[0];
    // The first file fixes the summary's channel order and count, even when that file is itself
    // left out.
    const int channels = std::clamp(firstFile.ChannelCount, 0, 6);
    const int files = std::min(block.FileCount, TMultiFileDataStru::FileCapacity);
    int summed = 0;
    double total = 0.0;
    for (int i = 0; i < files; ++i) {
        const TMeasFileInfo& f = block.Files[i];
        // A file left out of the block (not valid) has no exposure share. A
        // channel whose quantity does not fit the standard is still summed:
        // the tables show it with its marker, and its Used flag keeps it out
        // of the exposure.
        if (!f.Valid || !f.ChanInfo[0].Active)
            continue;
        ++summed;
        // Finds the file's channel with the same direction as the first file's channel j. When no
        // channel matches, the channel with the same index j is used.
        for (int j = 0; j < channels; ++j) {
            const uint8_t dir = firstFile.ChanInfo[j].Direction;
            int found = j;
            for (int k = 0; k < channels; ++k)
                if (f.ChanInfo[k].Direction == dir) {
                    found = k;
                    break;
                }
            const TChanInfoStru& c = f.ChanInfo[found];
            if (!c.Active)
                continue;
            TChanInfoStru& sum = block.SumChanInfo[j];
            TAcc& a = acc[j];
            sum.Active = true;
            sum.Direction = c.Direction;
            sum.UnitKind = c.UnitKind;
            // A file holding a meter's stored KB-F values adds nothing to the a_w sum. It leaves
            // `formed` false unless another file is not of that kind.
            const bool stored = HoldsStoredKBF(f);
            a.formed = a.formed || !stored;
            if (!stored)
                a.aw += c.Values[2] * c.Values[2] * f.ExposureTime;
            // A negative VDV (-1) means the file has none. VDVs combine as the fourth root of the
            // sum of fourth powers: 2 and 2 give (16 + 16)^0.25 ≈ 2.38.
            if (c.Values[4] >= 0.0) {
                a.vdv += std::pow(c.Values[4], 4.0);
                a.vdvSeen = true;
            }
            a.ev += c.EvValue * c.EvValue * c.EvDuration;
            a.te += c.EvDuration;
            // The maximum keeps the time of its file, shifted by the file's StartSec so that times
            // count from the block's start.
            if (c.Values[0] > sum.Values[0]) {
                sum.Values[0] = c.Values[0];
                sum.Values[1] = f.StartSec + c.Values[1];
            }
            // Compares peaks by magnitude but keeps their sign.
            if (std::fabs(c.PeakValue) > std::fabs(sum.PeakValue)) {
                sum.PeakValue = c.PeakValue;
                sum.PeakTime = f.StartSec + c.PeakTime;
            }
            sum.KBCount += c.KBCount;
            sum.KBFmax = std::max(sum.KBFmax, c.KBFmax);
            a.kb += c.KBFTm * c.KBFTm * c.KBCount;
        }
        total += f.Duration;
    }
    for (int j = 0; j < 6; ++j) {
        TChanInfoStru& sum = block.SumChanInfo[j];
        const TAcc& a = acc[j];
        // KB-F_Tm is the count-weighted r.m.s. of the files' KB-F_Tm values. It is formed before
        // the Active check, so an inactive channel with KB counts gets it too.
        if (sum.KBCount >= 1)
            sum.KBFTm = std::sqrt(a.kb / sum.KBCount);
        if (!sum.Active)
            continue;
        // Example: a_w 0.5 over 100 s and 1.0 over 300 s, with a block exposure of 400 s, give
        // sqrt((25 + 300) / 400) ≈ 0.901. Without exposure time a_w is 0.
        const double aw = block.ExposureTime > 0.0 ? std::sqrt(a.aw / block.ExposureTime) : 0.0;
        sum.Values[2] = aw;
        if (a.te > 0.0) {
            sum.EvValue = std::sqrt(a.ev / a.te);
            sum.EvDuration = a.te;
        } else {
            sum.EvValue = 0.0;
            sum.EvDuration = 0.0;
        }
        sum.Values[3] = aw * KValueFactor(firstFile.MeasKind, firstFile.ChanInfo[j].Direction);
        // Ratio of the maximum to a_w. When a_w is 0, 1e-10 takes its place in the division.
        sum.Values[6] = sum.Values[0] / (aw != 0.0 ? aw : 1e-10);
        sum.Values[4] = std::pow(a.vdv, 0.25);
        const double divisor = aw != 0.0 ? aw : 1e-8;
        sum.CrestFactor = std::fabs(sum.PeakValue / divisor);
        // VDV ratio: VDV / (a_w · T^0.25), with T the summed duration of the files used (`total`).
        sum.Values[5] = sum.Values[4] / (aw != 0.0 ? aw * std::pow(total, 0.25) : 1e-8);
        // No file had a VDV: both VDV and its ratio carry -1.
        if (!a.vdvSeen)
            sum.Values[4] = sum.Values[5] = -1.0;
        if (!a.formed) {
            // Only a meter's KB-F periods: the summary carries what their
            // records carry, and nothing formed from KB-F values.
            for (const int i : {2, 3, 4, 5, 6})
                sum.Values[i] = -1.0;
            sum.CrestFactor = -1.0;
            sum.EvValue = -1.0;
            sum.EvDuration = 0.0;
        }
    }
    // SumValid must be true and FilesSummed at least 1 before CalcExposure, or it refuses.
    block.TotalDuration = total;
    block.FilesSummed = summed;
    block.SumValid = true;
    CalcExposure(block);
    return errOk;
}

namespace {

// Bitmask of a file's directions 0..5; directions of 6 or more are not counted. For example,
// directions 0, 1 and 2 give 0b111 = 7. The order of the channels does not matter.
uint8_t DirectionSet(const TMeasFileInfo& f)
{
    uint8_t set = 0;
    for (int c = 0; c < std::clamp(f.ChannelCount, 0, 6); ++c)
        if (f.ChanInfo[c].Direction < 6)
            set |= uint8_t(1u << f.ChanInfo[c].Direction);
    return set;
}

} // namespace

// Lines of a file's spectra: F for the meters' files (averaged blocks of
// 2F), F/2 for files held in memory (one FFT over F samples); either way
// df = 1/(2 lines dt).
static int32_t SpectrumLinesOf(const TMeasFileInfo& f) { return f.RawInFile ? f.FFTLength / 2 : f.FFTLength; }

// Mean spectra of a block: each valid file's amplitude spectrum is weighted by its share of the
// samples and placed on the grid of the file with the most lines. Unweighted and weighted spectra
// are treated alike, and so is each direction of the first file.
int CalcMultiFileSpectrum(TMultiFileDataStru& block, TRWBuf& rwBuf)
{
    const int files = std::min(block.FileCount, TMultiFileDataStru::FileCapacity);
    if (files < 1)
        return errGeneral;
    int32_t fMax = 0;
    double samples = 0.0;
    for (int i = 0; i < files; ++i) {
        // Files whose direction sets differ have no common spectrum: errFileStructure.
        if (DirectionSet(block.Files[i]) != DirectionSet(block.Files[0]))
            return errFileStructure;
        // fMax is the finest grid, the largest line count of any file.
        fMax = std::max(fMax, SpectrumLinesOf(block.Files[i]));
        samples += block.Files[i].SampleCount;
    }
    if (fMax < 1 || !(samples > 0.0))
        return errGeneral;
    const TMeasFileInfo& first = block.Files[0];
    // Example: fMax 1024 and dt 1/4096 s give df = 1 / (2 · 1024 / 4096) = 2 Hz.
    const double df = 1.0 / (2.0 * fMax * block.Files[files - 1].SampleInterval);
    // Result vector of 100 values, of which only the first, df, is set.
    TDoubleArray results(100, 0.0), buffer, mean, density;
    results[0] = df;
    int r = errOk;
    for (const uint8_t weighted : {uint8_t(0), uint8_t(1)}) {
        for (int c = 0; c < std::clamp(first.ChannelCount, 0, 6); ++c) {
            const uint8_t direction = first.ChanInfo[c].Direction;
            mean.assign(static_cast<std::size_t>(fMax), 0.0);
            for (int i = 0; i < files; ++i) {
                const TMeasFileInfo& f = block.Files[i];
                const int32_t lines = SpectrumLinesOf(f);
                if (!f.Valid || lines < 1)
                    continue;
                // Each file's spectrum is read with that file as the cache's source. Source 0 is
                // restored before the write.
                block.CurrentFile = i;
                if ((r = rwBuf.SetSource(block)) != errOk)
                    return r;
                buffer.clear();
                // A masked file's spectra are kept under its mask's key.
                if ((r = rwBuf.ReadBufFile(bkAmplit, direction, CalcMaskID(f), nullptr, nullptr, nullptr, buffer,
                                           lines, weighted)) != errOk)
                    return r;
                const int u = std::max(1, static_cast<int>(std::lround(double(fMax) / lines)));
                // The weight is the file's samples over the samples of every file counted above.
                const double w = f.SampleCount / samples;
                for (int j = 0; j < lines && int64_t(j) * u < fMax; ++j)
                    mean[std::size_t(j) * u] += w * buffer[j];
            }
            block.CurrentFile = 0;
            if ((r = rwBuf.SetSource(block)) != errOk)
                return r;
            density.resize(mean.size());
            for (std::size_t k = 0; k < mean.size(); ++k)
                density[k] = mean[k] * mean[k] / df;
            if ((r = rwBuf.WriteBufFile(bkMeanAmplit, direction, 0, nullptr, nullptr, &results, mean, fMax,
                                        weighted)) != errOk ||
                (r = rwBuf.WriteBufFile(bkMeanPDS, direction, 0, nullptr, nullptr, &results, density, fMax,
                                        weighted)) != errOk)
                return r;
        }
    }
    block.CurveLength = fMax;
    block.CurveStep = df;
    block.CurrentFile = 0;
    return errOk;
}

} // namespace kel
