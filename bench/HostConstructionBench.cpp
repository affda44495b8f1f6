// Building the host: its 274 parameters, the Sorvel instrument with its 235 and their mirrors,
// slots, capturers and equalisers. The catalogue is held across iterations, as the host
// editor's browser holds it, so its list file is read once.
#include "host/QZDornaProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

static void HostConstruction(benchmark::State& state)
{
    juce::SharedResourcePointer<qzd::PluginCatalog> catalog;
    for (auto _ : state)
    {
        auto host = std::make_unique<QZDornaProcessor>();
        benchmark::DoNotOptimize(host.get());
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.SetLabel("274 + 235 parameters");
}
BENCHMARK(HostConstruction)->Unit(benchmark::kMillisecond)->Iterations(20);
