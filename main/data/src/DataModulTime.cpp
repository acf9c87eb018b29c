// TDataModul's time bookkeeping, exposure and mask methods: each forwards to
// the routine of the same name in TimeBook.h.
#include "tddata/DataModul.h"
#include "tddata/TimeBook.h"

namespace kel {

void TDataModul::CalcFileTimes(TMultiFileDataStru& s)
{
    kel::CalcFileTimes(s);
}

void TDataModul::DistributeExposure(TMultiFileDataStru& s)
{
    kel::DistributeExposure(s);
}

void TDataModul::SpreadChainExposure(int32_t first, int32_t last, TMultiFileDataStru& s)
{
    kel::SpreadChainExposure(first, last, s);
}

// Unlike the three methods above, which take the block as an argument, these work on the module's
// own CurData.
void TDataModul::GetTimeRange(double& t0, double& t1) const
{
    kel::GetTimeRange(CurData, t0, t1);
}

bool TDataModul::LocateTime(bool upward, int32_t& globalIndex, double t, int32_t& inFileIndex,
                            int32_t& fileIndex) const
{
    return kel::LocateTime(CurData, upward, globalIndex, t, inFileIndex, fileIndex);
}

int32_t TDataModul::FileSampleRange(int32_t fileIndex, int32_t& first, double t0, double t1, int32_t& last) const
{
    // Returns how many samples of file fileIndex lie in [t0, t1], with the first and last index;
    // the exports skip a file when this is 0.
    return kel::FileSampleRange(CurData, fileIndex, first, t0, t1, last);
}

int32_t TDataModul::CountSamplesInRange(int32_t& inFile0, int32_t& inFile1, double t0, double t1, int32_t& file0,
                                        int32_t& file1) const
{
    // A result of 0 makes the time-series export stop with errNoValidData.
    return kel::CountSamplesInRange(CurData, inFile0, inFile1, t0, t1, file0, file1);
}

TDateTime TDataModul::RelTimeToDateTime(double t) const
{
    return kel::RelTimeToDateTime(CurData, t);
}

uint16_t TDataModul::CalcMaskID(const TMeasFileInfo& info)
{
    // Works on any file info, not only the current data; GetMaskID below reads CurData.
    return kel::CalcMaskID(info);
}

uint16_t TDataModul::GetMaskID() const
{
    return kel::GetMaskID(CurData);
}

int TDataModul::InterpolateMaskedIntervals(int row, TDoubleArray& values) const
{
    return kel::InterpolateMaskedIntervals(CurData, row, values);
}

} // namespace kel
