#pragma once
// The two text lines of a lane's key-zone view: its own zone on the left, its transposition and the other
// lane's zone on the right. Reversed ends name the same zone.
#include <juce_core/juce_core.h>

namespace qzd::keyzones
{
juce::String zoneText(int lo, int hi);
juce::String transposeText(int semitones, int otherLo, int otherHi);
} // namespace qzd::keyzones
