/*
 * Passes a block in place through the stages in a fixed order, each one working on what the stage
 * before left in the two buffers. Both public process calls end in run and differ only in where
 * the settings come from: the bound tree, the defaults, or a struct of the caller's. prepare must
 * come before the first block, since it hands the sample rate to the stages.
 */
#include "sorvel/fx/EffectChain.h"

namespace qzsg
{
namespace
{
const EffectSettings defaults {};
} // namespace

// The stages hold about 2 MB of fixed lines: they live on the heap, not in the owner.
EffectChain::EffectChain() : stages(std::make_unique<Stages>()) {}
EffectChain::~EffectChain() = default;

// Binding again destroys the previous reader, to which run holds a plain pointer during a block,
// so this must not overlap process.
void EffectChain::bind(juce::AudioProcessorValueTreeState& state) { params = std::make_unique<EffectParams>(state); }

void EffectChain::prepare(double newSampleRate)
{
    // The output stage takes settings when it is prepared, so the bound values are read here;
    // without a tree the struct keeps its defaults.
    EffectSettings settings;
    if (params)
        params->readAll(settings);
    prepare(newSampleRate, settings);
}

void EffectChain::prepare(double newSampleRate, const EffectSettings& settings)
{
    sampleRate = newSampleRate;
    auto& s = *stages;
    // The tremolo is not in this list: run passes it the sample rate with each block.
    s.chorus.prepare(sampleRate);
    s.reverb.prepare(sampleRate);
    s.tone.prepare(sampleRate);
    s.delay.prepare(sampleRate);
    s.lofi.prepare(sampleRate);
    s.antiHiss.prepare(sampleRate);
    s.distortion.prepare(sampleRate);
    s.echo.prepare(sampleRate);
    s.abyss.prepare(sampleRate);
    s.glitch.prepare(sampleRate);
    s.tapeStop.prepare(sampleRate);
    s.output.prepare(sampleRate, settings.output);
}

void EffectChain::reset()
{
    auto& s = *stages;
    s.chorus.reset();
    s.reverb.reset();
    s.tone.reset();
    s.delay.reset();
    s.lofi.reset();
    s.antiHiss.reset();
    s.distortion.reset();
    s.echo.reset();
    s.abyss.reset();
    s.glitch.reset();
    s.tapeStop.reset();
}

void EffectChain::process(float* left, float* right, int n, const sg::FxTime& time, bool monoOutput)
{
    run(left, right, n, time, defaults, params.get(), monoOutput);
}

void EffectChain::process(float* left, float* right, int n, const sg::FxTime& time, const EffectSettings& settings,
                          bool monoOutput)
{
    // The null reader keeps a bound tree from overriding the caller's settings.
    run(left, right, n, time, settings, nullptr, monoOutput);
}

void EffectChain::run(float* left, float* right, int n, const sg::FxTime& time, const EffectSettings& given,
                      const EffectParams* live, bool monoOutput)
{
    // An empty block skips all stages but the output, which still gets its call with a length of
    // zero.
    if (n <= 0)
    {
        stages->output.process(left, right, 0, given.output, monoOutput);
        return;
    }
    auto& s = *stages;
    // Each stage takes its settings at the start of its own turn.
    const auto settingsOf = [live](auto settings) {
        // The settings arrive as a copy, so reading over them leaves the given struct, perhaps the
        // shared defaults, unchanged. Their type selects the matching read overload.
        if (live != nullptr)
            live->read(settings);
        return settings;
    };
    s.glitch.process(left, right, n, settingsOf(given.glitch), time);
    s.distortion.process(left, right, n, settingsOf(given.distortion));
    s.tremolo.process(left, right, n, settingsOf(given.tremolo), time, sampleRate);
    s.chorus.process(left, right, n, settingsOf(given.chorus));
    s.echo.process(left, right, n, settingsOf(given.echo), time);
    s.delay.process(left, right, n, settingsOf(given.delay), time);
    s.reverb.process(left, right, n, settingsOf(given.reverb));
    s.abyss.process(left, right, n, settingsOf(given.abyss));
    s.tone.process(left, right, n, settingsOf(given.tone));
    s.lofi.process(left, right, n, settingsOf(given.lofi));
    s.tapeStop.process(left, right, n, settingsOf(given.tapeStop));
    // Placed after the echoes and reverbs, the expander acts on their fading tails too.
    s.antiHiss.process(left, right, n, settingsOf(given.antiHiss));
    s.output.process(left, right, n, settingsOf(given.output), monoOutput);
}
} // namespace qzsg
