#pragma once
// The filter designs that the engine runs and the graph draws: both call these, so they cannot drift apart.
#include "eq/Biquad.h"

namespace qeq
{
// Butterworth section Qs of the cuts, orders 2, 4 and 8.
namespace butterQ
{
inline constexpr double q12[1] = { 0.70710678 };
inline constexpr double q24[2] = { 0.5411961, 1.30656296 };
inline constexpr double q48[4] = { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };
} // namespace butterQ

// The AIRWINDOWS bell's three band-pass sections have Q / (2 cos theta), theta = 15, 45 and 75 degrees.
inline constexpr double airwindowsDivisors[3] = { 1.9318516525781366, 1.4142135623730951, 0.5176380902050415 };
// The PRECISA bell's detector section.
inline constexpr double precisaDetectorQFactor = 1.41 / 1.4142135623730951;

// Centre frequency over sample rate, kept where the bilinear prewarp stays finite and meaningful.
double normalisedFrequency(double freqHz, double sampleRate) noexcept;
// tan(pi w) of a frequency already limited by normalisedFrequency.
double prewarp(double w) noexcept;

// A band-pass section with unity gain at its centre: gain * (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BandPass
{
    double gain = 0.0, a1 = 0.0, a2 = 0.0;
    BQ asBiquad() const noexcept { return { gain, 0.0, -gain, a1, a2 }; }
};
BandPass designBandPass(double K, double q) noexcept;

// The shelves' low-pass section: the shelf is dry plus (g - 1) times this (low) or its complement (high).
BQ designShelfLowpass(double K, double q) noexcept;

// The sections of a cut of the given type (3 high-pass, otherwise low-pass) and slope index; returns the count.
int designCut(double K, int type, int slope, BQ* out) noexcept;
} // namespace qeq
