#pragma once
// How both processors write a parameter's value into a saved state and read it back. The
// state holds plain values, which earlier versions read; these rules make a restored value
// the one that was saved, to the last bit.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzsg
{
// The normalised value that gives back exactly `plain` when there is one next to the range's
// own conversion (skewed and logarithmic ranges round), so a restored state saves the same
// bytes again; otherwise the plain conversion.
float normalisedFor(const juce::RangedAudioParameter& p, float plain);

// A switch holds the value it was given (0.673 is on), of which its plain value (1) keeps only
// the side. That value, to be saved beside the plain one; nothing for a switch at exactly 0 or
// 1 and for any other kind of parameter, whose plain value says it all.
juce::Optional<float> switchValueBeyondPlain(const juce::RangedAudioParameter& p);

// The normalised value to restore from a saved plain value and, for a switch, the value saved
// beside it, read as a number (nothing when there is none); that value counts only when it is
// finite, within 0..1 and on the same side as the plain value.
float normalisedToRestore(const juce::RangedAudioParameter& p, float plain, juce::Optional<float> savedSwitch);
} // namespace qzsg
