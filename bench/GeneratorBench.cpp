// Rendering with the generator, arpeggiator and cells all running at their busiest.
#include "BenchUtil.h"
#include "engine/Engine.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// One second of a 220 Hz mono sine. The pitch is the same for each `note`, which only labels the
// sample for the key map.
sg::SamplePtr sine(int note)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = 1;
    s->frames = 48000;
    s->sampleRate = 48000.0;
    s->note = note;
    s->data.resize(48000);
    for (int i = 0; i < 48000; ++i)
        s->data[(size_t) i] = (int16_t) (12000.0 * std::sin(2.0 * 3.14159265358979 * 220.0 * i / 48000.0));
    s->loopStart = 1000;
    s->loopEnd = 47000;
    return s;
}

// Fills the arpeggiator's note list directly instead of through play(), up to its full size of
// kArpNotes, and sets the count to match.
void busiest(sg::Engine& e)
{
    auto& p = e.params;
    p.srcA = 1;
    // -1 gives slot B no source, so mapA is the one map the engine needs here.
    p.srcB = -1;
    p.genOn = true;
    p.genDiv = 0;
    p.genRevDiv = 16;
    p.genReps = 1000000;
    p.genProb = 1.0f;
    p.genRev = 0.3f;
    p.genGrain = 0.3f;
    p.ratchet = 1.0f;
    p.genDecay = 0.0f;
    p.genHuman = 5.0f;
    p.noteRnd = 0.3f;
    p.octRnd = 0.3f;
    p.seqMut = 0.5f;
    p.arpOn = true;
    p.arpDiv = 0;
    p.arpMode = 5;
    p.arpOct = 4;
    p.arpSeed = true;
    p.cellOn = true;
    p.cellDiv = 0;
    p.cellRule = 1;
    p.cellFree = true;
    p.poly = 64;
    e.arpCount = sg::Engine::kArpNotes;
    for (int i = 0; i < sg::Engine::kArpNotes; ++i)
    {
        e.arpNotes[i] = 40 + i;
        e.arpVelocities[i] = 0.9f;
    }
    // All 8 x 16 = 128 bits are set, so the pattern starts full.
    const sg::CellPattern::Grid full { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    e.cellsPattern.publish(full);
}
} // namespace

static void BM_RenderGeneratorArpCellsBusiest(benchmark::State& state)
{
    auto map = std::make_shared<sg::KeyMap>();
    map->samples = { sine(48), sine(60), sine(72) };
    map->index();
    auto e = std::make_unique<sg::Engine>();
    e->prepare(48000.0);
    // The engine gets a raw pointer. `map` is declared before `e`, so it is destroyed after it and
    // outlives the engine.
    e->sources.mapA = map.get();
    busiest(*e);
    // Holds 32 keys, 40 to 71, half of the 64 voices that `poly` allows; the rest is left to the
    // generators.
    for (int k = 0; k < 32; ++k)
        e->play(40 + k, 0.8f, true, 40 + k);
    std::vector<float> l(512), r(512);
    // 20 untimed blocks, about 0.21 s, let the generators get going, so the timed loop does not
    // measure the start.
    for (int warm = 0; warm < 20; ++warm)
        e->render(l.data(), r.data(), 512);
    for (auto _ : state)
    {
        e->render(l.data(), r.data(), 512);
        benchmark::DoNotOptimize(l.data());
    }
    qzbench::reportRealtime(state, 512, 48000.0);
}
BENCHMARK(BM_RenderGeneratorArpCellsBusiest);
