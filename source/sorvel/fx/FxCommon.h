#pragma once
// Small pieces every effect stage shares: the block's musical time, the noise seeds of the
// double-precision stages, and the guards that keep non-finite values out of stage state.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sg
{
// Where a block sits in musical time. The tempo is the host's; stages limit it themselves.
struct FxTime
{
    double bpm = 120.0;
    double beat = 0.0; // song position of the block's first sample, in quarter notes

    // A tempo that is not a number counts as the slowest: clamping would keep it NaN, and a NaN
    // delay time indexes outside the lines.
    double limitedBpm() const noexcept { return bpm >= 20.0 ? std::min(bpm, 400.0) : 20.0; }
    double beatsPerSample(double sampleRate) const noexcept { return limitedBpm() / 60.0 / sampleRate; }
};

// A seed for the stages that replace near-silent input by tiny noise: a 31-bit draw of the
// project's generator negated as an unsigned 32-bit value, drawn again while it is too small.
// Stages draw seeds when they reset, on the audio thread too, so this never takes a lock (the C
// library's rand() does).
uint32_t drawNoiseSeed() noexcept;

// Starts the seeds' sequence again from a state, so a test can render a stage twice alike.
void restartNoiseSeeds(uint32_t state) noexcept;

inline void advanceSeed(uint32_t& seed) noexcept
{
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
}

// A value about to be stored in a stage's memory: anything non-finite becomes silence, so
// one bad sample from outside cannot poison a delay line or a filter for good.
inline float storable(float x) noexcept { return std::isfinite(x) ? x : 0.0f; }
inline double storable(double x) noexcept { return std::isfinite(x) ? x : 0.0; }

// Accumulates values cheaply and tells whether any of them was NaN or infinite.
struct FiniteProbe
{
    float sum = 0.0f;
    void add(float x) noexcept { sum += x * 0.0f; }
    void add(double x) noexcept { sum += (float) (x * 0.0); }
    bool clean() const noexcept { return sum == 0.0f; }
};

// tanh for the saturating stages, from one exponential: within 2e-7 of the library's, and
// several times cheaper where seven of them run per sample.
inline float saturate(float x) noexcept
{
    if (std::abs(x) < 0.004f)
        return x - x * x * x * (1.0f / 3.0f);
    const float e = std::exp(2.0f * std::min(x, 20.0f));
    return 1.0f - 2.0f / (e + 1.0f);
}

// One step of a delay time's one-pole glide towards its target. Near the target the step drops
// below the float's resolution and would stall a few samples short; there the time lands on
// its target. Inline: the delay lines run it on every sample.
inline float glide(float current, float target, float coef) noexcept
{
    const float next = current + (target - current) * coef;
    return next == current ? target : next;
}

constexpr double twoPi = 6.283185307179586476925286766559;
} // namespace sg
