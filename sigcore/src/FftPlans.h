#pragma once
// FFTW plans, made once per transform kind and length and kept for the life
// of the process, and per-thread scratch arrays to run them on.
//
// Plans are made with FFTW_ESTIMATE: the planner then picks its algorithm
// from the length alone, so every run of the program computes bit-identical
// spectra (a measuring planner may choose differently from run to run).
// Plans are always executed on the scratch arrays below (allocated with
// fftw_malloc, like the arrays the plan was made for), never on the
// caller's arrays, whose alignment the library does not know.
#include <fftw3.h>

#include <cstddef>

namespace kel::sigcore {

enum class PlanKind {
    RealToComplex,    // n reals -> n/2+1 complex, out of place
    ComplexToReal,    // n/2+1 complex -> n reals, out of place, input destroyed
    Hartley,          // n reals -> n reals (DHT), out of place
    ComplexForward,   // n complex -> n complex, out of place
    ComplexBackward,  // same with exp(+j...)
};

// The cached plan for a power-of-two length n >= 1, or null when FFTW could
// not make one (treated as lack of memory). Thread-safe.
fftw_plan planFor(PlanKind kind, int n);

// Per-thread scratch: a real array of at least `reals` doubles and a
// complex array of at least `complexes` values, kept between calls. Null
// when the memory cannot be had.
struct Scratch {
    double* real = nullptr;
    fftw_complex* cplx = nullptr;
    double* real2 = nullptr;
};
bool scratchFor(std::size_t reals, std::size_t complexes, Scratch& out);

} // namespace kel::sigcore
