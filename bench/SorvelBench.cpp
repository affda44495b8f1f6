// The instrument's whole block: 48 voices sounding through the default effect chain.
#include "BenchUtil.h"

#include "sorvel/ParamWrites.h"
#include "sorvel/SorvelProcessor.h"

#include <cmath>

namespace
{
// A long sawtooth-rich recording, so every voice keeps reading real frames.
std::shared_ptr<sg::KeyMap> longMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int k = 0; k < 4; ++k)
    {
        auto s = std::make_shared<sg::Sample>();
        s->name = "tone" + std::to_string(k) + ".wav";
        s->note = 36 + 12 * k;
        s->channels = 2;
        s->frames = 48000 * 20;
        s->data.resize((size_t) s->frames * 2);
        for (int i = 0; i < s->frames; ++i)
        {
            const auto v = (int16_t) (8000.0 * std::sin(0.01 * i * (k + 1)) + 3000.0 * std::sin(0.037 * i));
            s->data[(size_t) i * 2] = s->data[(size_t) i * 2 + 1] = v;
        }
        s->peak = 0.34f;
        s->loopStart = 48000;
        s->loopEnd = s->frames - 48000; // held notes loop, so every voice sounds for the whole run
        map->samples.push_back(s);
    }
    map->index();
    return map;
}
} // namespace

// range(0) = 1: the default effect chain; 0: every effect switched off, to show the engine's share.
static void SorvelBlock48Voices(benchmark::State& state)
{
    constexpr int blockSize = 512;
    QZSorvelProcessor p;
    qzsg::setPlainNotifying(p.apvts, "genOn", 0.0f); // exactly the played voices
    qzsg::setPlainNotifying(p.apvts, "poly", 64.0f);
    qzsg::setPlainNotifying(p.apvts, "aLoop", 2.0f);
    qzsg::setPlainNotifying(p.apvts, "bLoop", 2.0f);
    if (state.range(0) == 0)
        for (const char* id : { "dlyOn", "revOn", "nrOn" })
            qzsg::setPlainNotifying(p.apvts, id, 0.0f);
    p.prepareToPlay(48000.0, blockSize);
    p.setExternalMap(0, longMap());
    p.setExternalMap(1, longMap());

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer notes;
    for (int i = 0; i < 48; ++i)
        notes.addEvent(juce::MidiMessage::noteOn(1, 36 + i, 0.8f), i);
    p.processBlock(buffer, notes);

    juce::MidiBuffer none;
    for (auto _ : state)
    {
        p.processBlock(buffer, none);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.counters["voices"] = p.activeVoices.load();
    qzbench::reportRealtime(state, blockSize, 48000.0);
}
BENCHMARK(SorvelBlock48Voices)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
