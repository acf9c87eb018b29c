#pragma once
// Magnitude responses |H(f)| of the frequency weightings for the
// frequency-domain path: files whose samples are held in memory are weighted
// by multiplying every FFT line of the record's two-sided spectrum by |H|.
//
// Layout of a response of n values (n the FFT length, a power of two >= 4):
// H[k] is the magnitude at f = k*df, df = 1/(n*dt) Hz, dt in s. H[0] = 0;
// H[1 .. n/2] from the formulas; the upper half mirrors the lower,
// H[n-k] = H[k] for 1 <= k < n/2, so both halves of the spectrum are
// weighted alike.
//
// The weighting code alone chooses the formula, as it chooses the filter row
// of the time-domain path, whatever the block's standard: 1..8 (Wb, Wc, Wd,
// We, Wf, Wj, Wk, Wm: the ISO 2631 family of second-order terms), 20 (Wh of
// ISO 5349-1), 100 (KB of DIN 4150-2), 101 (DIN 4150-3: the analogue form of
// the time-domain row's high-pass), and the older 30, 31 (VDI 2057 Hx, Hz)
// and 40 (DIN 45671 Hh). Any other code has no response: errNormUnavailable
// (-10).
//
// A record weighted here must read as the same record weighted by the
// time-domain filter row of its code: inside the weighting's band each
// response equals the row's |H| within 1 %, constant gains included (Wb's
// 1.024). The two part only at the band limits, which the rows draw at
// their own corners.

#include "instrument/Records.h"

#include <cstdint>

namespace kel {

// |H(f)| of one weighting at f > 0 Hz into h. errOk or errNormUnavailable.
int WeightingMagnitude(uint8_t weightingCode, double f, double& h);

// True when the weighting code has a magnitude response.
bool HasWeightingResponse(uint8_t weightingCode);

// Fills H (resized to n) for a record of sampling interval dt.
// dataWeighted: the meter has weighted the data already; H is then only a
// fade-in of the lowest lines, H[j] = (j/m)^2 below m = Trunc(0.1/df)
// (at least 1, at most n/2 - 2) and 1 above, whatever the codes.
// errOk; errNormUnavailable (H unchanged); errGeneral for n not a power of
// two >= 4 or dt not positive.
int CalcWeightingResponse(uint8_t weightingCode, bool dataWeighted, double dt, int n, TDoubleArray& H);

// Weights signal[0 .. fftLength-1] (a record zero-padded to the FFT length)
// in place: ReFFT_, every line times H (fftLength values, as above),
// ReInvFFT_. work gets fftLength values. errOk, errGeneral (sizes),
// errNoMemory (Sigcore's -20001), Sigcore's other codes.
int WeightInFrequencyDomain(TDoubleArray& signal, int fftLength, const TDoubleArray& H, TDoubleArray& work);

} // namespace kel
