// The engine under load: up to 64 voices for 93 blocks of 512 frames (about a second of 48 kHz
// stereo) per iteration. Figures per voice-sample divide by the frames rendered and the voices.
#include "BenchUtil.h"
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

sg::SamplePtr loopedStereo(double hz, int note)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = 2;
    s->frames = 96000;
    s->sampleRate = 44100.0;
    s->note = note;
    s->data.resize(2 * (size_t) s->frames);
    for (int i = 0; i < s->frames; ++i)
    {
        const double t = i / s->sampleRate;
        s->data[2 * (size_t) i] = (int16_t) (12000.0 * std::sin(2.0 * M_PI * hz * t));
        s->data[2 * (size_t) i + 1] = (int16_t) (12000.0 * std::sin(2.0 * M_PI * hz * 1.003 * t));
    }
    s->loopStart = 4410;
    s->loopEnd = 88200;
    s->peak = 12000.0f / 32767.0f;
    return s;
}

std::shared_ptr<sg::KeyMap> makeMap()
{
    auto m = std::make_shared<sg::KeyMap>();
    for (int n = 36; n <= 96; n += 6)
        m->samples.push_back(loopedStereo(440.0 * std::pow(2.0, (n - 69) / 12.0), n));
    m->index();
    return m;
}

// About a second of blocks per iteration; returns how many blocks one iteration renders.
int renderBlocks(benchmark::State& state, sg::Engine& engine)
{
    std::vector<float> left(kBlock), right(kBlock);
    const int blocks = (int) kRate / kBlock;
    for (auto _ : state)
    {
        for (int b = 0; b < blocks; ++b)
            engine.render(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
    }
    return blocks;
}

struct Load
{
    int mode = sg::mode::classico;
    bool bothSlots = false;
    float wow = 0.0f;
};

void renderLoad(benchmark::State& state, const Load& load, int voices = 64)
{
    static const auto map = makeMap();
    auto engine = std::make_unique<sg::Engine>();
    engine->prepare(kRate);
    sg::Params& p = engine->params;
    p.poly = 64;
    p.genOn = false;
    p.srcA = 1;
    p.srcB = load.bothSlots ? sg::srcOwnMap : -1;
    p.slotA.Mode = p.slotB.Mode = load.mode;
    p.slotA.Wow = p.slotB.Wow = load.wow;
    p.morph = 0.5f;
    p.gDens = 120.0f; // the densest cloud: every one of the 24 grains busy
    p.gSize = 500.0f;
    engine->sources.mapA = map.get();
    engine->sources.mapB = map.get();
    for (int k = 0; k < voices; ++k)
        engine->play(30 + k, 0.8f, true, 30 + k);

    const int blocks = renderBlocks(state, *engine);
    const int sounding = engine->countActive();
    state.counters["voices"] = sounding;
    qzbench::reportRealtime(state, blocks * kBlock, kRate);
    qzbench::reportNanosPer(state, "nsPerVoiceSample", (double) blocks * kBlock * std::max(sounding, 1));
}

void BM_Engine64Classico(benchmark::State& s) { renderLoad(s, { sg::mode::classico, false, 0.0f }); }
void BM_Engine64ClassicoBothSlotsWow(benchmark::State& s) { renderLoad(s, { sg::mode::classico, true, 0.5f }); }
void BM_Engine64GraniDensest(benchmark::State& s) { renderLoad(s, { sg::mode::grani, false, 0.0f }); }
void BM_Engine64Stretch(benchmark::State& s) { renderLoad(s, { sg::mode::stretch, false, 0.0f }); }
// Cost per voice by the number of voices: what does not depend on the voices shows at few of them.
void BM_EngineClassicoVoices(benchmark::State& s) { renderLoad(s, { sg::mode::classico, false, 0.0f }, (int) s.range(0)); }

// The engine with no voice sounding, the arpeggiator and cells on but nothing to play: what the clock, the
// generator, the arpeggiator, the cells and the LFOs cost by themselves, per 512-frame block.
void BM_EngineNoVoice(benchmark::State& state)
{
    auto engine = std::make_unique<sg::Engine>();
    engine->prepare(kRate);
    sg::Params& p = engine->params;
    p.arpOn = true;
    p.cellOn = true;
    p.cellFree = false;
    p.l1Cut = 0.5f;
    p.l2Pan = 0.5f;
    const int blocks = renderBlocks(state, *engine);
    state.counters["voices"] = engine->countActive();
    qzbench::reportRealtime(state, blocks * kBlock, kRate);
    state.counters["usPerBlock"] =
        benchmark::Counter(blocks * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_Engine64Classico)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine64ClassicoBothSlotsWow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine64GraniDensest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine64Stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineClassicoVoices)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineNoVoice)->Unit(benchmark::kMillisecond);
