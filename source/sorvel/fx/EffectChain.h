#pragma once
// The instrument's effect chain: every stage in its fixed order, from glitch to the output
// stage. Blocks of any length are processed in place; nothing is allocated after prepare.
#include "sorvel/fx/EffectParams.h"
#include "sorvel/fx/EffectSettings.h"

#include <memory>

namespace qzsg
{
class EffectChain
{
public:
    EffectChain();
    ~EffectChain();

    // Reads the stages' settings from this tree from now on (resolved here, once).
    void bind(juce::AudioProcessorValueTreeState& state);

    void prepare(double sampleRate);
    void prepare(double sampleRate, const EffectSettings& settings);
    // Back to the prepared state without reallocating.
    void reset();

    // One block from the bound tree (or the defaults when unbound). With a mono output the
    // block's single channel receives the fold of left and right after the limiter; the
    // right channel is then scratch space of the caller's.
    void process(float* left, float* right, int n, const sg::FxTime& time, bool monoOutput = false);
    void process(float* left, float* right, int n, const sg::FxTime& time, const EffectSettings& settings,
                 bool monoOutput = false);

    double getSampleRate() const noexcept { return sampleRate; }
    const OutputStage& output() const noexcept { return stages->output; }

    struct Stages
    {
        sg::Glitch glitch;
        sg::Distortion distortion;
        sg::Tremolo tremolo;
        aw::StereoChorus chorus;
        sg::Echo echo;
        sg::Delay delay;
        aw::Verbity2 reverb;
        sg::Abyss abyss;
        sg::Tone tone;
        sg::LoFi lofi;
        sg::TapeStop tapeStop;
        sg::AntiHiss antiHiss;
        OutputStage output;
    };
    Stages& stagesForTest() noexcept { return *stages; }

private:
    void run(float* left, float* right, int n, const sg::FxTime& time, const EffectSettings& given, const EffectParams* live,
             bool monoOutput);

    std::unique_ptr<Stages> stages;
    std::unique_ptr<EffectParams> params;
    double sampleRate = 48000.0;
};
} // namespace qzsg
