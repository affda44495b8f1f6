#pragma once
// The factory library's index file "libreria.json": which sample files make up the
// library and the facts the files themselves do not carry (root, layers, loops, gains).
#include "loading/LibraryHolder.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace qzsg
{
// The parsed index, or a void var when the file is not a JSON object (arrays included).
juce::var readLibraryIndex(const juce::File& indexFile);

// The decode jobs in library order: piano, piano effects, E7 patches in table order,
// Moog waveforms 0..8, Moog Sub; within each, the file's order.
std::vector<LibraryHolder::Job> libraryJobs(const juce::var& index, const juce::File& folder);
} // namespace qzsg
