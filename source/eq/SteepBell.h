#pragma once
// The PRECISA bell: a Butterworth low-shelf prototype turned into a bell by the low-pass to band-pass transform,
// so its skirts fall far faster than one peaking biquad's. Pure and allocation-free: it runs on the audio thread
// while a band's gain moves.
#include "eq/Biquad.h"

namespace qeq
{
// w: centre over sample rate (callers keep it in [1e-5, 0.49]); q below 0.05 counts as 0.05; gainDb at the centre;
// order 0 or 1 gives 2 sections, 2 gives 4, anything else 8. Writes that many sections to out (room for 8) and
// returns the count. Every section has unity gain at DC.
int steepBell(double w, double q, double gainDb, int order, BQ* out) noexcept;
} // namespace qeq
