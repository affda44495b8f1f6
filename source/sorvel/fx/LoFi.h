#pragma once
// Lo-fi: the whole mix through a simulated tape machine: saturation, warmth, wow and flutter,
// sample-rate and bit-depth degradation, hiss and stereo width.
#include "sorvel/fx/FxCommon.h"

#include <vector>

namespace sg
{
class LoFi
{
public:
    struct Settings
    {
        bool on = false;
        float warm = 0.5f;
        float tape = 0.3f;
        float wow = 0.25f;
        float flutter = 0.15f;
        float hiss = 0.0f;
        float degrade = 0.0f;
        float width = 1.0f;
    };

    static constexpr size_t lineLength = 8192;

    void prepare(double sampleRate);
    void reset();
    void process(float* left, float* right, int n, const Settings& s);

    // Samples each captured degraded value is held for.
    static int holdLength(float degrade) noexcept;
    // The tape delay in samples for the given wow and flutter positions.
    double tapeDelay(const Settings& s, double wowSine, double flutterSine) const noexcept;

private:
    struct Channel
    {
        std::vector<float> line;
        float warm1 = 0.0f, warm2 = 0.0f, body = 0.0f, hissState = 0.0f;
        float dc = 0.0f;
        float smooth1 = 0.0f, smooth2 = 0.0f;
        float held = 0.0f;
    };
    struct BlockConstants;

    float noise() noexcept;
    float saturateAndWarm(Channel& ch, float x, const BlockConstants& k) noexcept;
    float readTape(const Channel& ch, double delay) const noexcept;
    bool stateIsFinite() const noexcept;

    double sampleRate = 48000.0;
    double wowPhase = 0.0, flutterPhase = 0.0;
    int holdCount = 1 << 20; // so the first degraded sample captures a value
    float drift = 0.0f;
    Channel chL, chR;
    size_t writePos = 0;
    uint32_t rng = 0x1234567u;
};
} // namespace sg
