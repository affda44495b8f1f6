#pragma once
// Distortion: five shaping curves after a drive gain, then DC removal, a tone low-pass and
// a dry/wet mix.
#include "sorvel/fx/FxCommon.h"

namespace sg
{
class Distortion
{
public:
    enum Mode { tapeMode = 0, valveMode, fuzzMode, foldMode, bitMode };

    struct Settings
    {
        bool on = false;
        int mode = tapeMode;
        float drive = 0.35f;
        float tone = 0.5f;
        float mix = 1.0f;
    };

    // The static curve of a mode for a driven sample y (the "Bit" mode is stateful and not here).
    static float shape(int mode, float y) noexcept;

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

private:
    struct Channel
    {
        float lp = 0.0f, dc = 0.0f, held = 0.0f;
    };
    float finish(Channel& ch, float x, float v, float a, float trim, float mix) noexcept;

    double sampleRate = 48000.0;
    Channel chL, chR;
    int holdCount = 0;
};
} // namespace sg
