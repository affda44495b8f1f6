// The host's whole block at 48 kHz in 512-frame blocks: the fixture instrument in both lanes, the
// Sorvel instrument with its default chain, all three equalisers with eight bands (two dynamic).
// Besides the multiple of real time it reports the host's own share of the block: the block's
// time less the time the Sorvel instrument and the hosted instruments take on their own.
#include "BenchUtil.h"

#ifdef QZ_FIXTURE_SYNTH_SO
#include "host/HostParameters.h"
#include "host/QZDornaProcessor.h"

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

std::unique_ptr<juce::AudioPluginInstance> makeSynth()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto bundle = juce::File(QZ_FIXTURE_SYNTH_SO).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return nullptr;
    juce::String error;
    auto inst = format.createInstanceFromDescription(*found[0], rate, block, error);
    if (inst != nullptr)
    {
        inst->setRateAndBufferSizeDetails(rate, block);
        inst->prepareToPlay(rate, block);
    }
    return inst;
}

std::shared_ptr<sg::KeyMap> toneMap()
{
    auto map = std::make_shared<sg::KeyMap>();
    for (int k = 0; k < 4; ++k)
    {
        auto s = std::make_shared<sg::Sample>();
        s->name = "tone" + std::to_string(k) + ".wav";
        s->note = 36 + 12 * k;
        s->channels = 2;
        s->frames = (int) rate * 20;
        s->data.resize((size_t) s->frames * 2);
        for (int i = 0; i < s->frames; ++i)
        {
            const auto v = (int16_t) (8000.0 * std::sin(0.01 * i * (k + 1)) + 3000.0 * std::sin(0.037 * i));
            s->data[(size_t) i * 2] = s->data[(size_t) i * 2 + 1] = v;
        }
        s->peak = 0.34f;
        s->loopStart = (int) rate;
        s->loopEnd = s->frames - (int) rate;
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

void set(juce::AudioProcessorValueTreeState& tree, const juce::String& id, float plain)
{
    if (auto* p = tree.getParameter(id))
        p->setValueNotifyingHost(p->convertTo0to1(plain));
}

// The host the benchmark plays; `livesB` false lets lane B play its capture of 48 voices.
std::unique_ptr<QZDornaProcessor> makeHost(bool livesB)
{
    static const bool homeSet = [] {
        const auto home = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qz-host-bench");
        home.createDirectory();
        return setenv("HOME", home.getFullPathName().toRawUTF8(), 1) == 0;
    }();
    (void) homeSet;

    auto h = std::make_unique<QZDornaProcessor>();
    for (int lane = 0; lane < 2; ++lane)
        h->slots[(size_t) lane].swapIn(makeSynth(), {});
    auto& t = h->apvts;
    set(t, "aLive", 1.0f);
    set(t, "bLive", livesB ? 1.0f : 0.0f);
    for (int eq = 0; eq < 3; ++eq)
    {
        set(t, eq == 0 ? "aeqOn" : eq == 1 ? "beqOn" : "meqOn", 1.0f);
        for (int b = 0; b < 8; ++b)
        {
            set(t, qzd::bandId(eq, b, "On"), 1.0f);
            set(t, qzd::bandId(eq, b, "Gain"), b % 2 == 0 ? 3.0f : -2.0f);
            set(t, qzd::bandId(eq, b, "Dyn"), b < 2 ? 1.0f : 0.0f);
        }
    }
    auto& s = h->sorvel->apvts;
    set(s, "genOn", 0.0f); // exactly the played voices
    set(s, "poly", 64.0f);
    h->prepareToPlay(rate, block);
    if (!livesB)
    {
        h->sorvel->setExternalMap(1, toneMap());
        h->captured[1].store(true);
    }

    // Eight held notes on each live lane; 48 on the capture.
    juce::AudioBuffer<float> out(2, block);
    juce::MidiBuffer notes;
    for (int k = 0; k < (livesB ? 8 : 48); ++k)
        notes.addEvent(juce::MidiMessage::noteOn(1, 36 + k, (juce::uint8) 100), k);
    h->processBlock(out, notes);
    return h;
}

double secondsOf(int blocks, const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Shares
{
    double host = 0.0, instruments = 0.0, equalisers = 0.0; // seconds over the same blocks
};

// The host's block against what it would cost without its own work: the Sorvel instrument and
// the live instruments rendered alone, with the same notes sounding; and the three equalisers
// alone, the largest part of the host's own work. Measured back to back over the same count.
Shares measureShares(QZDornaProcessor& h, int blocks)
{
    Shares s;
    juce::AudioBuffer<float> out(2, block), buffer(2, block), scratch(16, block);
    juce::MidiBuffer none;
    s.host = secondsOf(blocks, [&] { h.processBlock(out, none); });
    s.instruments = secondsOf(blocks, [&] {
        buffer.clear();
        h.sorvel->liveInput = &h.buffers[0];
        h.sorvel->processBlock(buffer, none);
        h.sorvel->liveInput = nullptr;
    });
    for (int lane = 0; lane < 2; ++lane)
        if (h.liveActive[lane])
            s.instruments += secondsOf(blocks, [&] {
                scratch.clear();
                h.slots[(size_t) lane].instance->processBlock(scratch, none);
            });
    qeq::Settings settings[3];
    for (int eq = 0; eq < 3; ++eq)
        settings[eq] = h.eqSettings(eq);
    s.equalisers = secondsOf(blocks, [&] {
        for (int eq = 0; eq < 3; ++eq)
        {
            buffer.copyFrom(0, 0, h.buffers[0], 0, 0, block);
            buffer.copyFrom(1, 0, h.buffers[0], 1, 0, block);
            h.eqEngines[(size_t) eq].process(buffer.getWritePointer(0), buffer.getWritePointer(1), block, settings[eq]);
        }
    });
    return s;
}

void HostBlock(benchmark::State& state)
{
    const bool livesB = state.range(0) == 1;
    auto h = makeHost(livesB);
    juce::AudioBuffer<float> out(2, block);
    juce::MidiBuffer none;
    int blocks = 0;
    for (auto _ : state)
    {
        h->processBlock(out, none);
        ++blocks;
        benchmark::DoNotOptimize(out.getReadPointer(0));
    }
    state.counters["voices"] = h->sorvel->activeVoices.load();
    const auto s = measureShares(*h, std::max(blocks, 200));
    state.counters["hostShare%"] = 100.0 * (s.host - s.instruments) / s.host;
    state.counters["eqShare%"] = 100.0 * s.equalisers / s.host;
    qzbench::reportRealtime(state, block, rate);
}
} // namespace

// 1: both lanes live; 0: lane A live and lane B heard through its capture (48 Sorvel voices).
BENCHMARK(HostBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
#endif
