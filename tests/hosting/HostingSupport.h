#pragma once
// Helpers of the hosting tests: a private home folder for the whole test process (so the
// data folder and the VST3 folder "~/.vst3" are the test's own), the fixture bundles, and
// a fixture's plug-in description read through the VST3 format.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzhosting
{
// The test process's home folder; a child process started by a test shares it.
juce::File home();

// Empties the home folder: no data folder, no VST3 folder.
void clearHome();

// The .vst3 bundle folder of a fixture, from the path of its shared object.
juce::File bundleOf(const char* sharedObjectPath);

// Copies a fixture bundle into "~/.vst3" and returns the copy.
juce::File installBundle(const char* sharedObjectPath);

// The first description the VST3 format finds in a bundle (message thread).
juce::PluginDescription describe(const juce::File& bundle);

juce::File synthBundle();
juce::File monoBundle();
} // namespace qzhosting
