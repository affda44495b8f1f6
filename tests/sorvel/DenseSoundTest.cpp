// The whole instrument at the loud end of normal use: a dense chord held under the default
// sound (whose generator piles up voices), and loud noise held at the live input. Both once
// drove the reverb past its limit into non-finite output.
#include "SorvelFixture.h"

#include <cmath>

using namespace sorveltest;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

std::shared_ptr<sg::KeyMap> loopedToneMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int root : { 48, 60, 72 })
    {
        auto s = std::make_shared<sg::Sample>();
        s->name = "tono" + std::to_string(root) + ".wav";
        s->note = root;
        s->sampleRate = rate;
        s->frames = 96000;
        s->loopStart = 2000;
        s->loopEnd = 94000;
        const double w = 2.0 * juce::MathConstants<double>::pi * 440.0 * std::pow(2.0, (root - 69) / 12.0) / rate;
        for (int i = 0; i < s->frames; ++i)
            s->data.push_back((int16_t) std::lround(30000.0 * std::sin(w * i)));
        s->peak = 0.92f;
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

// Renders seconds of sound; every sample must be finite, and each half second after the first
// one must still be heard (a reset of a stage would drop the level).
void expectSteadyFiniteSound(QZSorvelProcessor& p, double seconds, const std::function<void()>& beforeBlock = {})
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    const int blocks = (int) (seconds * rate / blockSize);
    const int window = (int) (0.5 * rate / blockSize);
    double energy = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock();
        juce::MidiBuffer none;
        p.processBlock(buffer, none);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = buffer.getSample(c, i);
                ASSERT_TRUE(std::isfinite(v)) << "block " << b;
                ASSERT_LE(std::abs(v), 1.0f) << "block " << b;
                energy += (double) v * v;
            }
        if ((b + 1) % window == 0)
        {
            if (b >= window * 2)
            {
                EXPECT_GT(std::sqrt(energy / (2.0 * window * blockSize)), 1e-3) << "silent half second ending at block " << b;
            }
            energy = 0.0;
        }
    }
}
} // namespace

TEST(SorvelDenseSound, AHeldChordUnderTheDefaultSoundStaysFinite)
{
    QZSorvelProcessor p;
    p.prepareToPlay(rate, blockSize);
    p.setExternalMap(0, loopedToneMap());
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer chord;
    for (int note = 36; note <= 96; note += 5)
        chord.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 127), 0);
    p.processBlock(buffer, chord);
    expectSteadyFiniteSound(p, 10.0);
    EXPECT_GT(p.activeVoices.load(), 12);
}

TEST(SorvelDenseSound, LoudNoiseHeldAtTheLiveInputStaysFinite)
{
    QZSorvelProcessor p;
    qzsg::setPlainNotifying(p.apvts, "revSize", 1.0f);
    qzsg::setPlainNotifying(p.apvts, "revSus", 1.0f);
    qzsg::setPlainNotifying(p.apvts, "revMix", 1.0f);
    p.prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> live(2, blockSize);
    juce::Random random(9);
    p.liveInput = &live;
    expectSteadyFiniteSound(p, 10.0, [&] {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                live.setSample(c, i, 3.0f * (2.0f * random.nextFloat() - 1.0f));
    });
    p.liveInput = nullptr;
}
