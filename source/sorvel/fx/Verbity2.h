#pragma once
// Reverb: five groups of five delay lines per channel, each group feeding the next through a
// 5-by-5 mixing rule and the last feeding the first again, partly across the channels. It
// runs in double precision, once every 1 to 4 samples by the sample rate, and produces only
// the wet signal, which the stage adds to the block.
#include "sorvel/fx/FxCommon.h"

#include <array>

namespace aw
{
// Line lengths in network steps, group by group (rows across).
constexpr std::array<int, 25> verbityBaseLength { {
    5003, 4349, 3323, 2141, 677,
    4951, 4157, 2791, 1811, 643,
    4919, 3929, 2767, 1733, 439,
    4799, 3529, 2389, 1171, 349,
    4751, 3329, 2347, 787, 281,
} };

// Every line has room for two values beyond its base length.
constexpr int verbityStorage()
{
    int total = 0;
    for (int len : verbityBaseLength)
        total += len + 2;
    return total;
}

class Verbity2
{
public:
    struct Settings
    {
        bool on = true;
        float size = 0.6f;
        float sustain = 0.5f;
        float mix = 0.25f;
    };

    static constexpr int groups = 5, rows = 5, numLines = groups * rows;
    static constexpr const std::array<int, numLines>& baseLength = verbityBaseLength;

    void prepare(double sampleRate);
    void reset();
    // Adds the wet signal, scaled by the mix, to the block.
    void process(float* left, float* right, int n, const Settings& s);

    int lineLength(int group, int row) const noexcept { return lineLen[(size_t) (group * rows + row)]; }

private:
    // Per-channel state, left and right side by side as in the lines, so that one vector
    // operation serves both channels.
    struct alignas(16) Pair
    {
        double v[2] {};
    };

    bool stateIsFinite() const noexcept;

    double sampleRate = 44100.0;
    Pair highpass, lowpass;
    Pair feedback[rows], previous[rows];
    Pair steps[5];
    uint32_t seed[2] { 16386u, 16386u };
    // Both channels' lines interleaved: one step touches the same place in each.
    alignas(16) std::array<double, 2 * (size_t) verbityStorage()> lines {};
    std::array<int, numLines> lineStart {};
    std::array<int, numLines> linePos {}; // where the next value goes; it holds the oldest one
    std::array<int, numLines> lineLen {};
    int cycle = 0;
};
} // namespace aw
