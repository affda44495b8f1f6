/*
 * Delays the input by a slowly swept amount in each channel and blends the result with the dry
 * signal. At higher sample rates process runs air, tap and the sweep once every few samples, and
 * interpolate fills in the outputs between. The channels share the write position, the flip and
 * the cycle counter, while their sweeps, filters and noise seeds are separate.
 */
#include "sorvel/fx/StereoChorus.h"

#include <algorithm>
#include <cmath>

namespace aw
{
namespace
{
constexpr double lineScale = 8388352.0;
// Beyond this the scaled sample would not fit the integer line.
constexpr double loudest = 255.0;
} // namespace

void StereoChorus::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void StereoChorus::reset()
{
    for (auto* ch : { &chL, &chR })
    {
        std::fill(ch->line.begin(), ch->line.end() - 1, 0);
        ch->airPrev = ch->airEven = ch->airOdd = ch->airFactor = 0.0;
        std::fill(std::begin(ch->lastRef), std::end(ch->lastRef), 0.0);
    }
    // The sweeps start about 113 degrees apart and advance by the same rate, so the channels keep
    // that distance.
    chL.sweep = 3.14159265358979 / 2.7;
    chR.sweep = 3.14159265358979;
    gcount = 0;
    fpFlip = false;
    cycle = 0;
    chL.seed = sg::drawNoiseSeed();
    chR.seed = sg::drawNoiseSeed();
}

// Two running sums take the input's change with opposite signs, and the flip picks which one is
// added back. After a reset, an input of 0.5 gives 0 on the first call and about 0.996 on the
// second.
double StereoChorus::air(Channel& ch, double x, bool flip) noexcept
{
    ch.airFactor = ch.airPrev - x;
    if (flip)
    {
        ch.airEven += ch.airFactor;
        ch.airOdd -= ch.airFactor;
        ch.airFactor = ch.airEven;
    }
    else
    {
        ch.airOdd += ch.airFactor;
        ch.airEven -= ch.airFactor;
        ch.airFactor = ch.airOdd;
    }
    // The sums are pulled slightly together and leak by 1.0001, so that old changes die away
    // instead of staying as an offset.
    ch.airOdd = (ch.airOdd - (ch.airOdd - ch.airEven) / 256.0) / 1.0001;
    ch.airEven = (ch.airEven - (ch.airEven - ch.airOdd) / 256.0) / 1.0001;
    ch.airPrev = x;
    return x + ch.airFactor;
}

double StereoChorus::tap(Channel& ch, double x, double width) const noexcept
{
    auto& p = ch.line;
    const int stored = (int) (std::clamp(x, -loudest, loudest) * lineScale);
    // The write position moves downwards, so higher indexes are older. The second copy lets a read
    // run on past half without wrapping.
    p[(size_t) (gcount + half)] = p[(size_t) gcount] = stored;

    const double offset = width + width * std::sin(ch.sweep);
    const double whole = std::floor(offset);
    const auto c = (size_t) (gcount + (int) whole);
    const double f = offset - whole;
    // Integer arithmetic as in the line itself; 64 bits so loud input cannot overflow the sum.
    const int64_t a = p[c], b = p[c + 1], d = p[c + 2];
    // The three weights add up to 2, for example 0.75, 1 and 0.25 at f = 0.25, which is why the
    // divisor is twice lineScale. The last term subtracts a fiftieth of the curvature.
    const int64_t sum = (int64_t) ((double) a * (1.0 - f)) + b + (int64_t) ((double) d * f) - ((a - b) - (b - d)) / 50;
    return (double) sum / 16776704.0;
}

// Lays points evenly from the previous output to the new one: from 0 to 1 with a cycle of 4, they
// are 0, 0.25, 0.5 and 0.75. The new value waits in the last slot as the next start, so the wet
// signal trails by one cycle.
void StereoChorus::interpolate(double* ref, double y, int cycleEnd) noexcept
{
    switch (cycleEnd)
    {
        case 4:
            ref[0] = ref[4];
            ref[2] = (ref[0] + y) / 2.0;
            ref[1] = (ref[0] + ref[2]) / 2.0;
            ref[3] = (ref[2] + y) / 2.0;
            ref[4] = y;
            break;
        case 3:
            ref[0] = ref[3];
            ref[1] = (2.0 * ref[0] + y) / 3.0;
            ref[2] = (ref[0] + 2.0 * y) / 3.0;
            ref[3] = y;
            break;
        case 2:
            ref[0] = ref[2];
            ref[1] = (ref[0] + y) / 2.0;
            ref[2] = y;
            break;
        default: ref[0] = y; break;
    }
}

bool StereoChorus::stateIsFinite() const noexcept
{
    sg::FiniteProbe probe;
    for (const auto* ch : { &chL, &chR })
    {
        probe.add(ch->airPrev + ch->airEven + ch->airOdd + ch->airFactor + ch->sweep);
        for (double r : ch->lastRef)
            probe.add(r);
    }
    return probe.clean();
}

void StereoChorus::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on)
        return;

    // Gives 1 at 44.1 and 48 kHz, 2 at 96 kHz and 4 at 192 kHz.
    const int cycleEnd = std::clamp((int) std::floor(sampleRate / 44100.0), 1, 4);
    if (cycle >= cycleEnd)
        cycle = cycleEnd - 1;
    const double rate = std::pow(0.32 + (double) s.speed / 6.0, 10.0);
    // Dividing by the rate keeps the sweep's steepest slope at depth / 60 whatever the speed. At
    // speed 0 and depth 1 the width is about 1480, so the read reaches back some 2960 entries,
    // well within half.
    const double width = ((double) s.depth / 60.0) / rate;

    for (int i = 0; i < n; ++i)
    {
        double xL = sg::storable((double) left[i]);
        double xR = sg::storable((double) right[i]);
        // Near-silence becomes noise of at most about 5e-8, which keeps the filter sums from
        // sinking into very slow denormal numbers.
        if (std::abs(xL) < 1.18e-23)
            xL = chL.seed * 1.18e-17;
        if (std::abs(xR) < 1.18e-23)
            xR = chR.seed * 1.18e-17;

        if (++cycle == cycleEnd)
        {
            xL = air(chL, xL, fpFlip);
            xR = air(chR, xR, fpFlip);
            fpFlip = ! fpFlip;

            if (gcount < 1 || gcount > half)
                gcount = half;
            const double yL = tap(chL, xL, width);
            const double yR = tap(chR, xR, width);

            for (auto* ch : { &chL, &chR })
            {
                ch->sweep += rate;
                if (ch->sweep > sg::twoPi)
                    ch->sweep -= sg::twoPi;
            }
            --gcount;

            interpolate(chL.lastRef, yL, cycleEnd);
            interpolate(chR.lastRef, yR, cycleEnd);
            cycle = 0;
        }

        const auto wetL = (float) chL.lastRef[cycle];
        const auto wetR = (float) chR.lastRef[cycle];
        sg::advanceSeed(chL.seed);
        sg::advanceSeed(chR.seed);

        left[i] = left[i] + (wetL - left[i]) * s.mix;
        right[i] = right[i] + (wetR - right[i]) * s.mix;
    }

    if (! stateIsFinite())
        reset();
}
} // namespace aw
