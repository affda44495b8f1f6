#pragma once
// Glitch: at random grid steps replays a slice of what was just played, looped, stuttered,
// reversed, an octave up or down, or slowing to a halt.
#include "engine/Rng.h"
#include "sorvel/fx/FxCommon.h"

#include <vector>

namespace sg
{
class Glitch
{
public:
    struct Settings
    {
        bool on = false;
        int gridDivision = 4;  // "gliDiv"
        float probability = 0.3f;
        int sliceDivision = 4; // "gliLen"
        float reverse = 0.3f;
        float pitch = 0.2f;
        float stutter = 0.4f;
        float mix = 1.0f;
        float stop = 0.0f;
    };

    void prepare(double sampleRate);
    // Back to the prepared state; the random sequence goes on where it was.
    void reset();
    void process(float* left, float* right, int n, const Settings& s, const FxTime& time);

    bool isActive() const noexcept { return active; }
    double segmentLength() const noexcept { return segLen; }

private:
    void startGlitch(const Settings& s, double sliceLength, int64_t stepLength);
    void readGlitch(float& wetL, float& wetR);

    double sampleRate = 48000.0;
    std::vector<float> bufL, bufR;
    size_t writePos = 0;
    bool active = false, reverse = false, stop = false;
    double segLen = 0.0;
    double start = 0.0;
    double offset = 0.0;
    double rate = 1.0;
    int64_t remaining = 0;
    int64_t total = 1;
    int64_t lastStep = INT64_MIN;
    float mixEnv = 0.0f;
    Rng rng { 0xCAFB49B6u };
};
} // namespace sg
