#pragma once
// Checked XML reading: every XML text the program reads (its states, presets and list files)
// passes through here, so text that would make the framework's reader spin or read past its
// end is refused before the framework ever sees it.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace qzd
{
// True when the framework's XML reader can take the text safely: valid UTF-8, processing
// instructions only before the root element, no document type declaration, references that are
// one of the five standard names or a numeric reference to a Unicode character, ASCII names and
// tags of name="value" pairs, and nesting no deeper than the program writes. The check walks the
// text as the reader does, so it looks at exactly the part the reader parses: text before any
// element (where the reader finds no document) and after the root's end tag is not looked at.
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

// True when no reader of the framework's binary XML can hang or over-read on the block: when it
// is binary XML, its text passes the check, and so does every binary XML block written into its
// attributes or texts in the framework's base64 form, at any depth. Blocks of any other form are
// true: no framework reader takes them. Checked before a state is handed to a hosted plug-in,
// whose framework wrapper parses it unchecked.
bool isSafeStateBlock(const void* data, size_t size);

// False when the text is the framework's base64 form of a block ("<size>.<characters>") with a
// size that is negative or more than its characters can fill: JUCE's decoder allocates the
// declared size before decoding, so such a text would throw or take gigabytes.
bool base64SizeFits(const juce::String& text);

// The framework's base64 decoding of a block, refused (out empty, false) when the declared size
// does not fit or the text is not that form.
bool decodeBase64Block(const juce::String& text, juce::MemoryBlock& out);

// The text of a file's bytes as the framework's file reader takes it: a leading byte order mark
// skipped, a zero byte ending it.
std::string_view textOfFileBytes(const void* data, size_t size);

// The bytes of a file as the framework's file reader takes them (textOfFileBytes), checked
// before parsing; null when refused or unparsed.
std::unique_ptr<juce::XmlElement> parseXmlBytesSafely(const void* data, size_t size);

// A whole file read as bytes and checked before parsing; null when missing, refused or unparsed.
std::unique_ptr<juce::XmlElement> parseXmlFileSafely(const juce::File& file);
} // namespace qzd
