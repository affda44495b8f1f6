#pragma once
// Checked XML reading: every XML text the program reads (its states, presets and list files)
// passes through here, so text that would make the framework's reader spin or read past its
// end is refused before the framework ever sees it.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace qzd
{
// True when the framework's XML reader can take the text safely: valid UTF-8, processing
// instructions only before the root element, no document type declaration, numeric character
// references that name a Unicode character, and nesting no deeper than the program writes.
bool isSafeXmlText(const juce::String& text);

// Strict UTF-8 (no over-long forms, surrogates or values past U+10FFFF), the rule the check
// applies first; other readers of outside text use it too.
bool isValidUtf8(const char* bytes, size_t size);

// The same check over raw bytes (which need not end with a zero byte; a zero byte ends the text).
bool isSafeXmlBytes(const char* bytes, size_t size);

// The parsed document element of a text that passes the check; null otherwise.
std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text);

// The checked form of juce::AudioProcessor::getXmlFromBinary: the same magic number and length
// rules, the bytes checked before they become a string.
std::unique_ptr<juce::XmlElement> xmlFromBinarySafely(const void* data, int size);

// A whole file read as bytes and checked before parsing; null when missing, refused or unparsed.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file);
} // namespace qzd
