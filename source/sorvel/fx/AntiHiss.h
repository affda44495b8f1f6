#pragma once
// Anti-hiss: a downward expander that pulls quiet passages (tails, tape hiss) further down.
#include "sorvel/fx/FxCommon.h"

namespace sg
{
class AntiHiss
{
public:
    struct Settings
    {
        bool on = true;
        float thresholdDb = -66.0f;
    };

    void prepare(double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
    }
    void reset() noexcept
    {
        env = 0.0f;
        gain = 1.0f;
    }
    void process(float* left, float* right, int n, const Settings& s) noexcept;

    // The gain the expander settles at for a steady envelope relative to the threshold.
    static float targetGain(float envelope, float threshold) noexcept;
    float currentGain() const noexcept { return gain; }

private:
    double sampleRate = 48000.0;
    float env = 0.0f;
    float gain = 1.0f;
};
} // namespace sg
