#pragma once
// The application's settings file, which JUCE's PropertiesFile reads in its XML form at every
// start: checked before JUCE reads it, and set aside when JUCE could not read it safely.
#include <juce_core/juce_core.h>

namespace qzd::settingsFile
{
// True when JUCE can read the file safely: missing, empty, or the XML form with its root
// "PROPERTIES", the file and each of its values passing the XML check (JUCE parses every value
// as XML when it saves, and the audio setup when it starts), the first 8 KB (what JUCE reads
// first to look at the root) whole UTF-8, and the saved session a base64 block whose size fits.
bool isReadable(const juce::File& file);

// Moves an unreadable file aside, beside it as "<name>-danneggiato<extension>" (numbered, from 2, when
// that exists), so JUCE starts with its defaults and the damaged file is kept. True when moved.
bool setAsideIfUnreadable(const juce::File& file);
} // namespace qzd::settingsFile
