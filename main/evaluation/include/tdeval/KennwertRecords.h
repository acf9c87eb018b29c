#pragma once
// The interval rows and KB-F values of a channel belong to the cache layer,
// which stores them next to the running r.m.s.
#include "tddata/RWBuf.h"
