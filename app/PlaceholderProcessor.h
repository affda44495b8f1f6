/*
 * Satisfies the juce::AudioProcessor interface with one stereo output bus and silence. No override
 * keeps any state between calls, so prepare, process and release need no order among themselves.
 */
#pragma once
// Silent stand-in processor run by the application until the host processor exists.
#include <juce_audio_processors/juce_audio_processors.h>

namespace qzd
{
class PlaceholderProcessor final : public juce::AudioProcessor
{
public:
    PlaceholderProcessor()
        : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return "QZ-Dorna"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    // The output channels may arrive holding old samples, so the block is cleared; returning with
    // it untouched could play them.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }
    // One program is reported, not zero, because some hosts cope badly with a plugin that has
    // none.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};
} // namespace qzd
