#pragma once
// The end of the chain: master gain, output width and a soft limiter under a ceiling, plus
// what the editor reads of the output (block peaks and a ring of recent mono samples).
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace qzsg
{
class OutputStage
{
public:
    struct Settings
    {
        float masterDb = 0.0f;
        float limitDb = -0.3f;
        float width = 1.0f;
    };

    static constexpr int ringSize = 8192;

    void prepare(double sampleRate, const Settings& s);
    // One block; with a mono output the right channel is folded into the left at the end.
    void process(float* left, float* right, int n, const Settings& s, bool monoOutput);

    static float gainOfDb(float db) noexcept;
    static float limit(float value, float ceiling) noexcept;

    // Written by the audio thread only; the editor reads the count first, then the samples before it.
    std::array<float, ringSize> outRing {};
    std::atomic<int> outRingWrite { 0 };
    std::atomic<float> outPeak[2] { { 0.0f }, { 0.0f } };

private:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    static void aimAt(Ramp& ramp, float value) noexcept;

    Ramp masterGain, limitCeiling;
};
} // namespace qzsg
