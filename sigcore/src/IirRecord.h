#pragma once
// The shape of an IIR cascade record as the filtering sees it.
#include "sigcore/sigcore.h"

namespace kel::sigcore {

struct CascadeShape {
    int sections = 0;
    int k = 0; // delays per section, 2 or 4
};

// The sections and delays of a record whose counts agree with each other
// and with its order; false for an inconsistent record.
bool cascadeShape(const IIRCascadeRecord& f, CascadeShape& shape);

} // namespace kel::sigcore
