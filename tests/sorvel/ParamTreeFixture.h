#pragma once
// A bare processor that owns the instrument's parameter tree, so the layout and its
// readers can be tested without the instrument itself.
#include "sorvel/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qztest
{
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "bare"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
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
};

struct ParamTree
{
    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree { processor, nullptr, "QZSorvel", qzsg::createLayout() };

    juce::RangedAudioParameter& param(const juce::String& id)
    {
        auto* p = tree.getParameter(id);
        if (p == nullptr)
            throw std::runtime_error(("no parameter " + id).toStdString());
        return *p;
    }

    // Sets a plain value the way the instrument's own code does.
    void set(const juce::String& id, float plain)
    {
        auto& p = param(id);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }
};
} // namespace qztest
