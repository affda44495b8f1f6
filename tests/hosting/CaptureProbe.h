#pragma once
// Wraps a loaded fixture instrument to watch how a capture drives it: the largest block it
// is handed, the frames rendered between each reset and the next note-on (the settle) and
// from a note-on to the next reset (the take). It can add a steady hum to the output, for
// an instrument that never falls silent, and call a hook from inside a settle block.
// Written on the capture thread; read by the test once the capture has ended.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace qztest
{
class ProbedInstrument final : public juce::AudioPluginInstance
{
public:
    explicit ProbedInstrument(std::unique_ptr<juce::AudioPluginInstance> wrapped, float humLevel = 0.0f)
        : juce::AudioPluginInstance(layoutOf(*wrapped)), inner(std::move(wrapped)), hum(humLevel)
    {
    }

    int largestBlock = 0;
    std::vector<int> settleFrames; // per take
    std::vector<int> takeFrames;   // per take, closed by the next reset
    std::function<void(int take, int settleBlock)> onSettleBlock;

    const juce::String getName() const override { return inner->getName(); }
    void fillInPluginDescription(juce::PluginDescription& d) const override { inner->fillInPluginDescription(d); }

    void prepareToPlay(double rate, int block) override
    {
        inner->setRateAndBufferSizeDetails(rate, block);
        inner->prepareToPlay(rate, block);
    }
    void releaseResources() override { inner->releaseResources(); }
    void setNonRealtime(bool offline) noexcept override
    {
        juce::AudioPluginInstance::setNonRealtime(offline);
        inner->setNonRealtime(offline);
    }

    void reset() override
    {
        inner->reset();
        if (inTake)
            takeFrames.push_back(counted);
        inTake = false;
        settling = true;
        counted = 0;
        settleBlocks = 0;
    }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const int n = buffer.getNumSamples();
        largestBlock = std::max(largestBlock, n);
        if (settling && hasNoteOn(midi))
        {
            settleFrames.push_back(counted);
            settling = false;
            inTake = true;
            counted = 0;
        }
        if (settling && onSettleBlock)
            onSettleBlock((int) settleFrames.size(), settleBlocks++);
        inner->processBlock(buffer, midi);
        for (int c = 0; c < buffer.getNumChannels() && hum != 0.0f; ++c)
            juce::FloatVectorOperations::add(buffer.getWritePointer(c), hum, n);
        counted += n;
    }

    double getTailLengthSeconds() const override { return inner->getTailLengthSeconds(); }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& d) override { inner->getStateInformation(d); }
    void setStateInformation(const void* data, int size) override { inner->setStateInformation(data, size); }

    juce::AudioPluginInstance& wrapped() { return *inner; }

private:
    static BusesProperties layoutOf(juce::AudioProcessor& p)
    {
        return BusesProperties().withOutput("Output", p.getChannelLayoutOfBus(false, 0), true);
    }

    static bool hasNoteOn(const juce::MidiBuffer& midi)
    {
        for (const auto meta : midi)
            if (meta.getMessage().isNoteOn())
                return true;
        return false;
    }

    std::unique_ptr<juce::AudioPluginInstance> inner;
    float hum;
    bool settling = false;
    bool inTake = false;
    int counted = 0;
    int settleBlocks = 0;
};
} // namespace qztest
