#pragma once
// How the instrument editor's views read and write parameters in their own units.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzse
{
// The parameter's value in its own units; 0 for a missing parameter.
inline float plainValue(const juce::RangedAudioParameter* p)
{
    return p != nullptr ? p->convertFrom0to1(p->getValue()) : 0.0f;
}

// Writes a value in the parameter's own units through the kit's setter (legalised, notifying).
void setPlain(juce::RangedAudioParameter* p, float value);

// One complete change gesture around a single write.
void setInGesture(juce::RangedAudioParameter* p, float value);

inline void beginGesture(juce::RangedAudioParameter* p)
{
    if (p != nullptr)
        p->beginChangeGesture();
}

inline void endGesture(juce::RangedAudioParameter* p)
{
    if (p != nullptr)
        p->endChangeGesture();
}

// The ranged parameter with this identifier, or null.
inline juce::RangedAudioParameter* findParam(juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getParameter(id);
}

// Colour of the seven-colour scale at t (clamped to 0..1): red, orange, ochre, moss, teal, blue, plum.
juce::Colour paletteScale(float t);

// The pitch-class colour of a root note: DO red .. SI plum.
juce::Colour noteColour(int note);

// A colour with its alpha byte replaced by the nearest integer to a x 255, clamped.
juce::Colour withAlphaFraction(juce::Colour c, float a);
} // namespace qzse
