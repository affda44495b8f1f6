#pragma once
// Tape echo: one mono tape loop with wow, a darkened and saturated return, and a delay time
// that glides when it changes.
#include "sorvel/fx/FxCommon.h"

#include <vector>

namespace sg
{
class Echo
{
public:
    struct Settings
    {
        bool on = false;
        bool sync = false;
        int division = 8;     // used when synchronised
        float timeMs = 350.0f; // used otherwise
        float feedback = 0.45f;
        float mix = 0.3f;
        float saturation = 0.3f;
        float tone = 0.45f;
        float wow = 0.3f;
    };

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s, const FxTime& time);

    // The longest base time that leaves room on the tape for the wow's swing.
    double longestDelay(float wow) const noexcept;
    float currentDelay() const noexcept { return delay; }

private:
    bool stateIsFinite() const noexcept;

    double sampleRate = 48000.0;
    double wowPhase = 0.0;
    std::vector<float> buf;
    size_t writePos = 0;
    float delay = 0.0f;
    float lp = 0.0f;
    float hp = 0.0f;
    float prevWet = 0.0f;
};
} // namespace sg
