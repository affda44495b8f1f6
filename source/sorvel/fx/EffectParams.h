#pragma once
// Reads the effect stages' settings from the instrument's parameter tree. Every parameter is
// resolved to its atomic once, at construction; reading a stage's settings is then a handful
// of atomic loads, safe on the audio thread. A parameter the tree lacks keeps its default.
#include "sorvel/ParamValue.h"
#include "sorvel/fx/EffectSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace qzsg
{
class EffectParams
{
public:
    explicit EffectParams(juce::AudioProcessorValueTreeState& state);

    void read(sg::Glitch::Settings& s) const noexcept;
    void read(sg::Distortion::Settings& s) const noexcept;
    void read(sg::Tremolo::Settings& s) const noexcept;
    void read(aw::StereoChorus::Settings& s) const noexcept;
    void read(sg::Echo::Settings& s) const noexcept;
    void read(sg::Delay::Settings& s) const noexcept;
    void read(aw::Verbity2::Settings& s) const noexcept;
    void read(sg::Abyss::Settings& s) const noexcept;
    void read(sg::Tone::Settings& s) const noexcept;
    void read(sg::LoFi::Settings& s) const noexcept;
    void read(sg::TapeStop::Settings& s) const noexcept;
    void read(sg::AntiHiss::Settings& s) const noexcept;
    void read(OutputStage::Settings& s) const noexcept;
    void readAll(EffectSettings& s) const noexcept;

    // The identifiers read, in the order of the chain; for tests and the block processing.
    static const std::array<const char*, 68>& identifiers() noexcept;

private:
    void set(int id, float& target) const noexcept;
    void set(int id, bool& target) const noexcept;
    void set(int id, int& target) const noexcept;

    std::array<ParamValue, 68> values;
};
} // namespace qzsg
