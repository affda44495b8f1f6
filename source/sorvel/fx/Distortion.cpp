/*
 * Drives both channels into a static curve or a sample-and-hold quantiser, then filters the result
 * and blends it with the input. process derives its constants once per block and keeps to one of
 * the two paths for all of it. Both paths end in finish, whose offset and low-pass states carry
 * over from block to block until reset.
 */
#include "sorvel/fx/Distortion.h"

#include <algorithm>
#include <cmath>

namespace sg
{
float Distortion::shape(int mode, float y) noexcept
{
    switch (mode)
    {
        case tapeMode: return saturate(0.7f * y + 0.1f * (0.08f * y * y));
        // The two halves level off at 1 and about -0.77; this asymmetry creates an offset, which
        // finish subtracts.
        case valveMode: return y >= 0.0f ? 1.0f - std::exp(-y) : (1.0f - std::exp(1.3f * y)) / -1.3f;
        case fuzzMode: return std::clamp(y, -0.35f, 0.35f) * 2.6f + 0.15f * saturate(4.0f * y);
        case foldMode: return std::sin(0.55f * std::clamp(y, -24.0f, 24.0f));
        default: return saturate(y);
    }
}

void Distortion::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void Distortion::reset()
{
    chL = chR = Channel {};
    holdCount = 0;
}

float Distortion::finish(Channel& ch, float x, float v, float a, float trim, float mix) noexcept
{
    ch.dc += (v - ch.dc) * 0.0004f;
    v -= ch.dc;
    ch.lp = v + (ch.lp - v) * a;
    return x + (ch.lp * trim - x) * mix;
}

void Distortion::process(float* left, float* right, int n, const Settings& s)
{
    if (! s.on)
        return;

    const float gain = std::pow(10.0f, 36.0f * s.drive / 20.0f);
    const double corner = std::min(600.0 * std::pow(30.0, (double) s.tone), 0.45 * sampleRate);
    const auto a = (float) std::exp(-twoPi * corner / sampleRate);
    // Full drive is a gain of 36 dB, about 63; the trim takes half of that back in dB, a factor of
    // about 0.126 before the fuzz reduction.
    const float trim = (1.0f / std::sqrt(gain)) * (s.mode == fuzzMode ? 0.6f : 1.0f);
    const int holdLength = (int) std::floor(12.0f * s.drive);
    const float steps = std::pow(2.0f, 12.0f - 9.0f * s.drive);
    const bool bits = s.mode >= bitMode;

    // The channels only share the hold counter, so both run in one pass.
    for (int i = 0; i < n; ++i)
    {
        const float xL = storable(left[i]), xR = storable(right[i]);
        const float yL = gain * xL, yR = gain * xR;
        float vL, vR;
        if (bits)
        {
            // A drive of 0.35 makes holdLength 4: one sample is taken and kept for four more, so
            // the value changes every 5 samples.
            if (holdCount >= holdLength)
            {
                holdCount = 0;
                chL.held = std::round(yL * steps) / steps;
                chR.held = std::round(yR * steps) / steps;
            }
            else
            {
                ++holdCount;
            }
            vL = saturate(chL.held);
            vR = saturate(chR.held);
        }
        else
        {
            vL = shape(s.mode, yL);
            vR = shape(s.mode, yR);
        }
        left[i] = finish(chL, xL, vL, a, trim, s.mix);
        right[i] = finish(chR, xR, vR, a, trim, s.mix);
    }
}
} // namespace sg
