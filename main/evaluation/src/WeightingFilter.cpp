// The weighting run through a Sigcore IIR record.
#include "tdeval/WeightingFilter.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace kel {

// Length of the warm-up run; rows with a design rate of 0 get none. At the design rate, within
// tolerance, or for an invalid rate, the fixed length applies. Otherwise it scales with the rate,
// e.g. twice the design rate gives 16410 for a row other than FilterRowWf.
int PreRunLength(uint8_t row, double sampleRate)
{
    const double design = FilterDesignRate(row);
    if (design == 0.0)
        return 0;
    const int atDesign = row == FilterRowWf ? 16410 : 8205;
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0 ||
        std::fabs(sampleRate - design) <= DesignRateTolerance * design)
        return atDesign;
    // One sample less than the largest int, so the head (L + 1) still fits.
    const double scaled = std::round(atDesign * (sampleRate / design));
    constexpr double largest = std::numeric_limits<int>::max() - 1;
    return static_cast<int>(std::clamp(scaled, 1.0, largest));
}

bool AllFinite(const double* y, int n)
{
    // x - x is 0 for every finite x and NaN otherwise; the sum stays 0 only
    // when all are finite. One branch-free pass the compiler can vectorise.
    double probe = 0.0;
    for (int i = 0; i < n; ++i)
        probe += y[i] - y[i];
    return probe == 0.0;
}

TWeightingRun::~TWeightingRun()
{
    release();
}

void TWeightingRun::release()
{
    FreeIIRFilterPtr_(record_);
    record_ = nullptr;
    ready_ = false;
}

// Without a record, input is copied to output and errGeneral is returned. reset clears the section
// state; Process never does, so consecutive Process calls continue one signal.
int TWeightingRun::RunSections(bool reset, const double* input, int n, double* output)
{
    if (!record_) {
        if (input != output)
            std::copy(input, input + std::max(n, 0), output);
        return errGeneral;
    }
    if (reset)
        ResetIIRFilter_(record_);
    const int rc = IIRCascadeFiltering_(input, n, record_, output);
    if (rc != 0)
        return rc;
    // An overflow inside a section shows as inf or NaN in the output.
    return AllFinite(output, n) ? errOk : errNormUnavailable;
}

int TWeightingRun::Begin(uint8_t row, double sampleRate, const double* head, int headCount,
                         int64_t totalCount)
{
    // Any earlier record is freed first, so an object can be begun again; ready_ stays false until
    // the end.
    release();
    row_ = row;
    if (row >= FilterRowCount || totalCount < 0)
        return errGeneral;
    if (row == 0) {
        coeff_ = FilterCoeffTable[0];
        ready_ = true;
        return errOk;
    }
    int rc = CoefficientsForRate(row, sampleRate, coeff_);
    if (rc != 0)
        return rc;

    const int64_t preRun = PreRunLength(row, sampleRate);
    // The warm-up is at most totalCount − 1 samples, so it is 0 for a signal of one sample or
    // none. A warm-up of length L needs L + 1 head samples.
    const int length = static_cast<int>(preRun < totalCount ? preRun : totalCount - 1);
    if (length > 0 && headCount < length + 1)
        return errGeneral;

    const int sections = static_cast<int>(std::count(coeff_.enabled.begin(), coeff_.enabled.end(), true));
    if (sections > 0) {
        record_ = AllocIIRFilterPtr_(0, 2 * sections);
        if (!record_)
            return errNoMemory;
        // Enabled sections among the four are packed in order, each with two feedback and three
        // feed-forward coefficients.
        int j = 0;
        for (int s = 0; s < 4; ++s) {
            if (!coeff_.enabled[s])
                continue;
            const TSectionCoeff& c = coeff_.sections[s];
            record_->CoefA[2 * j] = c.a1;
            record_->CoefA[2 * j + 1] = c.a2;
            record_->CoefB[3 * j] = c.b0;
            record_->CoefB[3 * j + 1] = c.b1;
            record_->CoefB[3 * j + 2] = c.b2;
            ++j;
        }
    }

    if (length > 0) {
        // Samples L, L-1, ..., 1; the output is dropped, the state stays.
        std::vector<double> pre;
        try {
            pre.resize(length);
        } catch (const std::bad_alloc&) {
            release();
            return errNoMemory;
        }
        // Reversed head samples, stopping before head[0], so the state reaches head[0] as if the
        // signal had run mirrored about it; e.g. L = 3 feeds head[3], head[2], head[1].
        for (int j = 0; j < length; ++j)
            pre[j] = head[length - j];
        rc = RunSections(true, pre.data(), length, pre.data());
        if (rc != 0) {
            release();
            return rc;
        }
    }
    ready_ = true;
    return errOk;
}

int TWeightingRun::Process(const double* x, int count, double* y)
{
    if (!ready_)
        return errGeneral;
    // Fewer than one sample returns the library's positive-count code; row 0 passes data through.
    if (count < 1)
        return kSigcoreSamplesGtZero;
    if (row_ == 0) {
        if (x != y)
            std::copy(x, x + count, y);
        return errOk;
    }
    return RunSections(false, x, count, y);
}

int TCalcIIRForm::WeightFilter(const double* input, int n, uint8_t row, double* output,
                               double sampleRate)
{
    if (row >= FilterRowCount)
        return errGeneral;
    if (row == 0) {
        if (input != output)
            std::copy(input, input + std::max(n, 0), output);
        return errOk;
    }
    // One-shot use: the input is the warm-up head and its length the total. The warm-up runs in
    // its own buffer, so output may be the same array as input.
    TWeightingRun run;
    const int rc = run.Begin(row, sampleRate, input, n, n);
    if (rc != 0)
        return rc;
    return run.Process(input, n, output);
}

int TCalcIIRForm::WeightFilter(const std::vector<double>& input, int n, uint8_t row,
                               std::vector<double>& output, double sampleRate)
{
    // The output size is checked only for a valid row, since an invalid row fails in the other
    // overload before output is touched.
    if (n < 0 || static_cast<size_t>(n) > input.size() ||
        (row < FilterRowCount && static_cast<size_t>(n) > output.size()))
        return errGeneral;
    return WeightFilter(input.data(), n, row, output.data(), sampleRate);
}

} // namespace kel
