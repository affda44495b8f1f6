#pragma once
// Reports audio work as a multiple of real time (seconds of audio rendered per second of the
// benchmark's time) and as nanoseconds per unit of work.
#include <benchmark/benchmark.h>

namespace qzbench
{
inline void reportRealtime(benchmark::State& state, double framesPerIteration, double sampleRate)
{
    state.counters["xRealtime"] = benchmark::Counter(framesPerIteration / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

// Nanoseconds per unit of work (a voice-sample, a band's channel-sample), from the units one
// iteration does.
inline void reportNanosPer(benchmark::State& state, const char* name, double unitsPerIteration)
{
    state.counters[name] = benchmark::Counter(unitsPerIteration * 1e-9,
                                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace qzbench
