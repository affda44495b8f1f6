#pragma once
// The editor's texts are Italian and written as UTF-8 in the source; this turns one into a juce::String.
#include <juce_core/juce_core.h>

namespace qzd
{
inline juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }
} // namespace qzd
