#pragma once
// Tempo-synchronised stereo delay: two lines with ping-pong, wow, and a tone and low cut
// acting only on what is fed back.
#include "sorvel/fx/FxCommon.h"

#include <vector>

namespace sg
{
class Delay
{
public:
    struct Settings
    {
        bool on = true;
        int division = 8;
        float feedback = 0.4f;
        float tone = 0.5f;
        float ping = 1.0f;
        float mix = 0.25f;
        float wow = 0.2f;
    };

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s, const FxTime& time);

    float currentDelay() const noexcept { return delay; }
    float targetDelay() const noexcept { return target; }

private:
    struct OnePole
    {
        float state = 0.0f, coef = 0.0f;
        float run(float x) noexcept { return state = x + (state - x) * coef; }
    };
    float wowSwing(float wow) const noexcept { return (float) sampleRate * 0.0025f * wow; }
    bool stateIsFinite() const noexcept;

    double sampleRate = 48000.0;
    std::vector<float> bufL, bufR;
    size_t writePos = 0;
    float delay = 0.0f;
    float target = 0.0f;
    float smoothCoef = 0.001f;
    OnePole toneL, toneR, lowCutL, lowCutR;
    double wowPhase = 0.0;
};
} // namespace sg
