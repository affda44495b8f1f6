// The instrument's effect chain on 48 kHz stereo noise and tones: the whole chain with every
// stage on, and each stage alone (the output stage always runs) to find the heaviest.
#include "BenchUtil.h"
#include "engine/Rng.h"
#include "sorvel/fx/EffectChain.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The base for single-stage runs: these three are switched off by hand and the other stages keep
// the defaults of EffectSettings.
qzsg::EffectSettings silentChain()
{
    qzsg::EffectSettings s;
    s.delay.on = s.reverb.on = s.antiHiss.on = false;
    return s;
}

// Some stages need an amount or a held state as well as a switch, so shimmer, tone, hiss, degrade
// and the tape stop are set too.
qzsg::EffectSettings everyStage()
{
    auto s = silentChain();
    s.glitch.on = s.distortion.on = s.tremolo.on = s.chorus.on = s.echo.on = s.delay.on = true;
    s.reverb.on = s.abyss.on = s.lofi.on = s.antiHiss.on = true;
    s.abyss.shimmer = 0.5f;
    s.tone = { 4.0f, -3.0f };
    s.lofi.hiss = 0.3f;
    s.lofi.degrade = 0.3f;
    s.tapeStop.stop = true;
    return s;
}

struct Stage
{
    const char* name;
    std::function<void(qzsg::EffectSettings&)> enable;
};

// A position in this list is the benchmark's argument. The 14 entries match DenseRange(0, 13)
// below: a stage added here needs a higher upper bound there, and an index past the end would read
// outside the vector.
const std::vector<Stage>& stages()
{
    static const std::vector<Stage> list {
        { "glitch", [](auto& s) { s.glitch.on = true; } },
        { "distortion", [](auto& s) { s.distortion.on = true; } },
        { "tremolo", [](auto& s) { s.tremolo.on = true; } },
        { "chorus", [](auto& s) { s.chorus.on = true; } },
        { "echo", [](auto& s) { s.echo.on = true; } },
        { "delay", [](auto& s) { s.delay.on = true; } },
        { "reverb", [](auto& s) { s.reverb.on = true; } },
        { "abyss", [](auto& s) { s.abyss.on = true; } },
        { "abyss+shimmer", [](auto& s) { s.abyss.on = true; s.abyss.shimmer = 0.5f; } },
        { "tone", [](auto& s) { s.tone = { 4.0f, -3.0f }; } },
        { "lofi", [](auto& s) { s.lofi.on = true; s.lofi.hiss = 0.3f; s.lofi.degrade = 0.3f; } },
        { "tapeStop", [](auto& s) { s.tapeStop.stop = true; } },
        { "antiHiss", [](auto& s) { s.antiHiss.on = true; } },
        { "output only", [](auto&) {} },
    };
    return list;
}

void runChain(benchmark::State& state, const qzsg::EffectSettings& settings)
{
    qzsg::EffectChain chain;
    chain.prepare(sampleRate, settings);
    std::vector<float> inL(blockSize), inR(blockSize), l(blockSize), r(blockSize);
    // The fixed seed gives each run the same noise, so timings of different stages compare on
    // equal input.
    sg::Rng rng { 12345u };
    for (int i = 0; i < blockSize; ++i)
    {
        // The steps of 0.0144 and 0.0152 radians a sample are tones of about 110 and 116 Hz, so
        // left and right differ.
        inL[(size_t) i] = 0.3f * std::sin(0.0144f * (float) i) + 0.2f * rng.bipolar();
        inR[(size_t) i] = 0.3f * std::sin(0.0152f * (float) i) + 0.2f * rng.bipolar();
    }
    double beat = 0.0;
    for (auto _ : state)
    {
        // The chain writes its result over its input. Without a fresh copy each block would
        // process the output of the one before, and the level would drift with the number of
        // iterations.
        std::copy(inL.begin(), inL.end(), l.begin());
        std::copy(inR.begin(), inR.end(), r.begin());
        chain.process(l.data(), r.data(), blockSize, { 120.0, beat }, settings);
        // Moves the song position on by one block: 120 beats a minute are 2 a second, so 512
        // frames add about 0.0213 beats.
        beat += blockSize * 2.0 / sampleRate;
        benchmark::DoNotOptimize(l.data());
    }
    qzbench::reportRealtime(state, blockSize, sampleRate);
}

void wholeChain(benchmark::State& state) { runChain(state, everyStage()); }

void oneStage(benchmark::State& state)
{
    // Each run starts from a new silentChain(), so no stage stays on from the run before.
    const auto& stage = stages()[(size_t) state.range(0)];
    auto settings = silentChain();
    stage.enable(settings);
    state.SetLabel(stage.name);
    runChain(state, settings);
}
} // namespace

BENCHMARK(wholeChain);
BENCHMARK(oneStage)->DenseRange(0, 13);
