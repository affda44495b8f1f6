#pragma once
// One of the user's own sample files with its chosen root note.
#include <juce_core/juce_core.h>

namespace qzsg
{
struct UserFile
{
    juce::String path; // absolute path of the file
    int note = -1;     // root note; -1 = find it from the file's name or its pitch
    bool missing = false; // the last load could not read it (kept so a drive mounted later still works)
};
} // namespace qzsg
