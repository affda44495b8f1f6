/*
 * Evaluates one band on the unit circle, designing its sections anew on each call and keeping no
 * state. Steep bells and cuts are plain products of sections, while shelves and the ordinary bell
 * add a filtered path, scaled by gain minus one, to the dry signal.
 */
#include "eq/Response.h"

#include "eq/BandDesign.h"
#include "eq/SteepBell.h"

#include <cmath>

namespace qeq
{
namespace
{
using cplx = std::complex<double>;

// With a count of 0 the result is 1, a flat response.
cplx product(const BQ* sections, int count, cplx zInv) noexcept
{
    cplx h = 1.0;
    for (int i = 0; i < count; ++i)
        h *= sections[i].at(zInv);
    return h;
}

cplx airwindowsBank(double K, double q, cplx zInv) noexcept
{
    cplx h = 1.0;
    for (double divisor : airwindowsDivisors)
        h *= designBandPass(K, q / divisor).asBiquad().at(zInv);
    return h;
}
} // namespace

std::complex<double> response(const Band& band, double gainDb, double freqHz, double sampleRate)
{
    const double omega = 2.0 * M_PI * freqHz / sampleRate;
    const cplx zInv = std::polar(1.0, -omega);
    const double wn = normalisedFrequency(band.freq, sampleRate);
    const double K = prewarp(wn);
    const double g = std::pow(10.0, gainDb / 20.0);

    switch (band.type)
    {
        case bandType::highShelf:
            // Where the low-pass value is 1 this gives 1, and where it is 0 it gives g; the low
            // shelf does the reverse.
            return 1.0 + (g - 1.0) * (1.0 - designShelfLowpass(K, band.q).at(zInv));
        case bandType::lowShelf:
            return 1.0 + (g - 1.0) * designShelfLowpass(K, band.q).at(zInv);
        case bandType::bell:
            // Must stay the same test as the engine's isPrecisaBell, or the curve would show
            // another filter.
            if (band.shape >= 1)
            {
                BQ sections[8];
                const int count = steepBell(wn, band.q, gainDb, band.shape, sections);
                return product(sections, count, zInv);
            }
            return 1.0 + (g - 1.0) * airwindowsBank(K, band.q, zInv);
        default:
        {
            BQ sections[4];
            const int count = designCut(K, band.type, band.slope, sections);
            return product(sections, count, zInv);
        }
    }
}
} // namespace qeq
