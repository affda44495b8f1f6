#pragma once
// The granular cloud of the live lanes: records the live mix into a ring of about six seconds and
// plays up to 32 windowed grains from that recent past, mixed with the dry signal in place.
#include "sorvel/ParamValue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace qzd
{
class LiveGrains
{
public:
    static constexpr int maxGrains = 32;

    // The Sorvel instrument's grain controls as their current values (real ranges).
    struct Inputs
    {
        float grain = 0.0f, gSize = 90.0f, gDens = 24.0f, gSpray = 0.08f, gPitch = 0.0f;
        float gQuant = 1.0f, gRev = 0.2f, gSpread = 0.6f;

        // Reads the eight values in the order grain, gSize, gDens, gSpray, gPitch, gQuant, gRev,
        // gSpread; a value that was not found keeps the default above.
        static Inputs fromValues(const qzsg::ParamValue* values) noexcept;
    };

    // One block's grain settings, derived from the inputs once at the start of the block.
    struct P
    {
        double wet = 0.0;
        double phaseStep = 0.0;  // grains per sample
        int length = 256;        // samples
        double norm = 1.0;
        double pitch = 0.0;      // semitones of random range
        double pitchAmount = 0.0;
        int tableSize = 4;
        bool quantised = false;
        double reverse = 0.0;    // chance of a reversed grain
        double spray = 0.0;      // seconds
        double spread = 0.0;
    };

    struct Grain
    {
        bool active = false;
        double pos = 0.0;  // ring samples, offset by four ring lengths so it stays positive
        double step = 1.0; // negative when reversed
        int age = 0, length = 0;
        float gainL = 1.0f, gainR = 1.0f;
    };

    static constexpr int quantisedSteps[5] = { 12, -12, 7, -5, 24 };

    // Not while a block is processed. Clears the ring and the grains; the generator runs on.
    void prepare(double sampleRate);

    // Audio thread: the live mix (n samples per side) in place. Allocates nothing.
    void process(float* left, float* right, int n, const Inputs& in) noexcept;

    P settings(const Inputs& in) const noexcept;

    double getSampleRate() const noexcept { return rate; }
    int ringLength() const noexcept { return ringLen; }
    int writePosition() const noexcept { return writePos; }
    const std::array<Grain, maxGrains>& grains() const noexcept { return voices; }

private:
    void record(const float* left, const float* right, int n) noexcept;
    void spawn(const P& p) noexcept;

    double rate = 48000.0;
    int ringLen = 0, mask = 0, writePos = 0;
    double phase = 0.0;
    juce::AudioBuffer<float> ring;
    std::array<Grain, maxGrains> voices {};
    juce::Random random { 12345 };
};
} // namespace qzd
