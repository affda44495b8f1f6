#pragma once
// The bounded search of a folder for the user's sample files: a folder dropped by mistake (a
// whole drive) must not run for long, loop through symbolic links or grow the list without end.
#include "loading/UserFile.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace qzsg
{
// True for the extensions the loader decodes, in any letter case.
bool isSampleFile(const juce::File& f);

// Appends the sample files below the folder (recursively, no link cycles) until the list holds
// capacity entries, the search has looked at 100000 entries or run 2 s, or shouldStop says so.
// False when one of those two caps ended the search, so files below the folder were left out.
bool addSampleFolder(const juce::File& folder, juce::Array<UserFile>& list, int capacity,
                     const std::function<bool()>& shouldStop = {});

// What the slot's status says after a search that one of the caps cut short.
extern const char* const folderSearchCutText;
} // namespace qzsg
