#pragma once
// TCalc: the per-channel evaluation pipeline of the main program (global
// instance Calc) for files converted into cache files (the meters' raw
// files): unweighted signal -> spectra, weighted signal (time-domain IIR
// weighting) -> characteristic values and spectra. The weighted running
// r.m.s. is kept as cache kind 1 (bufferLength values, zeros past the
// record) with the result vector and the interval rows, or for the KB
// weightings the KB data, in its header. The unweighted running r.m.s. is
// kept only for files held in memory (short); for the meters' long files it
// would double the writes of the pass.
//
// Files held in memory (RawInFile: 400-byte header files, short) take the
// frequency-domain road instead: the record read whole from the file,
// scaled and bridged, weighted by the magnitude response over its FFT
// length (cached as kind 4 per weighting code), spectra from one FFT over
// the record (CalcSpectrumFFT, FFTLength/2 lines of the same r.m.s. scale).
//
// Masked intervals (the file's mask table) are bridged by straight lines
// between their end samples as the unweighted signal streams past; every
// cache file of a masked channel (bridged and weighted signal, spectra) is
// keyed by the file's mask identifier (CalcMaskID of its table), the
// converted signal stays under mask 0.
//
// Every stage runs block by block over the channel's cache files with its
// state carried across blocks (weighting filter, characteristic values,
// spectrum averaging), so memory does not depend on the recording's length
// and the numbers equal one pass over the whole record. Within a pass the
// spectra, the characteristic values and the cache writes run on worker
// threads (TBlockWorker), each fed the blocks in stream order, so their
// numbers are those of a single-threaded pass; every call returns only when
// its workers have ended, and progress and cancel stay on the caller's thread.
//
// Spectra (TSpectrumAverager): blocks of B = 2*lines samples without
// overlap and without window; each block's single-sided power spectrum
// (AutoPowerSpectrum_) is turned into r.m.s. amplitudes per line and the
// amplitudes are averaged, amplitude[k] = sum_j A_j[k] * B / sampleCount; a
// short last block, zero-padded from r samples, has its power multiplied by
// sqrt(B/r). df = 1/(B*dt). A sine of amplitude a on line k gives a/sqrt(2)
// on that line (the r.m.s. the unit names). Density = amplitude^2 / df.
//
// A Hand-Arm HiDyn recording held in memory is evaluated as its merged
// channels: LoadAllData, LoadChannel and CalcChannel merge its record first
// (MergeHiDynRecord), channel c is then row c of the merged record.
//
// Result codes: errOk; errGeneral (-1) channel outside 0..5 (for files held
// in memory: not below ChannelCount) or no current file; errNoMemory (-7, also for Sigcore's -20001); errUserAbort (-8);
// errFileMissing (-9) the channel's signal is not in the cache (convert
// first); the weighting filter's and cache layer's codes; other Sigcore
// codes unchanged (MapAnalysisCode).

#include "instrument/Records.h"
#include "tddata/RWBuf.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kel {

class TNewBuf;
class TProgress;

// Sigcore code -> result code: -20001 (no memory) -> -7, others unchanged.
int MapAnalysisCode(int code);

// Running r.m.s. time constant of the block's Ti option (0 0.125 s, 1 1 s,
// 2 8 s, 3 the user value).
double TiOfBlock(const TMultiFileDataStru& s);

// The spectrum of a record held in memory, in one FFT over fftLength
// values (the record's sampleCount samples, zero-padded): power P[k] of
// AutoPowerSpectrum_ times (fftLength/sampleCount)^2, the correction for the
// padding; density := P (fftLength/2 values), amplitude := sqrt(P), the
// r.m.s. per line as in TSpectrumAverager. df = 1/(fftLength*dt).
// errOk, errGeneral (sizes), errNoMemory, Sigcore's codes.
int CalcSpectrumFFT(const double* signal, int64_t sampleCount, int fftLength, double dt, TDoubleArray& amplitude,
                    TDoubleArray& density, double& df);

class TSpectrumAverager {
public:
    // lines: spectrum lines (a power of two); sampleCount: samples to come.
    // errOk, errGeneral for bad arguments, errNoMemory.
    int Begin(int lines, int64_t sampleCount, double dt);
    // The next samples (those past sampleCount are ignored).
    int Add(const double* x, int64_t count);
    // amplitude and density get `lines` values each.
    int Finish(TDoubleArray& amplitude, TDoubleArray& density, double& df);

private:
    int Block(int filled);
    int lines_ = 0;
    int64_t sampleCount_ = 0, taken_ = 0;
    double dt_ = 0.0, df_ = 0.0;
    int fill_ = 0;
    bool any_ = false;
    std::vector<double> block_, power_, sum_;
};

// Spectra of one channel.
struct TChannelSpectra {
    TDoubleArray Amplitude;  // r.m.s. per line
    TDoubleArray Density;    // amplitude^2 / df
    double Df = 0.0;         // Hz
};

class TCalc {
public:
    // progress may be null.
    TCalc(TRWBuf& rwBuf, TProgress* progress) : rwBuf_(rwBuf), progress_(progress) {}

    // Makes sure the channel's signal (row `channel` of the current file)
    // is in the cache with the asked weighting: the unweighted signal must
    // be there (written by the conversion); the weighted one is formed from
    // it block by block and written. weightingCode is the axis weighting.
    // Sets the cache's source to the current file of s.
    int LoadChannel(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode);

    // The whole evaluation of one channel of the current file in one pass
    // over its unweighted signal (weighting, weighted signal written,
    // characteristic values, the weighted running r.m.s. written as cache kind 1,
    // both spectra written as cache kinds 2 and 3;
    // a channel weighted before in this run reads both signals back): the
    // weighted characteristic values into the channel's record, the interval rows or
    // KB values into mtvv / kb when given, the weighted spectra into
    // spectra when given.
    int CalcChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode, TMtvvArray* mtvv = nullptr,
                    TKBData* kb = nullptr, TChannelSpectra* spectra = nullptr);

    // Several channels of the current file at once: channels[i] as
    // CalcChannel(s, channels[i], weightingCodes[i]) would evaluate it, each
    // on one of up to three threads, with its own copy of the cache layer (the
    // channels' cache files differ by direction code). Each thread writes
    // only its channel's record; progress steps are counted on the threads
    // and passed to the progress window on this thread, and a cancel there
    // stops every channel. Files held in memory are evaluated one channel
    // after the other (they share the weighting-response cache). Results
    // per channel in results (when not empty, same length); the result is
    // the first failure in channel order, errUserAbort after a cancel.
    // The calculation bar gets 21 steps per channel, spread over the
    // channels' work as ExpectedChannelSteps foresees it and the last one
    // given when every channel is done; the window is polled between steps.
    int CalcChannels(TMultiFileDataStru& s, std::span<const int> channels, std::span<const uint8_t> weightingCodes,
                     std::span<int> results = {});
    // The steps one channel of the file takes in CalcChannel when its
    // signal is streamed once (the evaluation road's case).
    static int64_t ExpectedChannelSteps(const TMeasFileInfo& file);
    // Has every file of s converted into cache files unless they are there
    // already (probe: channel 0's unweighted signal, for level files its
    // first level value; level files are never asked for signals), in file
    // order; a file read directly gets its channels' unweighted signals
    // from its frames, a Hand-Arm HiDyn one merged first (its record then
    // lists the merged channels, kind 0). CurrentFile is 0 afterwards. The
    // first failure is the result (TNewBuf's and the reader's codes).
    int LoadAllData(TMultiFileDataStru& s, TNewBuf& newBuf);

    // The characteristic values of channel `channel` of the current level
    // file from its stored interval values (kinds 7, 8, 9): a_w the r.m.s.
    // of value 1 over the intervals first..last, MTVV and peak the largest
    // value 2 (first occurrence) at (first + index) * dt; VDV from value 3,
    // (sum v3^4)^(1/4), or for standard code 9 E_v = sqrt(sum t v1^2 / T)
    // and t_e = T over the intervals with a time t = v3 > 0. A meter's
    // DIN 4150-2 periods (HoldsStoredKBF: values 1, 2, 3 are KB-F_T,
    // KB-F_max, KB-F_Tm) give their KB fields (StoredKBF: the periods are
    // the cycles) and MTVV and peak (KB-F_max), but no a_w, K value, VDV,
    // ratio, crest factor or E_v (-1; t_e 0). Fields not named keep their
    // values. errOk, errGeneral, errUserAbort, cache codes.
    int CalcStoredRange(TMultiFileDataStru& s, int channel, int first, int last);
    // The characteristic values of channel `channel` of the current file
    // over the samples first..last of its evaluated range (indexes counted
    // from its first evaluated sample), from the weighted running r.m.s.
    // and weighted signal in the cache under the file's mask key
    // (TRangeValuesRun); the whole evaluated range gives the stored result
    // vector. Into the channel's record; KB fields keep their values.
    // errOk; errGeneral (bad channel or range, weighted signal missing),
    // errUserAbort, the cache's codes (errFileRead: running r.m.s. missing).
    int CalcRangeValues(TMultiFileDataStru& s, int channel, int first, int last);
    int CalcStoredChannel(TMultiFileDataStru& s, int channel);

    // Filter row of a weighting code: 0..8 itself, 20 -> 9, 100 -> 11,
    // 101 -> 12, else 255 (no filter); 0 when the block is meter-weighted.
    static uint8_t FilterRowOf(uint8_t weightingCode, bool meterWeighted);
    // The filter row that weights a channel of the unit kind: FilterRowOf,
    // except that Wm (row 8) on a velocity channel (unit kind 3) is Wm's
    // velocity form, row 11. Wm is defined on accelerations; its transition
    // (f3 = f4 = 5.684 Hz, Q4 0.5) is a first-order low-pass, so on the
    // velocity it asks for a first-order high-pass at that frequency behind
    // Wm's band limit, v_w = a_w / (2 pi 5.684 Hz) (ISO 6954's velocities
    // beside its accelerations): sets N and S, the rows I2 uses. Wm itself
    // on a velocity would give a figure falling as 1/f above 5.7 Hz. Under
    // ÖNORM S 9012 (standard 9), whose velocity channels are the ones that
    // take part and whose figures are accelerations in mm/s^2 (a_w, a_ws and
    // E_v over the 3.57 mm/s^2 threshold), Wm is taken on the velocity's
    // derivative instead, row 13: the Wm-weighted acceleration itself.
    static uint8_t ChannelFilterRow(uint8_t weightingCode, bool meterWeighted, uint8_t unitKind,
                                    TNormCode standard);

private:
    class TChannelWeighting;
    class TMaskBridge;
    bool HasSignal(const TChanInfoStru& info, int32_t bufferLength, bool weighted, uint16_t mask);
    // The converted signal (mask 0) or the file's bridged one is cached.
    bool HasPlainSignal(const TMeasFileInfo& file, const TChanInfoStru& info);
    int AppendZeros(TBufFile& out, int64_t count);
    // One pass over the (bridged) unweighted signal: with weigh, weights it
    // into the weighted signal cache of the file's mask; a masked file's
    // bridged unweighted signal is written too when missing. each(x, y,
    // count) sees every block unweighted and weighted.
    int WeightChannel(TMultiFileDataStru& s, int channel, uint8_t weightingCode, bool weigh,
                      const std::function<int(const double*, const double*, int)>& each);
    // Streams the channel's signal cache (kind 0, given weighting flag and
    // mask key) through fn(values, count), bridged by bridge when given.
    template <typename Fn>
    int StreamSignal(uint8_t direction, uint8_t weighted, uint16_t mask, int32_t bufferLength, int64_t n, Fn fn,
                     const TMaskBridge* bridge = nullptr);
    // Streams the file's unweighted signal with its masked intervals
    // bridged: the bridged cache of its mask when there, else the converted
    // signal (mask 0) bridged on the way.
    int StreamPlain(const TMeasFileInfo& file, const TChanInfoStru& info, int64_t n,
                    const std::function<int(const double*, int)>& fn);
    bool Step();
    // A file held in memory evaluates a Hand-Arm HiDyn recording as its
    // merged channels (MergeHiDynRecord): rows 0.. the pairs' first ranges,
    // their over-range samples taken from the second ranges.
    static void MergeInMemoryRecord(TMeasFileInfo& file);
    // Files held in memory (RawInFile): the (bridged) unweighted signal x
    // from the cache or the file's frames, and with weighted the weighted
    // signal y (frequency-domain weighting over the FFT length), each
    // bufferLength values, both written to the cache when formed.
    int LoadInMemory(TMultiFileDataStru& s, int channel, bool weighted, uint8_t weightingCode, TDoubleArray& x,
                     TDoubleArray& y);
    // Channel `channel` of the current file held in memory from its frames
    // `raw`: x := scale * counts + offset over bufferLength values (zeros
    // behind the samples), bridged over the file's masks when mask is not 0,
    // and written to the cache as its unweighted signal under mask.
    int CacheInMemorySignal(const TMultiFileDataStru& s, int channel, const TRohDataList& raw, uint16_t mask,
                            TDoubleArray& x);
    // Every channel of the current file held in memory that has no
    // unweighted signal under mask 0 yet gets it, from one read of the file:
    // what the conversion leaves of a meter file, for drawing and exports.
    int CacheInMemoryFile(TMultiFileDataStru& s);
    int CalcChannelInMemory(TMultiFileDataStru& s, int channel, uint8_t weightingCode, TMtvvArray* mtvv,
                            TKBData* kb, TChannelSpectra* spectra);

    TRWBuf& rwBuf_;
    TProgress* progress_;
};

} // namespace kel
