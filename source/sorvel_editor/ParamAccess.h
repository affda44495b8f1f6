#pragma once
// How the instrument editor's views read and write parameters in their own units.
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <iterator>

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

// What a graph draws from its own parameters, the slot it follows, its size and its accent: kept
// from one tick to the next so that the graph repaints only when one of them moved.
template <size_t N>
struct GraphStill
{
    float values[N] {};
    int active = -1, width = 0, height = 0;
    juce::uint32 accent = 0;

    void read(const juce::RangedAudioParameter* const (&params)[N], int slot, const juce::Component& view,
              juce::Colour colour)
    {
        for (size_t i = 0; i < N; ++i)
            values[i] = plainValue(params[i]);
        active = slot;
        width = view.getWidth();
        height = view.getHeight();
        accent = colour.getARGB();
    }

    bool operator==(const GraphStill& o) const
    {
        return std::equal(std::begin(values), std::end(values), std::begin(o.values)) && active == o.active
            && width == o.width && height == o.height && accent == o.accent;
    }
};

// Colour of the seven-colour scale at t (clamped to 0..1): red, orange, ochre, moss, teal, blue, plum.
juce::Colour paletteScale(float t);

// The pitch-class colour of a root note: DO red .. SI plum.
juce::Colour noteColour(int note);

// A colour with its alpha byte replaced by the nearest integer to a x 255, clamped.
juce::Colour withAlphaFraction(juce::Colour c, float a);
} // namespace qzse
