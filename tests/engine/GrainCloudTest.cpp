#include "EngineFixtures.h"

#include "engine/SlotReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace enginetest;

namespace
{
struct CloudRig
{
    sg::SamplePtr sample = rampSample(30002);
    sg::SlotReader reader;
    sg::Params params;
    sg::Rng rng { 777u };

    CloudRig()
    {
        reader.sample = sample.get();
        sg::SlotP p;
        p.Mode = 2;
        p.Start = 0.5f;
        reader.setup(p, kRate, rng);
    }

    void run(int frames, double syncFrames = 0.0)
    {
        for (int i = 0; i < frames; ++i)
        {
            float l = 0.0f, r = 0.0f;
            reader.cloud(l, r, 1.0, params, rng, 0.0f, syncFrames);
            ASSERT_TRUE(std::isfinite(l) && std::isfinite(r));
        }
    }
};
} // namespace

TEST(GrainCloud, QuantisedPitchKeepsOnlyIntervalsWithinTheRandomRange)
{
    struct Case
    {
        float gPitch;
        std::set<long> allowed;
    };
    const Case cases[] = {
        { 5.0f, { 1000 } },
        { 12.0f, { 1000, 2000, 500, 1498 } }, // 0, +12, -12, +7 semitones (x1000)
    };
    for (const auto& c : cases)
    {
        CloudRig rig;
        rig.params.gPitch = c.gPitch;
        rig.params.gQuant = true;
        std::set<long> seen;
        for (int i = 0; i < 200; ++i)
        {
            sg::Grain g;
            rig.reader.spawnCloud(g, rig.params, 1.0, rig.rng, 0.0f);
            seen.insert(std::lround(g.step * 1000.0));
        }
        EXPECT_EQ(seen, c.allowed) << c.gPitch;
    }
}

TEST(GrainCloud, TinyPitchRandomDrawsNothingExtra)
{
    CloudRig a, b;
    a.params.gPitch = 0.005f;
    b.params.gPitch = 0.0f;
    sg::Grain ga, gb;
    a.reader.spawnCloud(ga, a.params, 1.0, a.rng, 0.0f);
    b.reader.spawnCloud(gb, b.params, 1.0, b.rng, 0.0f);
    EXPECT_EQ(a.rng.x, b.rng.x);
    EXPECT_DOUBLE_EQ(ga.step, 1.0);
}

TEST(GrainCloud, GrainLengthsAtTheShortestSize)
{
    CloudRig rig;
    rig.params.gSize = 10.0f;
    int shortest = 1 << 30, longest = 0;
    for (int i = 0; i < 2000; ++i)
    {
        sg::Grain g;
        rig.reader.spawnCloud(g, rig.params, 1.0, rig.rng, 0.0f);
        shortest = std::min(shortest, g.len);
        longest = std::max(longest, g.len);
    }
    EXPECT_GE(shortest, 408);
    EXPECT_LE(longest, 552);
    rig.params.gSize = 0.1f;
    sg::Grain g;
    rig.reader.spawnCloud(g, rig.params, 1.0, rig.rng, 0.0f);
    EXPECT_EQ(g.len, 64);
}

TEST(GrainCloud, SyncedGrainsEveryEightFramesAtLeast)
{
    CloudRig rig;
    rig.params.gSync = true;
    rig.params.gSize = 10.0f;
    rig.run(1);
    EXPECT_EQ(rig.reader.grainsOn, 1);
    EXPECT_EQ(rig.reader.spawnLeft, 8);
    rig.run(8, 5.0);
    EXPECT_EQ(rig.reader.grainsOn, 2);
}

TEST(GrainCloud, ReversedGrainsEndWhereTheyWereSpawned)
{
    CloudRig rig;
    rig.params.gRev = 1.0f;
    rig.params.gSpray = 0.0f;
    sg::Grain g;
    rig.reader.spawnCloud(g, rig.params, 1.0, rig.rng, 0.0f);
    EXPECT_TRUE(g.reverse);
    EXPECT_NEAR(g.gpos - g.step * g.len, rig.reader.head, 1e-9);
}

TEST(GrainCloud, DenseCloudFillsAllGrainsAndNeverEnds)
{
    CloudRig rig;
    rig.params.gDens = 120.0f;
    rig.params.gSize = 500.0f;
    int most = 0;
    for (int i = 0; i < 480; ++i)
    {
        rig.run(100);
        most = std::max(most, rig.reader.grainsOn);
    }
    EXPECT_EQ(most, sg::SlotReader::kGrains);
    EXPECT_FALSE(rig.reader.isDone());
}

TEST(GrainCloud, HeadOfAReverseNoteStopsAtZero)
{
    CloudRig rig;
    rig.reader.setupReverse(10.0, kRate);
    rig.reader.mode = 2;
    rig.run(100);
    EXPECT_DOUBLE_EQ(rig.reader.head, 0.0);
}
