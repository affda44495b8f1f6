/*
 * Checks how a key map orders its samples, how it picks one for a note, and how a sample is read
 * between its frames. The maps are built by hand, and index() has to run before pick() because it
 * puts the samples in note order. pick() first settles on the root nearest in the direction that
 * spread asks for, then on a take by velocity range, rank and the random number. The reading tests
 * use ramps and constant levels, whose interpolated values can be worked out on paper.
 */
#include "engine/Sample.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
sg::SamplePtr sampleAt(int note, int velLo = 1, int velHi = 127, int rank = 0, std::string name = {})
{
    auto s = std::make_shared<sg::Sample>();
    s->note = note;
    s->velLo = velLo;
    s->velHi = velHi;
    s->rank = rank;
    s->name = std::move(name);
    return s;
}

sg::KeyMap mapOf(std::initializer_list<sg::SamplePtr> samples)
{
    sg::KeyMap m;
    m.samples = samples;
    m.index();
    return m;
}

// A ramp whose frame k holds k*100 on the left and -k*100 on the right.
sg::Sample rampSample(int channels, int frames)
{
    sg::Sample s;
    s.channels = channels;
    s.frames = frames;
    // A scale of 1 makes read() return the stored integers, so expected values are plain multiples
    // of 100. The ramp fits int16_t up to frame 327.
    s.scale = 1.0f;
    for (int k = 0; k < frames; ++k)
    {
        s.data.push_back((int16_t) (k * 100));
        if (channels == 2)
            s.data.push_back((int16_t) (-k * 100));
    }
    return s;
}
} // namespace

TEST(SampleRecord, FreshSampleDefaults)
{
    const sg::Sample s;
    EXPECT_EQ(s.loopStart, -1);
    EXPECT_EQ(s.loopEnd, -1);
    EXPECT_EQ(s.noteOff, -1);
    EXPECT_EQ(s.xfade, 0);
    EXPECT_EQ(s.startOffset, 0);
    EXPECT_EQ(s.index, -1);
    EXPECT_EQ(s.velLo, 1);
    EXPECT_EQ(s.velHi, 127);
    EXPECT_EQ(s.rank, 0);
    EXPECT_EQ(s.layers, 1);
    EXPECT_EQ(s.note, 60);
    EXPECT_FLOAT_EQ(s.scale, 1.0f / 32767.0f);
}

TEST(KeyMapIndex, StableByNoteAndNumbered)
{
    struct Case
    {
        std::vector<int> notes;
        std::string expectedOrder;
    };
    // Letters follow the order of insertion. In the first case B and D have note 60 and A and C
    // have 64, so a stable sort gives BDAC; an unstable one could swap equals.
    const Case cases[] = {
        { { 64, 60, 64, 60 }, "BDAC" },
        { { 64, 60, 64, 62 }, "BDAC" },
        { {}, "" },
        { { 5 }, "A" },
    };
    for (const auto& c : cases)
    {
        sg::KeyMap m;
        for (size_t i = 0; i < c.notes.size(); ++i)
            m.samples.push_back(sampleAt(c.notes[i], 1, 127, 0, std::string(1, char('A' + i))));
        m.index();
        std::string order;
        for (size_t i = 0; i < m.samples.size(); ++i)
        {
            order += m.samples[i]->name;
            EXPECT_EQ(m.samples[i]->index, (int) i);
        }
        EXPECT_EQ(order, c.expectedOrder);
    }
}

TEST(KeyMapPick, ZoneDistanceAndVelocityRules)
{
    const auto low = sampleAt(48, 1, 127, 0, "low");
    const auto mid = sampleAt(60, 1, 127, 0, "mid");
    const auto high = sampleAt(72, 1, 127, 0, "high");
    const auto map = mapOf({ low, mid, high });

    const auto soft = sampleAt(66, 1, 63, 0, "soft");
    const auto loud = sampleAt(66, 64, 126, 0, "loud");
    const auto layered = mapOf({ soft, loud });

    const auto below = sampleAt(62, 1, 127, 0, "below");
    const auto above = sampleAt(66, 1, 127, 0, "above");
    // Added with the higher root first, so the expected lower root cannot come from the order of
    // insertion.
    const auto equalDistance = mapOf({ above, below });

    struct Case
    {
        const sg::KeyMap* map;
        int note, velocity, spread;
        std::string expected;
    };
    const Case cases[] = {
        { &map, 61, 100, 0, "high" },         // roots at or above the note only
        { &map, 61, 100, 2, "mid" },          // roots at or below only
        { &map, 61, 100, 1, "mid" },          // nearest of all
        { &map, 80, 100, 0, "high" },         // nothing above: nearest of every root
        { &map, 20, 100, 2, "low" },          // nothing below: nearest of every root
        { &layered, 66, 30, 1, "soft" },
        { &layered, 66, 100, 1, "loud" },
        { &layered, 66, 127, 1, "loud" },     // no range holds 127: middle 95 beats 32
        { &equalDistance, 64, 100, 1, "below" }, // equal distance: lower root first
    };
    for (const auto& c : cases)
    {
        const auto* s = c.map->pick(c.note, c.velocity, 0, 0, c.spread);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, c.expected) << "note " << c.note << " vel " << c.velocity << " spread " << c.spread;
    }
}

TEST(KeyMapPick, EmptyAndSingleSampleMaps)
{
    const sg::KeyMap empty;
    EXPECT_EQ(empty.pick(60, 100, 0, 0, 1), nullptr);

    // The sole sample must be returned whatever the note, velocity, variation or spread, even for
    // velocities 1 and 127 outside its range of 10 to 20.
    const auto only = mapOf({ sampleAt(40, 10, 20) });
    for (int spread = 0; spread < 3; ++spread)
        for (int note : { 0, 40, 127 })
            for (int vel : { 1, 15, 127 })
                EXPECT_EQ(only.pick(note, vel, 12345u, 2, spread), only.samples[0].get());
}

TEST(KeyMapPick, OnlyFirstSixtyFourCandidatesCount)
{
    sg::KeyMap m;
    for (int i = 0; i < 70; ++i)
        m.samples.push_back(sampleAt(60, 1, 127, i));
    m.index();
    // Every rank-ordered window position clamps inside the first 64 samples.
    for (uint32_t r = 0; r < 2000; ++r)
    {
        // The multiplier spreads the small counter over 32 bits, with harmless unsigned wrap. The
        // last fitting position among the first 64 is 63, so variation 3 gives a window of 60 to
        // 66, clamped back to 63.
        const auto* s = m.pick(60, 100, r * 2654435761u, 3, 1);
        EXPECT_LT(s->rank, 64);
    }
    // With no variation, the first sample whose range fits wins.
    EXPECT_EQ(m.pick(60, 100, 0, 0, 1)->rank, 0);
}

TEST(KeyMapPick, VariationWindowIsClampedAndUniform)
{
    const auto map = mapOf({ sampleAt(60, 1, 127, 2, "r2"), sampleAt(60, 1, 127, 0, "r0"), sampleAt(60, 1, 127, 1, "r1") });
    // Every take fits; the last fitting position in rank order is 2 (rank 2).
    // Window 0..4 around k=2 with variation 2: positions 0,1,2,3,4 -> clamped 0,1,2,2,2.
    std::map<std::string, int> counts;
    // The window has 2 x 2 + 1 = 5 positions, so the random values 0 to 4 land on each one once
    // and the counts are exact, not statistical.
    for (uint32_t r = 0; r < 5; ++r)
        counts[map.pick(60, 100, r, 2, 1)->name]++;
    EXPECT_EQ(counts["r0"], 1);
    EXPECT_EQ(counts["r1"], 1);
    EXPECT_EQ(counts["r2"], 3);

    // The fitting take at position 0: the window -2..2 piles 3 of 5 on the first take.
    const auto fitFirst = mapOf({ sampleAt(60, 1, 127, 0, "fit"), sampleAt(60, 1, 1, 1, "x"), sampleAt(60, 1, 1, 2, "y") });
    counts.clear();
    for (uint32_t r = 0; r < 5; ++r)
        counts[fitFirst.pick(60, 100, r, 2, 1)->name]++;
    EXPECT_EQ(counts["fit"], 3);
    // Takes x and y accept velocity 1 alone, yet are picked at velocity 100: the window moves
    // along the rank order without checking the ranges again.
    EXPECT_EQ(counts["x"], 1);
    EXPECT_EQ(counts["y"], 1);
}

TEST(KeyMapPick, AllocatesNothing)
{
    sg::KeyMap m;
    // Roots fill 60 to 71 with about ten takes each. The low velocity is at most 64 and the high
    // one at least 64, so no range is inverted.
    for (int i = 0; i < 128; ++i)
        m.samples.push_back(sampleAt(i % 12 + 60, 1 + i % 64, 64 + i % 63, i % 5));
    m.index();
    // Created after the map is built, so the allocations of the setup are not counted.
    qztest::AllocationCounter counter;
    const sg::Sample* last = nullptr;
    // Notes run from 0 to 127 and spread through its three values, so the fallbacks for notes
    // beyond the roots are covered too.
    for (uint32_t r = 0; r < 1000; ++r)
        last = m.pick((int) (r % 128), 1 + (int) (r % 127), r, (int) (r % 4), (int) (r % 3));
    EXPECT_NE(last, nullptr);
    EXPECT_EQ(counter.count(), 0);
}

TEST(SampleRead, InterpolationAndEdges)
{
    const auto mono = rampSample(1, 8);
    const auto stereo = rampSample(2, 8);
    struct Case
    {
        double position;
        float expectedLeft;
    };
    // Inside the ramp Catmull-Rom reproduces the line exactly; frames outside read as 0.
    const Case cases[] = {
        { 3.0, 300.0f },
        { 3.5, 350.0f },
        { 2.25, 225.0f },
        { 0.0, 0.0f },
        { 7.0, 700.0f },
        { 8.0, 0.0f },
        { -2.0, 0.0f },
        { 100.0, 0.0f },
    };
    for (const auto& c : cases)
    {
        // Starting from -1 exposes a read that leaves its outputs unwritten, since the positions
        // outside the sample expect 0.
        float l = -1, r = -1;
        mono.read(c.position, l, r);
        EXPECT_NEAR(l, c.expectedLeft, 1e-3) << c.position;
        EXPECT_EQ(l, r) << "mono gives both sides alike";
        stereo.read(c.position, l, r);
        EXPECT_NEAR(l, c.expectedLeft, 1e-3) << c.position;
        EXPECT_NEAR(r, -c.expectedLeft, 1e-3) << c.position;
    }
}

TEST(SampleRead, FadesSmoothlyOutsideTheSample)
{
    sg::Sample s;
    s.channels = 1;
    s.frames = 16;
    s.scale = 1.0f / 32767.0f;
    // A constant level of 16384 / 32767, about 0.5, so a hard cut at either edge would be a jump
    // ten times the 0.05 allowed below.
    s.data.assign(16, 16384);
    float prev = 0, l = 0, r = 0;
    // Halfway between frames -2 and -1 the one real frame in reach is frame 0, with the
    // Catmull-Rom weight -1/16, which gives about -0.031.
    s.read(-1.5, l, r);
    EXPECT_LT(std::abs(l), 0.3f);
    // Stepping across the start and the end changes the level gradually, never by a jump.
    for (double p = -2.0; p <= 18.0; p += 0.05)
    {
        s.read(p, l, r);
        EXPECT_LT(std::abs(l - prev), 0.05f) << p;
        prev = l;
    }
    // Halfway past the last frame, the weights 9/16 and -1/16 fall on real frames and the rest on
    // zeros, giving about 0.25.
    s.read(s.frames - 0.5, l, r);
    EXPECT_GT(l, 0.0f);
    EXPECT_LT(l, 0.5f);
}
