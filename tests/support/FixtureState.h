#pragma once
// Reads the fixture instrument's own state XML (its parameters and the MIDI it received) out of
// the state that JUCE's VST3 host wraps around it.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qztest
{
inline std::unique_ptr<juce::XmlElement> fixtureState(juce::AudioProcessor& hosted)
{
    juce::MemoryBlock wrapped;
    hosted.getStateInformation(wrapped);
    auto outer = juce::AudioProcessor::getXmlFromBinary(wrapped.getData(), (int) wrapped.getSize());
    if (outer == nullptr)
        outer = juce::parseXML(wrapped.toString());
    if (outer == nullptr || outer->getChildByName("IComponent") == nullptr)
        return {};
    juce::MemoryBlock component;
    component.fromBase64Encoding(outer->getChildByName("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary(component.getData(), (int) component.getSize());
}

inline juce::StringArray fixtureMidiLog(juce::AudioProcessor& hosted)
{
    juce::StringArray lines;
    if (auto xml = fixtureState(hosted))
        if (auto* log = xml->getChildByName("MIDILOG"))
            lines.addLines(log->getAllSubText());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace qztest
