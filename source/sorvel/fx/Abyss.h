#pragma once
// Abyss: a very long, dark, slowly moving reverb. Eight modulated delay lines mixed by a
// Householder reflection, fed through four allpass diffusers, with an octave-up shimmer
// fed back into the lines and a freeze that holds the tail.
#include "sorvel/fx/FxCommon.h"

#include <array>
#include <vector>

namespace sg
{
class Abyss
{
public:
    struct Settings
    {
        bool on = false;
        float size = 0.8f;
        float decay = 0.7f;
        float damping = 0.4f;
        float shimmer = 0.0f;
        float mix = 0.35f;
        float modulation = 0.4f;
        bool freeze = false;
    };

    static constexpr int numLines = 8, numDiffusers = 4;

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

    double reverbSeconds(float decay) const noexcept;

private:
    struct BlockConstants;
    float diffuse(float x) noexcept;
    float shimmerSample(float tapSum, float amount, double half, double quarter) noexcept;
    void updateLines(const float* taps, float x, float d, float shimmer, const BlockConstants& k) noexcept;
    bool stateIsFinite() const noexcept;

    double sampleRate = 48000.0;
    std::array<std::vector<float>, numLines> lines;
    std::array<size_t, numLines> linePos {};
    std::array<float, numLines> damp {};
    std::array<double, numLines> lfoPhase {};
    std::array<double, numLines> baseDelay {};
    std::array<std::vector<float>, numDiffusers> diffusers;
    std::array<size_t, numDiffusers> diffuserPos {};
    std::vector<float> shimmerBuf;
    size_t shimmerPos = 0;
    double shimmerPhase = 0.0;
};
} // namespace sg
