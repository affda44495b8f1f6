#pragma once
// The complex response of one band, from the same designs the engine runs, for drawing the equaliser's curve.
#include "eq/Band.h"

#include <complex>

namespace qeq
{
// The band's transfer function at freqHz, with gainDb in place of band.gain. Uses the band's frequency and Q as
// they are (no smoothing, no dynamic change, no level dependence). Allocation-free.
std::complex<double> response(const Band& band, double gainDb, double freqHz, double sampleRate);
} // namespace qeq
