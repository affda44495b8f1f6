#pragma once
// A prepared host with the fixture instruments loaded into its lanes, driven block by block the
// way the shell drives it, with the host's and the fixtures' parameters set by value.
#include "host/QZDornaProcessor.h"

#include <memory>
#include <vector>

namespace qzhost
{
// The fixture bundles, as the tests find them.
juce::File synthBundle();
juce::File monoBundle();
juce::File hugeBundle(); // outputs 1e9 on every sample from the start

// A sample map of long looping tones, so Sorvel voices sound for as long as a test runs.
std::shared_ptr<sg::KeyMap> toneMap(double sampleRate = 48000.0, int seconds = 4);

class HostRig
{
public:
    explicit HostRig(double sampleRate = 48000.0, int blockSize = 512);
    ~HostRig();

    // Loads a fixture into a lane, which is switched to live play first (message loop pumped
    // until the instrument is in), and realigns latency.
    bool load(int lane, const juce::File& bundle);
    void prepare(double sampleRate, int blockSize);

    void set(const juce::String& hostParamId, float plain);
    void setSorvel(const juce::String& id, float plain);
    // A fixture parameter by its name ("Level", "Shape", "NaN", "Latency", ...), normalised.
    void setFixture(int lane, const juce::String& name, float normalised);
    juce::AudioPluginInstance* instance(int lane);
    juce::StringArray midiLog(int lane);

    // The lane plays its capture: a tone map in its Sorvel slot, marked captured, Live off.
    void captureTones(int lane);

    // One block; returns the output. `midi` is left as the host left it.
    juce::AudioBuffer<float>& block(juce::MidiBuffer& midi, int n = -1);
    juce::AudioBuffer<float>& block(int n = -1);
    // Runs blocks of silence input for about `seconds`.
    void run(double seconds);

    QZDornaProcessor& host() { return *processor; }

    double rate;
    int size;
    juce::AudioBuffer<float> out;

private:
    std::unique_ptr<QZDornaProcessor> processor;
};
} // namespace qzhost
