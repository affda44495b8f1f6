#pragma once
// Sets a parameter from a value in its own units, legalised to its range (snapped to its
// interval, clamped to its ends). Begins and ends no gesture: callers wrap user edits.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzui
{
class PDrag
{
public:
    // A view of `parameter`; a null view does nothing.
    explicit PDrag(juce::RangedAudioParameter* parameter) : param(parameter) {}

    // Legalises `plainValue` and writes it, notifying the parameter's listeners. A value that
    // is not a finite number is ignored.
    void set(float plainValue) const;

    // The value `set` would write, in the parameter's own units.
    static float legalise(const juce::NormalisableRange<float>& range, float plainValue);

private:
    juce::RangedAudioParameter* param;
};
} // namespace qzui
