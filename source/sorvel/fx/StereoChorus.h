#pragma once
// Stereo chorus: two integer delay lines swept by slow sines, with an air filter on the input
// and its own decimation at high sample rates. The dry/wet mix is done here.
#include "sorvel/fx/FxCommon.h"

#include <array>

namespace aw
{
class StereoChorus
{
public:
    struct Settings
    {
        bool on = false;
        float speed = 0.3f;
        float depth = 0.4f;
        float mix = 0.5f;
    };

    static constexpr int lineSize = 65536;
    static constexpr int half = 32760; // every entry k is mirrored at k + half

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

private:
    struct Channel
    {
        std::array<int, lineSize> line {};
        double sweep = 0.0;
        double airPrev = 0.0, airEven = 0.0, airOdd = 0.0, airFactor = 0.0;
        double lastRef[7] {};
        uint32_t seed = 16386u;
    };

    static double air(Channel& ch, double x, bool flip) noexcept;
    double tap(Channel& ch, double x, double width) const noexcept;
    static void interpolate(double* ref, double y, int cycleEnd) noexcept;
    bool stateIsFinite() const noexcept;

    double sampleRate = 44100.0;
    Channel chL, chR;
    int gcount = 0;
    bool fpFlip = false;
    int cycle = 0;
};
} // namespace aw
