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

// What a steep bell's design needs of its centre, width and order. The engine keeps one per band, so a gain that
// glides redesigns the bell with one exponential and a few square roots instead of the whole chain of
// trigonometry.
struct SteepBellShape
{
    int sections = 0;
    double wb = 0.0, c = 0.0;      // band-pass transform: bandwidth and 4 W0^2
    double rootExponent = 0.0;     // ln 10 / (40 sections): the prototype radius per dB
    double cosTheta[4] = {}, sinTheta[4] = {}; // directions of the prototype's roots in the upper half-plane
};

// Same arguments and limits as steepBell.
SteepBellShape steepBellShape(double w, double q, int order) noexcept;
// The sections of steepBell(w, q, gainDb, order) for the shape of w, q and order, equal to it within rounding.
int steepBell(const SteepBellShape& shape, double gainDb, BQ* out) noexcept;
} // namespace qeq
