/*
 * Turns a frequency and a Q into second-order digital sections through the bilinear transform,
 * scaled so that the leading feedback coefficient is 1. A frequency passes through
 * normalisedFrequency, then prewarp, and the resulting K feeds one of the designs.
 */
#include "eq/BandDesign.h"

#include <algorithm>
#include <cmath>

namespace qeq
{
double normalisedFrequency(double freqHz, double sampleRate) noexcept
{
    return std::clamp(freqHz / sampleRate, 1e-5, 0.49);
}

double prewarp(double w) noexcept
{
    return std::tan(M_PI * w);
}

BandPass designBandPass(double K, double q) noexcept
{
    const double r = K / q;
    const double norm = 1.0 / (1.0 + r + K * K);
    return { r * norm, 2.0 * (K * K - 1.0) * norm, (1.0 - r + K * K) * norm };
}

BQ designShelfLowpass(double K, double q) noexcept
{
    // A q of 1 becomes 0.3; below 0.5 or above 4 the section no longer changes.
    const double qs = std::clamp(0.3 * q, 0.15, 1.2);
    const double K2 = K * K;
    const double norm = 1.0 / (1.0 + K / qs + K2);
    return { K2 * norm, 2.0 * K2 * norm, K2 * norm, 2.0 * (K2 - 1.0) * norm, (1.0 - K / qs + K2) * norm };
}

// out needs room for four sections, the count for any slope of 2 or more; a negative slope gives
// one.
int designCut(double K, int type, int slope, BQ* out) noexcept
{
    const double* qs = butterQ::q12;
    int count = 1;
    if (slope == 1)
    {
        qs = butterQ::q24;
        count = 2;
    }
    else if (slope >= 2)
    {
        qs = butterQ::q48;
        count = 4;
    }

    const double K2 = K * K;
    for (int i = 0; i < count; ++i)
    {
        const double norm = 1.0 / (1.0 + K / qs[i] + K2);
        const double a1 = 2.0 * (K2 - 1.0) * norm;
        const double a2 = (1.0 - K / qs[i] + K2) * norm;
        if (type == 3)
            out[i] = { norm, -2.0 * norm, norm, a1, a2 };
        else
            out[i] = { K2 * norm, 2.0 * K2 * norm, K2 * norm, a1, a2 };
    }
    return count;
}
} // namespace qeq
