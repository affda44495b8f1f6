// The audio thread's rules: playing and rendering allocate nothing, whatever the modes, and the
// queues never grow past the room reserved for them.
#include "EngineFixtures.h"

#include "engine/Tables.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineRealtime, PlayingAndRenderingAllocateNothing)
{
    auto looped = sineSample(220.0, 48000, 60, 2);
    looped->loopStart = 1000;
    looped->loopEnd = 40000;
    auto mapA = mapOf({ looped, sineSample(330.0, 3000, 72) });
    auto mapB = mapOf({ sineSample(110.0, 48000, 48, 1) });
    auto e = plainEngine(mapA.get());
    e->params.srcB = sg::srcOwnMap;
    e->sources.mapB = mapB.get();
    e->params.morph = 0.5f;
    e->params.fOn = true;
    e->params.grain = 0.3f;
    e->params.genOn = true;
    e->params.revDry = 0.5f;
    e->params.l1Pitch = 0.2f;
    e->params.l2Pan = 0.5f;
    e->params.slotA.Wow = 0.5f;
    e->params.pgOn = true;
    // Allocated before the counter exists, as are the samples, maps and engine, so that only
    // playing and rendering are counted.
    std::vector<float> l(512), r(512);

    qztest::AllocationCounter counter;
    for (int round = 0; round < 10; ++round)
    {
        // The slots stay two modes apart, and over ten rounds each slot goes through values 0 to 4
        // twice. The two filter settings below go through their four combinations every four
        // rounds.
        e->params.slotA.Mode = round % 5;
        e->params.slotB.Mode = (round + 2) % 5;
        e->params.slotA.Loop = round % 4;
        e->params.fModel = round % 2;
        e->params.fSlope = (round / 2) % 2;
        for (int k = 0; k < 20; ++k)
            e->play(40 + (round * 7 + k) % 60, 0.3f + 0.03f * k, true, 40 + k);
        // The test has to ask for room as well: a push_back beyond the reserved capacity would
        // allocate here and be counted. A round lasts about 0.17 beat, so the later echoes stay
        // queued into the next rounds.
        for (int k = 0; k < 64 && e->canQueueEcho(); ++k)
            e->echoes.push_back({ e->beat + 0.01 * k, sg::VoiceStart {} });
        e->arpPlay(50 + round, 0.9f, 0.25);
        for (int b = 0; b < 8; ++b)
            e->render(l.data(), r.data(), 512);
        e->releaseKey(40 + round);
    }
    e->allNotesOff();
    e->render(l.data(), r.data(), 512);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(e->eventCount.load(), 100u);
}

TEST(EngineRealtime, QueuesAreReservedAtTheirCaps)
{
    // Checked before prepare, so the room must come from the constructor; prepare must then not
    // give it back.
    sg::Engine e;
    EXPECT_GE(e.echoes.capacity(), sg::Engine::kMaxEchoes);
    EXPECT_GE(e.pendingOffs.capacity(), sg::Engine::kMaxPendingOffs);
    for (const auto& s : e.seeds)
        for (const auto& p : sg::patterns())
            ASSERT_GE(s.steps.capacity(), p.steps.size());
    e.prepare(44100.0);
    EXPECT_GE(e.echoes.capacity(), sg::Engine::kMaxEchoes);
}

TEST(EngineRealtime, NonFiniteFilterStateResetsItself)
{
    auto map = mapOf({ sineSample(440.0, 48000) });
    auto e = plainEngine(map.get());
    e->params.fOn = true;
    e->params.reso = 0.5f;
    e->play(60, 1.0f, true, 60);
    renderFrames(*e, 100);
    // Written straight into the filter's feedback state, where a non-finite value would otherwise
    // keep itself alive from sample to sample.
    e->voices[0].svfState[0][0].s1 = std::numeric_limits<float>::infinity();
    const Stereo out = renderFrames(*e, 4800);
    for (float v : out.left)
        ASSERT_TRUE(std::isfinite(v));
    // Silence would be finite too, so the second half must also be loud again.
    EXPECT_GT(rms(out.left, 2400, 4800), 0.1);
}
