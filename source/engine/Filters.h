#pragma once
// The voice filters: a trapezoidal state-variable stage, a four-pole ladder and a one-pole
// low-pass. Plain states and inline steps, one state per channel.
#include <cmath>

namespace sg
{
struct SvfCoefs
{
    float k = 2.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    // g = tan(pi fc / sr), k the damping.
    void set(float g, float damping) noexcept
    {
        k = damping;
        a1 = 1.0f / (1.0f + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }
};

struct SvfOut
{
    float low, band, high;
};

struct SvfState
{
    float s1 = 0.0f, s2 = 0.0f;

    SvfOut process(float x, const SvfCoefs& c) noexcept
    {
        const float w = x - s2;
        const float band = c.a1 * s1 + c.a2 * w;
        const float low = s2 + c.a2 * s1 + c.a3 * w;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return { low, band, x - c.k * band - low };
    }
};

struct LadderCoefs
{
    float k = 0.0f, G = 0.0f, G2 = 0.0f, G3 = 0.0f, inv1g = 1.0f, invDen = 1.0f, makeup = 1.0f;

    void set(float g, float resonance) noexcept
    {
        k = resonance;
        G = g / (1.0f + g);
        G2 = G * G;
        G3 = G2 * G;
        inv1g = 1.0f / (1.0f + g);
        invDen = 1.0f / (1.0f + resonance * G3 * G);
        makeup = 1.0f + 0.5f * resonance;
    }
};

struct LadderState
{
    float s[4] = { 0.0f, 0.0f, 0.0f, 0.0f };

    float process(float x, const LadderCoefs& c) noexcept
    {
        const float feedback = (c.G3 * s[0] + c.G2 * s[1] + c.G * s[2] + s[3]) * c.inv1g;
        float in = (x - c.k * feedback) * c.invDen;
        for (float& state : s)
        {
            const float e = (in - state) * c.G;
            const float y = e + state;
            state = y + e;
            in = y;
        }
        return in * c.makeup;
    }
};

// y = x + c (s - x); s = y.
inline float onePole(float x, float& state, float c) noexcept
{
    const float y = x + c * (state - x);
    state = y;
    return y;
}

inline bool isFiniteSum(float a, float b) noexcept { return std::isfinite(a + b); }
} // namespace sg
