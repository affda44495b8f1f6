#pragma once
// The order in which the plug-in browser lists instruments: by maker, then by name (both
// ignoring letter case), then by format, so the Audio Unit and VST3 forms of one plug-in
// sit side by side with the Audio Unit first.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzd
{
// Code point by code point in upper case; a prefix comes first. Negative, 0 or positive.
int compareIgnoringCase(const juce::String& a, const juce::String& b);

bool listsBefore(const juce::PluginDescription& a, const juce::PluginDescription& b);

// The instruments of a snapshot, without the program itself, in browser order.
juce::Array<juce::PluginDescription> orderedInstruments(const juce::Array<juce::PluginDescription>& snapshot);
} // namespace qzd
