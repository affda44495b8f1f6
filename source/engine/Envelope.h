/*
 * Turns a stage number and a running level into one gain value per sample. The caller owns the
 * frame counter and must pass the same one to each call: the methods zero it on entering attack,
 * decay, sustain or release, and progress divides it by the sample rate. begin sets the step sizes
 * that advance relies on, so it comes first; enterRelease then leads from a sounding stage back to
 * idle.
 */
#pragma once
// A voice envelope: linear attack, then one-pole decay and release that cover 99% of the way in
// their stated times.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sg
{
struct Envelope
{
    enum Stage : int32_t { idle = 0, attack = 1, decay = 2, sustain = 3, release = 4 };

    int32_t stage = idle;
    float level = 0.0f;
    float attackTime = 0.0005f, decayTime = 0.001f, sustainLevel = 1.0f, releaseTime = 0.002f;
    double sampleRate = 48000.0;
    float attackStep = 0.0f, decayCoef = 0.0f, releaseCoef = 0.0f;

    // Starts the attack from the current level, so a stolen voice does not click.
    void begin(float a, float d, float s, float r, double sr, uint64_t& frames) noexcept
    {
        attackTime = a;
        decayTime = d;
        sustainLevel = s;
        releaseTime = r;
        sampleRate = sr;
        attackStep = (float) (1.0 / (a * sr));
        // exp(-4.6) is about 0.01, so 1% of the distance remains after d seconds: 0.001 s at 48000
        // Hz is 48 steps of about 0.091 each.
        decayCoef = (float) (1.0 - std::exp(-4.6 / (d * sr)));
        releaseCoef = (float) (1.0 - std::exp(-4.6 / (r * sr)));
        stage = attack;
        frames = 0;
    }

    void enterRelease(uint64_t& frames) noexcept
    {
        // An idle envelope stays idle; a repeated call during release restarts only the counter,
        // not the level.
        if (stage == idle)
            return;
        stage = release;
        frames = 0;
    }

    float advance(uint64_t& frames) noexcept
    {
        ++frames;
        switch (stage)
        {
            case attack:
                level += attackStep;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    stage = decay;
                    frames = 0;
                }
                break;
            case decay:
                level += (sustainLevel - level) * decayCoef;
                // The approach never lands exactly on its target, so a small distance ends it.
                if (std::abs(level - sustainLevel) < 1e-4f)
                {
                    stage = sustain;
                    frames = 0;
                }
                break;
            case sustain: level = sustainLevel; break;
            case release:
                level -= level * releaseCoef;
                // From level 1 this takes about 2.5 release times, so progress waits at 1
                // meanwhile.
                if (level < 1e-5f)
                {
                    level = 0.0f;
                    stage = idle;
                }
                break;
            default: break;
        }
        return level;
    }

    // Seconds into the current stage over the stage's length, 0 in sustain and idle.
    float progress(uint64_t frames) const noexcept
    {
        const double t = (double) frames / sampleRate;
        switch (stage)
        {
            case attack: return (float) std::min(1.0, t / attackTime);
            case decay: return (float) std::min(1.0, t / decayTime);
            case release: return (float) std::min(1.0, t / releaseTime);
            default: return 0.0f;
        }
    }
};
} // namespace sg
