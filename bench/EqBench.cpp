// One equaliser with eight bands on, stereo at 48 kHz, in 512-sample blocks.
#include "BenchUtil.h"
#include "eq/EqEngine.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double benchRate = 48000;
constexpr int blockSize = 512;

qeq::Settings eightBells(int shape, bool dynamic)
{
    qeq::Settings s;
    const float freqs[8] = { 80, 160, 320, 640, 1280, 2560, 5120, 10240 };
    for (int b = 0; b < 8; ++b)
    {
        auto& band = s.bands[b];
        band.on = true;
        band.type = qeq::bandType::bell;
        band.shape = shape;
        band.freq = freqs[b];
        band.gain = (b % 2 == 0) ? 4.0f : -4.0f;
        band.q = 1.5f;
        band.dyn = dynamic;
        band.thr = -30;
    }
    return s;
}

void runEngine(benchmark::State& state, qeq::Settings s, bool moveGains)
{
    qeq::Engine engine;
    engine.prepare(benchRate);
    std::vector<float> left(blockSize), right(blockSize);
    uint32_t noise = 1;
    int block = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            left[(size_t) i] = (float) ((int32_t) noise) * 1e-10f;
            right[(size_t) i] = -left[(size_t) i];
        }
        if (moveGains)
            for (int b = 0; b < 8; ++b)
                s.bands[b].gain = (float) (6.0 * std::sin(0.05 * block + b));
        ++block;
        engine.process(left.data(), right.data(), blockSize, s);
        benchmark::DoNotOptimize(left.data());
    }
    qzbench::reportRealtime(state, blockSize, benchRate);
}
} // namespace

static void BM_EqStaticAirwindowsBells(benchmark::State& state) { runEngine(state, eightBells(0, false), false); }
BENCHMARK(BM_EqStaticAirwindowsBells);

static void BM_EqStaticPrecisaBells(benchmark::State& state) { runEngine(state, eightBells(1, false), false); }
BENCHMARK(BM_EqStaticPrecisaBells);

static void BM_EqDynamicAirwindowsBells(benchmark::State& state) { runEngine(state, eightBells(0, true), false); }
BENCHMARK(BM_EqDynamicAirwindowsBells);

static void BM_EqDynamicPrecisaBells(benchmark::State& state) { runEngine(state, eightBells(1, true), false); }
BENCHMARK(BM_EqDynamicPrecisaBells);

// The worst case: every PRECISA bell redesigned each sub-block, by its moving gain and its detector.
static void BM_EqDynamicPrecisaBellsMovingGain(benchmark::State& state) { runEngine(state, eightBells(1, true), true); }
BENCHMARK(BM_EqDynamicPrecisaBellsMovingGain);
