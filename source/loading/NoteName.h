#pragma once
// The Italian text of a MIDI note ("DO4" for 60), used in sample names and parameter texts.
#include <juce_core/juce_core.h>

namespace qzsg
{
// n is clamped to 0..127.
juce::String noteName(int n);
} // namespace qzsg
