/*
 * Splits the signal with two low-passes, scales what lies above one by the treble gain and what
 * lies below the other by the bass gain, and adds them between a sine and an arcsine. process
 * recomputes the filters per block and alternates between two sets of them, so each filter runs at
 * half the sample rate.
 */
#include "sorvel/fx/Tone.h"

#include <algorithm>
#include <cmath>

namespace sg
{
void Tone::Biquad::setLowPass(double newFreq, double newQ) noexcept
{
    freq = newFreq;
    q = newQ;
    // The frequency is in cycles per sample of the filter's own input and must stay below 0.5,
    // where the tangent blows up; process caps it at 0.45. The delay state is left alone, so
    // retuning does not interrupt the sound.
    const double k = std::tan(3.14159265358979323846 * freq);
    const double norm = 1.0 / (1.0 + k / q + k * k);
    b0 = k * k * norm;
    b1 = 2.0 * b0;
    b2 = b0;
    a1 = 2.0 * (k * k - 1.0) * norm;
    a2 = (1.0 - k / q + k * k) * norm;
}

void Tone::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Tone::reset()
{
    treble = bass = 0.5f;
    for (auto& channel : filters)
        for (auto& set : channel)
            for (auto& f : set)
                f = Biquad {};
    flip = false;
    seed[0] = drawNoiseSeed();
    seed[1] = drawNoiseSeed();
}

bool Tone::stateIsFinite() const noexcept
{
    FiniteProbe probe;
    for (const auto& channel : filters)
        for (const auto& set : channel)
            for (const auto& f : set)
                probe.add(f.s1 + f.s2);
    return probe.clean();
}

void Tone::process(float* left, float* right, int n, const Settings& s)
{
    // Written as negated comparisons so that a NaN gain counts as flat.
    if (! (std::abs(s.bassDb) > 0.05f) && ! (std::abs(s.trebleDb) > 0.05f))
        return;

    treble = (s.trebleDb + 15.0f) / 30.0f;
    bass = (s.bassDb + 15.0f) / 30.0f;
    const double gT = std::pow(10.0, ((double) treble * 30.0 - 15.0) / 20.0);
    const double gB = std::pow(10.0, ((double) bass * 30.0 - 15.0) / 20.0);
    // At 0 dB and 48 kHz this is 0.092, which at the filter's half rate means a corner of 2205 Hz.
    const double fT = std::min(4410.0 * gT / sampleRate, 0.45);
    const double fB = std::min(8820.0 / gB / sampleRate, 0.45);
    for (auto& channel : filters)
        for (auto& set : channel)
        {
            set[0].setLowPass(fT, 0.4);
            set[1].setLowPass(fB, 0.2);
        }

    float* block[2] = { left, right };
    for (int i = 0; i < n; ++i)
    {
        const int set = flip ? 0 : 1;
        for (int c = 0; c < 2; ++c)
        {
            double x = storable((double) block[c][i]);
            if (std::abs(x) < 1.18e-23)
                x = seed[c] * 1.18e-17;
            x = std::sin(x);
            const double yT = filters[c][set][0].run(x);
            const double yB = filters[c][set][1].run(x);
            // Outside ±1 the arcsine would return NaN, so the sum is clamped first.
            const double out = std::max(std::min((x - yT) * gT + yB * gB, 1.0), -1.0);
            block[c][i] = (float) std::asin(out);
        }
        flip = ! flip;
        advanceSeed(seed[0]);
        advanceSeed(seed[1]);
    }

    if (! stateIsFinite())
        reset();
}
} // namespace sg
