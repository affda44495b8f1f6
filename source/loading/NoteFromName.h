#pragma once
// Reads the root note that a sample file's name announces ("Piano C4", "DO#3_soft", "MIDI 60").
#include <juce_core/juce_core.h>

namespace qzsg
{
// name: the file name without its extension. Returns 0..127, or -1 when the name holds no note.
int noteFromName(const juce::String& name);
} // namespace qzsg
