#pragma once
// Reports audio work as a multiple of real time: seconds of audio rendered per second of wall time.
#include <benchmark/benchmark.h>

namespace qzbench
{
inline void reportRealtime(benchmark::State& state, double framesPerIteration, double sampleRate)
{
    state.counters["xRealtime"] = benchmark::Counter(framesPerIteration / sampleRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace qzbench
