/*
 * Constructor values feed the getters: latency is handed to JUCE's base class, while the tail
 * stays in a field that is returned on request. stubDescription fills its result from a temporary
 * instance, so a description and a live instrument agree on name, format and identifier.
 */
#pragma once
// A hosted instrument made in the test: it renders silence and reports the latency, tail and
// output channels a test gives it, so lane rules can be checked without a plug-in file.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzhost
{
class StubInstrument : public juce::AudioPluginInstance
{
public:
    explicit StubInstrument(int latency = 0, double tail = 0.0)
        : juce::AudioPluginInstance(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)),
          tailSeconds(tail)
    {
        // The base class stores the latency, so a test can change it later through the same
        // setter.
        setLatencySamples(latency);
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = "Stub";
        d.pluginFormatName = "Stub";
        d.fileOrIdentifier = "stub";
        d.isInstrument = true;
    }

    const juce::String getName() const override { return "Stub"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // The buffer may arrive holding old samples, so silence has to be written; incoming MIDI is
    // left unread.
    void processBlock(juce::AudioBuffer<float>& b, juce::MidiBuffer&) override { b.clear(); }
    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    // Public and read on each query, so a new value takes effect without rebuilding the
    // instrument.
    double tailSeconds;
};

inline juce::PluginDescription stubDescription()
{
    juce::PluginDescription d;
    StubInstrument().fillInPluginDescription(d);
    return d;
}
} // namespace qzhost
