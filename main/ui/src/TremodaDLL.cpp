// The analysis library is bound when the program loads, not looked up at
// run time: the program names the sixteen functions its evaluation uses, and
// with immediate binding (-z now) a library that lacks one of them stops
// the start before any window opens. Taking their addresses here keeps all
// sixteen in the import table even while some module that calls them is
// still missing from the program.

#include "sigcore/sigcore.h"

namespace kel {

extern const void* const kSigcoreImports[];
[[gnu::used]] const void* const kSigcoreImports[] = {
    reinterpret_cast<const void*>(&Clear1D_),
    reinterpret_cast<const void*>(&Copy1D_),
    reinterpret_cast<const void*>(&Add1D_),
    reinterpret_cast<const void*>(&Mul1D_),
    reinterpret_cast<const void*>(&LinEv1D_),
    reinterpret_cast<const void*>(&MaxMin1D_),
    reinterpret_cast<const void*>(&Sum1D_),
    reinterpret_cast<const void*>(&ReFFT_),
    reinterpret_cast<const void*>(&ReInvFFT_),
    reinterpret_cast<const void*>(&AutoPowerSpectrum_),
    reinterpret_cast<const void*>(&SpectrumUnitConversion_),
    reinterpret_cast<const void*>(&AllocIIRFilterPtr_),
    reinterpret_cast<const void*>(&ResetIIRFilter_),
    reinterpret_cast<const void*>(&FreeIIRFilterPtr_),
    reinterpret_cast<const void*>(&IIRCascadeFiltering_),
    reinterpret_cast<const void*>(&ScaledWindow_),
};

} // namespace kel
