/*
 * Caches one FFTW plan per transform kind and power-of-two length in atomic slots that last for
 * the whole process, and gives each thread its own scratch arrays that only grow. planFor reads a
 * slot without a lock and, on a miss, builds the plan under a mutex through makePlan, which plans
 * on temporary aligned arrays and frees them at once. Callers fetch a plan, then scratch of a
 * matching size, then run the plan on that scratch.
 */
#include "FftPlans.h"

#include <array>
#include <atomic>
#include <mutex>

namespace kel::sigcore {

namespace {

constexpr int kKinds = 5;
constexpr int kMaxLog2 = 31;

// Readers take a plan without a lock; only making one is serialised, since
// the FFTW planner is not thread-safe.
std::array<std::array<std::atomic<fftw_plan>, kMaxLog2>, kKinds> gPlans{};
std::mutex gPlannerMutex;

// Finds the smallest k with 2^k >= n, which is exact for a power of two: n = 1024 gives 10, and n
// = 1 gives 0.
int log2Of(int n)
{
    int k = 0;
    while ((1 << k) < n)
        ++k;
    return k;
}

fftw_plan makePlan(PlanKind kind, int n)
{
    // FFTW_ESTIMATE leaves the arrays untouched; they only give the
    // alignment the plan assumes.
    const unsigned flags = FFTW_ESTIMATE;
    const std::size_t count = static_cast<std::size_t>(n);
    double* r = fftw_alloc_real(count);
    fftw_complex* c1 = fftw_alloc_complex(count);
    fftw_complex* c2 = fftw_alloc_complex(count);
    double* r2 = fftw_alloc_real(count);
    fftw_plan p = nullptr;
    if (r && c1 && c2 && r2) {
        switch (kind) {
        case PlanKind::RealToComplex:
            p = fftw_plan_dft_r2c_1d(n, r, c1, flags);
            break;
        case PlanKind::ComplexToReal:
            p = fftw_plan_dft_c2r_1d(n, c1, r, flags);
            break;
        case PlanKind::Hartley:
            p = fftw_plan_r2r_1d(n, r, r2, FFTW_DHT, flags);
            break;
        case PlanKind::ComplexForward:
            p = fftw_plan_dft_1d(n, c1, c2, FFTW_FORWARD, flags);
            break;
        case PlanKind::ComplexBackward:
            p = fftw_plan_dft_1d(n, c1, c2, FFTW_BACKWARD, flags);
            break;
        }
    }
    fftw_free(r);
    fftw_free(c1);
    fftw_free(c2);
    fftw_free(r2);
    return p;
}

struct ThreadScratch {
    double* real = nullptr;
    double* real2 = nullptr;
    std::size_t reals = 0;
    fftw_complex* cplx = nullptr;
    std::size_t complexes = 0;

    ~ThreadScratch()
    {
        fftw_free(real);
        fftw_free(real2);
        fftw_free(cplx);
    }
};

thread_local ThreadScratch tScratch;

} // namespace

fftw_plan planFor(PlanKind kind, int n)
{
    auto& slot = gPlans[static_cast<int>(kind)][log2Of(n)];
    // Acquire pairs with the release store below, so a thread that sees a non-null plan also sees
    // it fully built.
    fftw_plan p = slot.load(std::memory_order_acquire);
    if (p)
        return p;
    std::lock_guard<std::mutex> lock(gPlannerMutex);
    p = slot.load(std::memory_order_relaxed);
    // A null result from makePlan is stored as null, so the next call tries to plan again.
    if (!p) {
        p = makePlan(kind, n);
        slot.store(p, std::memory_order_release);
    }
    return p;
}

bool scratchFor(std::size_t reals, std::size_t complexes, Scratch& out)
{
    ThreadScratch& s = tScratch;
    if (reals > s.reals) {
        fftw_free(s.real);
        fftw_free(s.real2);
        s.real = fftw_alloc_real(reals);
        s.real2 = fftw_alloc_real(reals);
        // The size drops to 0 when either allocation fails, so the next request retries it.
        s.reals = (s.real && s.real2) ? reals : 0;
        if (s.reals == 0)
            return false;
    }
    if (complexes > s.complexes) {
        fftw_free(s.cplx);
        s.cplx = fftw_alloc_complex(complexes);
        s.complexes = s.cplx ? complexes : 0;
        if (!s.cplx)
            return false;
    }
    out.real = s.real;
    out.real2 = s.real2;
    out.cplx = s.cplx;
    return true;
}

} // namespace kel::sigcore
