#pragma once
// How the instrument's own code moves a parameter: set it, then tell its listeners (the tree's
// attachments, the editor, the host's mirror) at once, without a change gesture.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzsg
{
inline void setNormalisedNotifying(juce::AudioProcessorParameter& p, float normalised)
{
    p.setValue(normalised);
    p.sendValueChangedMessageToListeners(normalised);
}

// The plain value is snapped and clamped by the parameter's own range first.
inline void setPlainNotifying(juce::RangedAudioParameter& p, float plain)
{
    setNormalisedNotifying(p, p.convertTo0to1(plain));
}

// An identifier the tree does not hold is skipped silently.
inline void setPlainNotifying(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    if (auto* p = tree.getParameter(id))
        setPlainNotifying(*p, plain);
}
} // namespace qzsg
