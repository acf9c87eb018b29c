#pragma once
// Frequency weighting of a channel in the time domain: the enabled sections
// of a row of FilterCoeffTable run one after the other (section 1 first)
// through one Sigcore IIR record that holds them all (H(z) and the sign of
// a1 as in FilterCoeff.h). Sigcore filters each sample through the sections
// in turn with the same operations as one pass per section, so the numbers
// are those of section-by-section filtering, while the sections' recursions
// overlap in time.
//
// Before the signal itself, every section runs over the time-reversed start
// of the signal, samples L, L-1, ..., 1 (sample 0 is not repeated), with
// L = 16410 for row 5 ("Wf"), 8205 for the other rows at the row's design
// rate, and n - 1 when the signal is not longer than that. The output of
// this pre-run is dropped; it leaves each section's state as if the signal
// had been preceded by its own mirror image, so a signal that starts away
// from zero does not make the high-passes ring. The sections are
// re-designed for each rate with their corners fixed in Hz, so their ringing
// lasts a fixed time, not a fixed count of samples: at any other rate the
// pre-run keeps the duration it has at the design rate (12 289 samples for
// Wd at 4096 1/s), or a constant input would still swing at sample 0 at
// high rates. Nothing else carries from one channel to the next.
//
// Two forms give the same numbers:
// - TCalcIIRForm::WeightFilter weights a whole array in one call;
// - TWeightingRun weights a long channel block by block: Begin with the
//   first samples (for the pre-run), then Process over all samples from
//   sample 0 in blocks of any size. Its memory does not depend on the length.
//
// Result codes: 0; -1 row >= 13 or a sampling rate that is not positive
// and finite (nothing done), a row without sections
// (output = input) or a head too short for the pre-run; -7 no memory for
// the filter records or the pre-run arrays; -10 a non-finite output value
// (an overflow in a section, or a weighting that cannot be formed at the
// signal's sampling rate, see CoefficientsForRate); Sigcore's codes unchanged,
// -20003 when there is no sample to filter.

#include "tdeval/FilterCoeff.h"

#include <sigcore/sigcore.h>

#include <cstdint>
#include <vector>

namespace kel {

// Pre-run length in samples of a row at `sampleRate` (1/s), before the cut
// to n - 1: 16410 for row 5 ("Wf") and 8205 for rows 1..12 at the row's
// design rate (FilterDesignRate), the same duration rounded to whole samples
// at any other rate, at least 1. Row 0 and rows outside the table: 0. A rate
// that is not positive and finite gives the design-rate length (the run
// refuses such a rate anyway).
int PreRunLength(uint8_t row, double sampleRate);

class TCalcIIRForm {
public:
    // Weights input[0..n-1] into output[0..n-1] with `row` designed for
    // `sampleRate` (1/s). Input may be output. Row 0 copies (result 0);
    // row 13 or more leaves output untouched (-1). A signal of one sample
    // has no pre-run; n = 0 gives -20003.
    int WeightFilter(const double* input, int n, uint8_t row, double* output, double sampleRate);
    // The same on arrays; -1 when n exceeds one of them.
    int WeightFilter(const std::vector<double>& input, int n, uint8_t row,
                     std::vector<double>& output, double sampleRate);
};

// The weighting of one channel, block by block. Owns its Sigcore record
// from Begin until it is destroyed or begun again.
class TWeightingRun {
public:
    TWeightingRun() = default;
    ~TWeightingRun();
    TWeightingRun(const TWeightingRun&) = delete;
    TWeightingRun& operator=(const TWeightingRun&) = delete;

    // Prepares the weighting of a channel of totalCount samples with `row`
    // at `sampleRate` and runs the pre-run over head[1..L]. head holds the
    // channel's first headCount samples; it must hold at least
    // min(PreRunLength(row, sampleRate) + 1, totalCount) of them. Results as above; on
    // any failure Process refuses to run.
    int Begin(uint8_t row, double sampleRate, const double* head, int headCount,
              int64_t totalCount);

    // Weights the next `count` samples x into y (x may be y). Row 0 copies.
    // count < 1 gives -20003.
    int Process(const double* x, int count, double* y);

    // The coefficients in use (the table row or its re-design).
    const TFilterCoeff& Coefficients() const { return coeff_; }

private:
    void release();
    // The cascade over input[0..n-1] into output, from a cleared state when
    // `reset` is true; -1 for a row without sections (output = input).
    int RunSections(bool reset, const double* input, int n, double* output);

    TFilterCoeff coeff_;
    IIRCascadeRecord* record_ = nullptr;
    uint8_t row_ = 0;
    bool ready_ = false;
};

// True when every value of y[0..n-1] is finite.
bool AllFinite(const double* y, int n);

} // namespace kel
