#pragma once
// The texts a float parameter of the instrument shows for its plain value: twelve rules,
// each a pure function that any thread asking a parameter for its text may call.
#include <juce_core/juce_core.h>

namespace qzsg
{
enum class TextRule
{
    percent,
    signedPercent,
    time,
    milliseconds,
    frequency,
    decibels,
    semitones,
    steps,
    perSecond,
    waveShape,
    morphBalance,
    varispeed,
};

juce::String valueText(TextRule rule, float value);

// The function a float parameter's attributes carry; the maximum length is ignored.
std::function<juce::String(float, int)> valueTextFunction(TextRule rule);
} // namespace qzsg
