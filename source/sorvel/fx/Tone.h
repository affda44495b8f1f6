#pragma once
// Tone: bass and treble in dB, from two low-pass biquads per channel between a sine and an
// arcsine shaping, running in double precision with alternating filter sets.
#include "sorvel/fx/FxCommon.h"

namespace sg
{
class Tone
{
public:
    struct Settings
    {
        float bassDb = 0.0f;
        float trebleDb = 0.0f;
    };

    struct Biquad
    {
        double freq = 0.0, q = 0.0;
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1 = 0.0, s2 = 0.0;

        void setLowPass(double newFreq, double newQ) noexcept;
        double run(double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

    const Biquad& trebleFilter(int channel, int set) const noexcept { return filters[channel][set][0]; }
    const Biquad& bassFilter(int channel, int set) const noexcept { return filters[channel][set][1]; }

private:
    bool stateIsFinite() const noexcept;

    double sampleRate = 44100.0;
    uint32_t seed[2] { 16386u, 16386u };
    Biquad filters[2][2][2]; // channel, set, treble / bass
    bool flip = false;
    float treble = 0.5f, bass = 0.5f;
};
} // namespace sg
