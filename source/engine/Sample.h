#pragma once
// The unit of sound of the built-in instrument (one recording as 16-bit frames) and
// the key map that picks one sample for a played note and velocity.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sg
{
struct Sample
{
    std::vector<int16_t> data;     // interleaved when stereo; channels x frames values
    int32_t channels = 1;          // 1 or 2
    int32_t frames = 0;
    double sampleRate = 48000.0;
    float scale = 1.0f / 32767.0f; // one int16 unit as a float level; producers fold gains in here
    int32_t note = 60;
    float cents = 0.0f;            // positive = the recording is sharp of its root
    int32_t velLo = 1;
    int32_t velHi = 127;
    int32_t rank = 0;
    int32_t layers = 1;
    int32_t loopStart = -1;
    int32_t loopEnd = -1;
    int32_t noteOff = -1;
    int32_t xfade = 0;
    int32_t startOffset = 0;
    int32_t index = -1;            // position in its map; 0..1023 select per-sample overrides
    float peak = 0.0f;
    std::string name;

    // Catmull-Rom interpolated level at a fractional frame; frames outside the sample are silence.
    void read(double position, float& left, float& right) const noexcept;

    // True when the recording's own loop is long enough to be used.
    bool hasOwnLoop() const noexcept { return loopStart >= 0 && loopEnd > loopStart + 64; }
};

using SamplePtr = std::shared_ptr<Sample>;

struct KeyMap
{
    static constexpr int maxCandidates = 64;

    std::string name;
    std::vector<SamplePtr> samples;

    // Stable sort by root note, then number the samples by position. Called once by the producer.
    void index();

    // The sample for a note and velocity; null only for an empty map. Allocates nothing.
    // spread: 0 roots at or above the note, 1 all roots, 2 roots at or below the note.
    const Sample* pick(int note, int velocity, uint32_t random, int variation, int spread) const noexcept;
};

using KeyMapPtr = std::shared_ptr<KeyMap>;
} // namespace sg
