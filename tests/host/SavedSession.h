#pragma once
// A host's session as bytes and as the XML inside them, for the tests that save, read, change
// and restore it.
#include "host/QZDornaProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace qztest
{
inline juce::MemoryBlock saveOf(QZDornaProcessor& host)
{
    juce::MemoryBlock block;
    host.getStateInformation(block);
    return block;
}

inline std::unique_ptr<juce::XmlElement> xmlOf(const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), (int) block.getSize());
}

inline juce::MemoryBlock blobOf(const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    return block;
}
} // namespace qztest
