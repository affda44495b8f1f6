#pragma once
// Tremolo: a tempo-synchronised level modulation, sine, square or ramp, with the right
// channel's phase offset by the stereo amount.
#include "sorvel/fx/FxCommon.h"

namespace sg
{
class Tremolo
{
public:
    enum Shape { sineShape = 0, squareShape, rampShape };

    struct Settings
    {
        bool on = false;
        int division = 7;
        float depth = 0.5f;
        int shape = sineShape;
        float stereo = 0.0f;
    };

    void reset() noexcept { squareL = squareR = 1.0f; }
    void process(float* left, float* right, int n, const Settings& s, const FxTime& time, double sampleRate);

private:
    static float level(int shape, double phase, float& square) noexcept;

    float squareL = 1.0f, squareR = 1.0f;
};
} // namespace sg
