#pragma once
// The stored choice of light or dark theme: the word "chiaro" or "scuro" in "tema.txt" in the data folder.
// Read once when the host editor is built; written by the theme pill.
#include <juce_core/juce_core.h>

namespace qzd::theme
{
// "tema.txt" inside the given data folder.
juce::File fileIn(const juce::File& dataFolder);

// True for dark: anything but the trimmed, case-sensitive word "chiaro" is dark, a missing, empty, unreadable
// or implausibly large file included. Reads at most a few bytes.
bool readDark(const juce::File& file);

// Writes "chiaro" or "scuro" (no line end, no byte-order mark). False when the file could not be written.
bool writeChoice(const juce::File& file, bool dark);
} // namespace qzd::theme
