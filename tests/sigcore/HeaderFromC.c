/* Compiled as C: the public header must stay usable from C programs. */
#include "sigcore/sigcore.h"

int sigcoreFromC(void)
{
    double x[4] = {1.0, 0.0, 0.0, 0.0};
    double y[4];
    WindowFactors wf;
    IIRCascadeRecord *f = AllocIIRFilterPtr_(0, 2);
    int rc = ReFFT_(x, y, 4);
    if (rc == kSigcoreNoError)
        rc = ScaledWindow_(x, 4, 0, &wf);
    if (rc == kSigcoreNoError && f == 0)
        rc = kSigcoreOutOfMemory;
    FreeIIRFilterPtr_(f);
    return rc;
}
