// The generator, arpeggiator and cells at their busiest allocate nothing while rendering,
// even when they fill the queues to their caps.
#include "GeneratorTestSupport.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
// Every source of notes at its fastest and fullest.
void busiest(sg::Engine& e)
{
    // The settings multiply each other: 1/64 steps, a ratchet on each step that sounds and a
    // look-ahead of 16 beats keep putting events into the queue far sooner than they come due.
    auto& p = e.params;
    p.genOn = true;
    p.genDiv = 0; // 1/64
    p.genRevDiv = 16; // four bars: the longest look-ahead
    p.genReps = 64;
    p.genRev = 0.4f;
    p.genGrain = 0.4f;
    p.ratchet = 1.0f;
    p.genHuman = 10.0f;
    p.genSwing = 0.3f;
    p.noteRnd = 0.3f;
    p.octRnd = 0.3f;
    p.restRnd = 0.1f;
    p.gateRnd = 0.5f;
    p.revOct = 3;
    p.revTone = 0.5f;
    p.revDry = 0.5f;
    p.scale = 4;
    p.key = 3;
    p.seqMut = 0.5f;
    p.seqEvolve = true;
    p.seqChord = false;
    p.arpOn = true;
    p.arpDiv = 0;
    p.arpMode = 5;
    p.arpOct = 4;
    p.arpSeed = true;
    p.cellOn = true;
    p.cellDiv = 0;
    p.cellLen = 16;
    p.cellRule = 1;
    p.cellOct = 2;
    p.cellFree = true;
    e.arpCount = sg::Engine::kArpNotes;
    for (int i = 0; i < sg::Engine::kArpNotes; ++i)
    {
        e.arpNotes[i] = 40 + i;
        e.arpVelocities[i] = 0.9f;
    }
    // Eight rows of 16 cells, every one set.
    const sg::CellPattern::Grid full { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF };
    e.cellsPattern.publish(full);
}
} // namespace

TEST(GeneratorRealtime, BusiestRenderingAllocatesNothing)
{
    auto map = mapOf({ sineSample(220.0, 48000, 60), sineSample(440.0, 48000, 72) });
    auto e = plainEngine(map.get());
    busiest(*e);
    std::vector<float> l(512), r(512);

    qztest::AllocationCounter counter;
    for (int round = 0; round < 12; ++round)
    {
        // Changes modes while seeds, arpeggio and cells are running, so that a switch in
        // mid-flight is covered as well: both values of genMode, patterns 0 to 11, arpeggio modes
        // 0 to 5 and cell rules 0 to 3.
        e->params.genMode = round % 2;
        e->params.seqPat = round;
        e->params.arpMode = round % 6;
        e->params.cellRule = round % 4;
        for (int k = 0; k < 40; ++k)
            e->play(36 + (round * 5 + k) % 60, 0.9f, true, 36 + k);
        // All twelve rounds together last about 1.5 beats at 120 BPM, much less than the
        // look-ahead, so events due later pile up. Without that pressure the two cap checks at the
        // end would prove little.
        for (int b = 0; b < 6; ++b)
            e->render(l.data(), r.data(), 512);
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(e->echoes.size(), sg::Engine::kMaxEchoes / 2); // the queue was really pressed
    EXPECT_LE(e->echoes.size(), sg::Engine::kMaxEchoes);
    EXPECT_LE(e->pendingOffs.size(), sg::Engine::kMaxPendingOffs);
}
