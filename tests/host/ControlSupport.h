#pragma once
// Helpers of the host's lane, capture, macro and session tests: a private home folder for the
// test process (the data folder and the guard files are the test's own), the fixture
// instruments' descriptions, and waiting for a lane's load or capture.
#include "host/QZDornaProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace hostctl
{
juce::File home();

// The .vst3 bundle folder of a fixture, from the path of its shared object.
juce::File bundleOf(const char* sharedObjectPath);

// The fixture's description as the VST3 format lists it (message thread). Cached: listing
// a bundle opens it.
juce::PluginDescription synthDescription();

// A description of the crashing fixture made without opening it (opening it ends the process).
juce::PluginDescription crashDescription();

// Sets a host parameter by identifier to a plain value, notifying as the editor would.
void setPlain(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain);

// A hosted instrument's parameter by its name ("Level"); null when it has none.
juce::AudioProcessorParameter* hostedParam(juce::AudioProcessor& instrument, const juce::String& name);

// Its identity as a macro target names it.
juce::String hostedId(juce::AudioProcessor& instrument, const juce::String& name);

// Sets a hosted instrument's parameter (by name) to a normalised value.
bool setHosted(juce::AudioProcessor& instrument, const juce::String& name, float normalised);

// Loads into a lane and waits until the load has taken effect; false on timeout or failure.
bool loadAndWait(QZDornaProcessor& host, int lane, const juce::PluginDescription& d,
                 const juce::MemoryBlock& state = {});

// Waits until the lane's capture has ended and its completion has run.
bool waitForCapture(QZDornaProcessor& host, int lane, int timeoutMs = 60000);

// Writes a short sine tone as a 16-bit WAV file.
juce::File writeTone(const juce::File& file, double hz, double seconds = 0.5, double rate = 48000.0);
} // namespace hostctl
