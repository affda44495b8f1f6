#pragma once
// Host preset files: the session state exactly as the host processor writes it, saved as "<name>.qzdorna"
// in the Music folder's "QZ-Dorna/Preset". Plain file work; the editor's preset menu drives it.
#include <juce_core/juce_core.h>

namespace qzd::presets
{
// The Music folder's "QZ-Dorna/Preset" (not created here).
juce::File folder();

// The "*.qzdorna" files directly in folder, sorted by full path ignoring case; empty when it is no folder.
juce::Array<juce::File> list(const juce::File& folder);

// The name a typed text saves under: trimmed, then made a legal file name. Empty means "save nothing".
juce::String nameFromTyped(const juce::String& typed);

// True for the framework's binary XML form whose root element is "QZDorna".
bool isHostState(const void* data, size_t size);

enum class ReadResult
{
    ok,
    unreadable,  // missing or could not be read: ignored silently
    empty,       // nothing in it: ignored silently
    tooLarge,    // above maxPresetBytes: refused with a message
    notHostState // not a host state: refused with a message
};

// Files larger than this are refused before anything is read: no session comes near it.
constexpr juce::int64 maxPresetBytes = 256 * 1024 * 1024;

ReadResult read(const juce::File& file, juce::MemoryBlock& out);

// Creates the folder when missing and replaces folder/<name>.qzdorna with data. False when either step failed.
bool write(const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data);

// The message shown for a refused file (tooLarge, notHostState); empty for the results that stay silent.
juce::String refusalText(ReadResult r, const juce::File& file);
} // namespace qzd::presets
