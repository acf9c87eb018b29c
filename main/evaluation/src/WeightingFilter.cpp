// The weighting run through Sigcore's IIR records.
#include "tdeval/WeightingFilter.h"

#include "support/ErrorCode.h"

#include <algorithm>
#include <new>

namespace kel {

int PreRunLength(uint8_t row)
{
    return row == FilterRowWf ? 16410 : 8205;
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

int TCalcIIRForm::RunSections(const TFilterCoeff& row, const TSectionRecords& records,
                              bool reset, const double* input, int n, double* bufferA,
                              double* bufferB)
{
    bool ran = false;
    for (int s = 0; s < 4; ++s) {
        // Section 1: input -> A; 2: A -> B; 3: B -> A; 4: A -> B.
        const double* from = s == 0 ? input : (s % 2 == 1 ? bufferA : bufferB);
        double* to = s % 2 == 0 ? bufferA : bufferB;
        if (!row.enabled[s]) {
            if (from != to)
                std::copy(from, from + std::max(n, 0), to);
            continue;
        }
        IIRCascadeRecord* record = records[s];
        if (reset)
            ResetIIRFilter_(record);
        const int rc = IIRCascadeFiltering_(from, n, record, to);
        if (rc != 0)
            return rc;
        ran = true;
    }
    return ran ? errOk : errGeneral;
}

TWeightingRun::~TWeightingRun()
{
    release();
}

void TWeightingRun::release()
{
    for (IIRCascadeRecord*& r : records_) {
        FreeIIRFilterPtr_(r);
        r = nullptr;
    }
    ready_ = false;
}

int TWeightingRun::Begin(uint8_t row, double sampleRate, const double* head, int headCount,
                         int64_t totalCount)
{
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

    const int64_t preRun = PreRunLength(row);
    const int length = static_cast<int>(preRun < totalCount ? preRun : totalCount - 1);
    if (length > 0 && headCount < length + 1)
        return errGeneral;

    for (int s = 0; s < 4; ++s) {
        records_[s] = AllocIIRFilterPtr_(0, 2);
        if (!records_[s]) {
            release();
            return errNoMemory;
        }
        if (!coeff_.enabled[s])
            continue;
        const TSectionCoeff& c = coeff_.sections[s];
        records_[s]->CoefA[0] = c.a1;
        records_[s]->CoefA[1] = c.a2;
        records_[s]->CoefB[0] = c.b0;
        records_[s]->CoefB[1] = c.b1;
        records_[s]->CoefB[2] = c.b2;
    }

    if (length > 0) {
        std::vector<double> pre, other;
        try {
            pre.resize(length);
            other.resize(length);
        } catch (const std::bad_alloc&) {
            release();
            return errNoMemory;
        }
        for (int j = 0; j < length; ++j)
            pre[j] = head[length - j];
        // Section 1 may filter the reversed samples in place.
        rc = TCalcIIRForm::RunSections(coeff_, records_, true, pre.data(), length, pre.data(),
                                       other.data());
        if (rc == 0 && !AllFinite(other.data(), length))
            rc = errNormUnavailable;
        if (rc != 0) {
            release();
            return rc;
        }
    }
    ready_ = true;
    return errOk;
}

int TWeightingRun::Process(const double* x, int count, double* work, double* y)
{
    if (!ready_)
        return errGeneral;
    if (count < 1)
        return kSigcoreSamplesGtZero;
    if (row_ == 0) {
        if (x != y)
            std::copy(x, x + count, y);
        return errOk;
    }
    const int rc = TCalcIIRForm::RunSections(coeff_, records_, false, x, count, work, y);
    if (rc != 0)
        return rc;
    // An overflow inside a section shows as inf or NaN in the output.
    return AllFinite(y, count) ? errOk : errNormUnavailable;
}

int TCalcIIRForm::WeightFilter(const double* input, int n, uint8_t row, double* work,
                               double* output, double sampleRate)
{
    if (row >= FilterRowCount)
        return errGeneral;
    if (row == 0) {
        if (input != output)
            std::copy(input, input + std::max(n, 0), output);
        return errOk;
    }
    TWeightingRun run;
    const int rc = run.Begin(row, sampleRate, input, n, n);
    if (rc != 0)
        return rc;
    return run.Process(input, n, work, output);
}

int TCalcIIRForm::WeightFilter(const std::vector<double>& input, int n, uint8_t row,
                               std::vector<double>& work, std::vector<double>& output,
                               double sampleRate)
{
    if (n < 0 || static_cast<size_t>(n) > input.size() || static_cast<size_t>(n) > work.size() ||
        (row < FilterRowCount && static_cast<size_t>(n) > output.size()))
        return errGeneral;
    return WeightFilter(input.data(), n, row, work.data(), output.data(), sampleRate);
}

} // namespace kel
