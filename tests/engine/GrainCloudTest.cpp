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

namespace
{
// Uneven levels that differ between the channels and from frame to frame, so a frame read from
// the wrong place, channel or sample shows.
sg::SamplePtr roughSample(int frames, int channels, int seed, int loopStart = -1, int loopEnd = -1)
{
    auto s = std::make_shared<sg::Sample>();
    s->channels = channels;
    s->frames = frames;
    s->sampleRate = kRate;
    s->loopStart = loopStart;
    s->loopEnd = loopEnd;
    s->data.resize((size_t) frames * (size_t) channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s->data[(size_t) (i * channels + c)] = (int16_t) (7 * ((i * (37 + 16 * c) + 1013 * seed) % 4001 - 2000));
    return s;
}

sg::SamplePtr copyOf(const sg::SamplePtr& s) { return std::make_shared<sg::Sample>(*s); }

// One shot: the head stops at the end of the region instead of wrapping at the sample's loop.
sg::SlotP graniSlot(float start)
{
    sg::SlotP p;
    p.Mode = 2;
    p.Loop = 1;
    p.Start = start;
    return p;
}
} // namespace

// The cloud against one grain read frame by frame the plain way: the general read at the
// grain's position, times its window and its gain, wrapping at the loop of the sample it reads
// at that frame.
TEST(GrainCloud, LoneGrainSoundsLikeItsFrameByFrameReading)
{
    struct Case
    {
        const char* name;
        int channels;
        bool reverse;
        bool ownLoop; // of the first sample; the second one has none
        float start;
        double step;
        int swapAt;   // the frame the reader's sample changes, -1 never
    };
    const Case cases[] = {
        { "stereo forward across the sample's loop end", 2, false, true, 0.79f, 1.37, -1 },
        { "mono forward off the end of the sample", 1, false, false, 0.995f, 0.83, -1 },
        { "stereo reversed down to the first frame", 2, true, false, 0.0f, 0.6, -1 },
        { "mono reversed", 1, true, false, 0.4f, 2.6, -1 },
        { "stereo, the sample changes before the loop end is reached", 2, false, true, 0.79f, 1.37, 37 },
        { "mono reversed, the sample changes mid-run", 1, true, false, 0.5f, 0.71, 101 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto first = roughSample(20000, c.channels, 0, c.ownLoop ? 4000 : -1, c.ownLoop ? 16000 : -1);
        const auto second = roughSample(20000, c.channels, 1);
        sg::Params params;
        params.gDens = 0.5f; // the next spawn is two seconds away
        params.gSize = 6.0f; // about 288 frames
        params.gSpray = 0.0f;
        params.gPitch = 0.0f;
        params.gRev = c.reverse ? 1.0f : 0.0f;
        params.gSpread = 1.0f;
        sg::Rng rng { 99u };
        sg::SlotReader reader;
        reader.sample = first.get();
        reader.setup(graniSlot(c.start), kRate, rng);

        sg::SlotReader spawner = reader;
        sg::Rng spawnerRng = rng;
        sg::Grain g;
        spawner.spawnCloud(g, params, c.step, spawnerRng, 0.0f);
        ASSERT_EQ(g.reverse, c.reverse);

        const sg::Sample* now = first.get();
        int mismatches = 0, firstMismatch = -1;
        for (int k = 0; k < g.len + 40; ++k)
        {
            if (k == c.swapAt)
                reader.sample = now = second.get();
            float l = 0.0f, r = 0.0f;
            reader.cloud(l, r, c.step, params, rng, 0.0f, 0.0);
            float expectedL = 0.0f, expectedR = 0.0f;
            if (k < g.len)
            {
                const float w = g.window();
                const sg::StereoValue v = sg::FrameSource(*now).read(g.gpos);
                expectedL = v.left * w * g.gainL * 0.55f;
                expectedR = v.right * w * g.gainR * 0.55f;
                if (g.reverse)
                    g.gpos -= g.step;
                else
                {
                    g.gpos += g.step;
                    while (now->hasOwnLoop() && g.gpos >= now->loopEnd)
                        g.gpos -= now->loopEnd - now->loopStart;
                }
                g.advanceWindow();
            }
            if (l != expectedL || r != expectedR)
            {
                if (firstMismatch < 0)
                    firstMismatch = k;
                ++mismatches;
            }
        }
        EXPECT_EQ(mismatches, 0) << "first at frame " << firstMismatch << " of " << g.len;
        EXPECT_EQ(reader.grainsOn, 0);
    }
}

// The cloud renders ahead; where it has to start over must not show in the sound, in when the
// grains start and end, or in the random numbers the other slot of the voice draws. Swapping
// the reader's sample for an identical copy makes it start over at that frame.
TEST(GrainCloud, StartingOverAnywhereChangesNothing)
{
    struct Case
    {
        const char* name;
        float dens, size;
        bool sync;
        float rev, pitch;
    };
    const Case cases[] = {
        { "dense, every grain busy", 120.0f, 500.0f, false, 0.2f, 0.0f },
        { "synced, a spawn every eight frames", 24.0f, 40.0f, true, 0.5f, 12.0f },
        { "sparse short grains", 30.0f, 3.0f, false, 0.5f, 7.0f },
    };
    struct Run
    {
        std::vector<float> frames; // per frame: left, right and grains of A, then left and right of B
        uint32_t rngAtEnd = 0;
    };
    const auto looped = roughSample(30000, 2, 2, 3000, 27000);
    const auto twin = copyOf(looped);
    const auto other = roughSample(25000, 1, 3);
    const auto run = [&](const Case& c, int swapEvery) {
        sg::Params params;
        params.gDens = c.dens;
        params.gSize = c.size;
        params.gSync = c.sync;
        params.gRev = c.rev;
        params.gPitch = c.pitch;
        params.gQuant = false;
        sg::Rng rng { 4242u };
        sg::SlotReader a, b;
        a.sample = looped.get();
        b.sample = other.get();
        a.setup(graniSlot(0.3f), kRate, rng);
        b.setup(graniSlot(0.6f), kRate, rng);
        Run out;
        for (int frame = 0; frame < 6000; ++frame)
        {
            if (swapEvery > 0 && frame % swapEvery == 0)
                a.sample = a.sample == looped.get() ? twin.get() : looped.get();
            float l = 0.0f, r = 0.0f;
            a.cloud(l, r, 1.13, params, rng, 0.0f, 5.0);
            out.frames.insert(out.frames.end(), { l, r, (float) a.grainsOn });
            b.cloud(l, r, 0.9, params, rng, 0.0f, 5.0);
            out.frames.insert(out.frames.end(), { l, r });
        }
        out.rngAtEnd = rng.x;
        return out;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Run steady = run(c, 0);
        for (int swapEvery : { 1, 7, 64, 97 })
        {
            const Run moved = run(c, swapEvery);
            EXPECT_EQ(moved.rngAtEnd, steady.rngAtEnd) << swapEvery;
            EXPECT_TRUE(moved.frames == steady.frames) << swapEvery;
        }
    }
}

// Classico with a grain mix: after the playhead has ended, no grain starts and the reader is
// done on the very frame its last grain sounds for the last time.
TEST(GrainCloud, MixedReaderIsDoneWithItsLastGrain)
{
    auto s = std::make_shared<sg::Sample>();
    s->frames = 3000;
    s->sampleRate = kRate;
    s->loopStart = 100; // the grains wrap inside it and never run out of sound
    s->loopEnd = 2900;
    s->data.assign(3000, (int16_t) 8000);
    sg::Params params;
    params.gDens = 40.0f;
    params.gSize = 200.0f;
    params.gSpread = 0.0f;
    params.gRev = 0.0f;
    sg::Tempo tempo;
    sg::Rng rng { 5u };
    sg::SlotReader reader;
    reader.sample = s.get();
    sg::SlotP slot;
    slot.Loop = 1; // one shot: the playhead ends at the end of the sample
    reader.setup(slot, kRate, rng);

    int doneAt = -1, lastSound = -1, doneTooSoon = 0;
    for (int k = 0; k < 20000; ++k)
    {
        float l = 0.0f, r = 0.0f;
        reader.tick(l, r, 1.0, params, tempo, rng, 0.0f, 0.0, 0.5f);
        if (l != 0.0f)
            lastSound = k;
        if (reader.isDone() && doneAt < 0)
            doneAt = k;
        if (doneAt >= 0 && l != 0.0f && k > doneAt)
            ++doneTooSoon;
    }
    EXPECT_GT(lastSound, 3000 + 9000); // grains outlive the playhead by most of their length
    EXPECT_EQ(doneAt, lastSound);
    EXPECT_EQ(doneTooSoon, 0);
}
