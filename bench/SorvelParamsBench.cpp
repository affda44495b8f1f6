// The per-block reading of the instrument's parameter tree into the engine settings.
#include "BenchUtil.h"
#include "sorvel/ParameterTable.h"
#include "sorvel/ReadParams.h"
#include "support/BareProcessor.h"

namespace
{
void readParamsPerBlock(benchmark::State& state)
{
    qztest::BareProcessor processor;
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
