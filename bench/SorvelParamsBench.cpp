// The per-block reading of the instrument's parameter tree into the engine settings.
#include "BenchUtil.h"
#include "sorvel/ParameterTable.h"
#include "sorvel/ReadParams.h"

namespace
{
class BareProcessor : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "bench"; }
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

void readParamsPerBlock(benchmark::State& state)
{
    BareProcessor processor;
    juce::AudioProcessorValueTreeState tree(processor, nullptr, "QZSorvel", qzsg::createLayout());
    const qzsg::ParamReader reader(tree);
    for (auto _ : state)
    {
        auto p = qzsg::readParams(reader);
        benchmark::DoNotOptimize(p);
    }
    constexpr int blockSize = 512;
    qzbench::reportRealtime(state, blockSize, 48000.0);
}
} // namespace

BENCHMARK(readParamsPerBlock);
