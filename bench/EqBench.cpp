// One equaliser with eight bands on, stereo at 48 kHz, in 512-sample blocks.
#include "BenchUtil.h"
#include "eq/EqEngine.h"

#include <algorithm>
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

// Noise blocks made before the timed loop; each iteration copies the next one in, a cost far
// below the equaliser's.
struct NoiseBlocks
{
    static constexpr int count = 64;
    std::vector<float> left, right;

    NoiseBlocks() : left((size_t) count * blockSize), right((size_t) count * blockSize)
    {
        uint32_t noise = 1;
        for (size_t i = 0; i < left.size(); ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            left[i] = (float) ((int32_t) noise) * 1e-10f;
            right[i] = -left[i];
        }
    }
};

void runEngine(benchmark::State& state, qeq::Settings s, bool moveGains)
{
    static const NoiseBlocks input;
    qeq::Engine engine;
    engine.prepare(benchRate);
    std::vector<float> left(blockSize), right(blockSize);
    // The moving gains of every block, also made ahead: a sine of 126 blocks, about one turn.
    constexpr int gainBlocks = 126;
    std::vector<float> gains((size_t) gainBlocks * 8);
    for (int block = 0; block < gainBlocks; ++block)
        for (int b = 0; b < 8; ++b)
            gains[(size_t) (block * 8 + b)] = (float) (6.0 * std::sin(0.05 * block + b));
    int noiseBlock = 0, gainBlock = 0;
    for (auto _ : state)
    {
        const size_t at = (size_t) noiseBlock * blockSize;
        std::copy_n(input.left.data() + at, blockSize, left.data());
        std::copy_n(input.right.data() + at, blockSize, right.data());
        if (moveGains)
            for (int b = 0; b < 8; ++b)
                s.bands[b].gain = gains[(size_t) (gainBlock * 8 + b)];
        noiseBlock = (noiseBlock + 1) % NoiseBlocks::count;
        gainBlock = (gainBlock + 1) % gainBlocks;
        engine.process(left.data(), right.data(), blockSize, s);
        benchmark::DoNotOptimize(left.data());
    }
    qzbench::reportRealtime(state, blockSize, benchRate);
    int bands = 0;
    for (const auto& band : s.bands)
        bands += band.on ? 1 : 0;
    qzbench::reportNanosPer(state, "nsPerBandChannelSample", (double) blockSize * 2.0 * std::max(bands, 1));
}
} // namespace

static void BM_EqStaticAirwindowsBells(benchmark::State& state) { runEngine(state, eightBells(0, false), false); }
BENCHMARK(BM_EqStaticAirwindowsBells);

// The AIRWINDOWS bells without drive, whose kernel overlaps the three sections of the bank.
static qeq::Settings undriven(qeq::Settings s)
{
    s.drive = 0.0f;
    return s;
}

static void BM_EqStaticAirwindowsBellsUndriven(benchmark::State& state)
{
    runEngine(state, undriven(eightBells(0, false)), false);
}
BENCHMARK(BM_EqStaticAirwindowsBellsUndriven);

static void BM_EqDynamicAirwindowsBellsUndriven(benchmark::State& state)
{
    runEngine(state, undriven(eightBells(0, true)), false);
}
BENCHMARK(BM_EqDynamicAirwindowsBellsUndriven);

static void BM_EqStaticPrecisaBells(benchmark::State& state) { runEngine(state, eightBells(1, false), false); }
BENCHMARK(BM_EqStaticPrecisaBells);

static void BM_EqDynamicAirwindowsBells(benchmark::State& state) { runEngine(state, eightBells(0, true), false); }
BENCHMARK(BM_EqDynamicAirwindowsBells);

static void BM_EqDynamicPrecisaBells(benchmark::State& state) { runEngine(state, eightBells(1, true), false); }
BENCHMARK(BM_EqDynamicPrecisaBells);

// The worst case: every PRECISA bell redesigned each sub-block, by its moving gain and its detector.
static void BM_EqDynamicPrecisaBellsMovingGain(benchmark::State& state) { runEngine(state, eightBells(1, true), true); }
BENCHMARK(BM_EqDynamicPrecisaBellsMovingGain);
