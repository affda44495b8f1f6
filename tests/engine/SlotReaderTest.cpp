// The reading modes on a ramp sample, whose value at a position is the position itself, so
// every frame shows where the reader is.
#include "EngineFixtures.h"

#include "engine/SlotReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace enginetest;

namespace
{
// Holds a reader together with what each tick needs. The reader has a plain pointer to the sample,
// so the rig keeps the shared pointer to hold the sample alive.
struct ReaderRig
{
    sg::SamplePtr sample;
    sg::SlotReader reader;
    sg::Params params;
    sg::Tempo tempo;
    sg::Rng rng { 12345u };

    explicit ReaderRig(sg::SamplePtr s, sg::SlotP slot = {}, double rate = 1.0) : sample(std::move(s))
    {
        reader.sample = sample.get();
        // Both rates get the same value; the Stretch test sets baseRate apart afterwards to tell
        // their roles from each other.
        reader.rate = reader.baseRate = rate;
        reader.setup(slot, kRate, rng);
    }

    float next(double pitch = 1.0)
    {
        float l = 0.0f, r = 0.0f;
        reader.tick(l, r, pitch, params, tempo, rng, 0.0f, 0.0, 0.0f);
        // The beat moves on after the tick, so the first frame is played at the tempo's starting
        // beat and synced steps begin with it.
        tempo.beat += 1.0 / tempo.samplesPerBeat;
        return l;
    }

    // Frames until the reader is done (limit when it never is).
    int framesUntilDone(int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            // Checked before playing, so the result is the number of frames played, and 0 for a
            // reader that is done from the start.
            if (reader.isDone())
                return i;
            next();
        }
        return limit;
    }
};

// Modes 0 to 4 are Classico, Stretch, Grani, Slice and Ritmo. Loop 0 follows the sample's recorded
// loop, 1 plays once, 2 loops the region and 3 picks its own loop. Direction 0 is forwards, 1
// backwards and 2 back and forth.
sg::SlotP slotWith(int mode, int loopMode = 0, int direction = 0, float start = 0.0f, float end = 1.0f)
{
    sg::SlotP p;
    p.Mode = mode;
    p.Loop = loopMode;
    p.Dir = direction;
    p.Start = start;
    p.End = end;
    return p;
}
} // namespace

TEST(SlotReader, RegionBoundsFromStartAndEnd)
{
    struct Case
    {
        int frames;
        float start, end;
        double wantStart, wantEnd;
    };
    // Start and end are fractions of the frame count, and the end goes no further than frames - 2.
    // For 100 frames from 0.9, the start is 90, and widening to 154 is cut back to 98.
    const Case cases[] = {
        { 1002, 0.0f, 1.0f, 0.0, 1000.0 },
        { 1002, 0.99f, 1.0f, 0.98 * 1002, 1000.0 },  // start limited to 0.98
        { 1002, 0.0f, 0.01f, 0.0, 64.0 },            // end limited to 0.02, then widened to 64 frames
        { 1002, 0.5f, 0.5f, 501.0, 565.0 },          // a region shorter than 64 frames is widened
        { 100, 0.9f, 1.0f, 90.0, 98.0 },             // widening stops at the sample's last frame
        { 50, 0.98f, 1.0f, 48.0, 48.0 },             // too short: start and end meet, never cross
        { 1, 0.5f, 1.0f, 0.0, 0.0 },
        { 0, 0.0f, 1.0f, 0.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        ReaderRig rig(rampSample(c.frames), slotWith(0, 0, 0, c.start, c.end));
        EXPECT_NEAR(rig.reader.start, c.wantStart, 1e-4) << c.frames << " " << c.start;
        EXPECT_NEAR(rig.reader.end, c.wantEnd, 1e-4) << c.frames << " " << c.end;
        EXPECT_LE(rig.reader.start, rig.reader.end);
    }
}

TEST(SlotReader, ClassicoPlaysTheRegionAtItsRateAndStops)
{
    ReaderRig rig(rampSample(1002), slotWith(0), 2.0);
    EXPECT_FLOAT_EQ(rig.next(), 0.0f);
    EXPECT_FLOAT_EQ(rig.next(), 2.0f);
    EXPECT_FLOAT_EQ(rig.next(1.5), 4.0f); // the pitch multiplies the step of this frame
    // Frame 4 is read before the head moves on by 2 x 1.5 = 3, so the pitch shows one frame later.
    EXPECT_FLOAT_EQ(rig.next(), 7.0f);
    // the playhead is at 9 after four frames; from there to the end at 1000 takes 496 more
    EXPECT_EQ(rig.framesUntilDone(2000), 496);
}

TEST(SlotReader, IndietroStartsAtTheEndAndIgnoresTheRecordedLoop)
{
    auto s = rampSample(1002);
    // This loop ends inside the region, so a forward reader would follow it; the backward one must
    // run through to the start.
    s->loopStart = 100;
    s->loopEnd = 900;
    ReaderRig rig(s, slotWith(0, 0, 1));
    EXPECT_FLOAT_EQ(rig.next(), 1000.0f);
    EXPECT_FLOAT_EQ(rig.next(), 999.0f);
    EXPECT_EQ(rig.framesUntilDone(5000) + 2, 1000); // frames 1000 down to 1
}

TEST(SlotReader, RecordedLoopOnlyWhenItEndsInsideTheRegion)
{
    auto s = rampSample(1002);
    s->loopStart = 200;
    s->loopEnd = 400;
    ReaderRig inside(s, slotWith(0));
    EXPECT_TRUE(inside.reader.sampleLoop);
    // These frames read positions 0 to 399, which leaves the head exactly on the loop end.
    for (int i = 0; i < 400; ++i)
        inside.next();
    EXPECT_FLOAT_EQ(inside.next(), 200.0f); // 400 wrapped back by the loop's 200 frames
    EXPECT_EQ(inside.framesUntilDone(5000), 5000);

    ReaderRig beyond(s, slotWith(0, 0, 0, 0.0f, 0.25f)); // end 250 < loopEnd - 2
    EXPECT_FALSE(beyond.reader.sampleLoop);
    EXPECT_EQ(beyond.framesUntilDone(5000), 250);

    ReaderRig oneShot(s, slotWith(0, 1));
    EXPECT_FALSE(oneShot.reader.sampleLoop);
}

// Slot B's wave blend can swap in a waveform that has no loop of its own while the reader still
// follows the old sample's loop: the reader must play on to the region's end, not spin forever.
TEST(SlotReader, SwappedSampleWithoutALoopEndsInsteadOfSpinning)
{
    auto looped = rampSample(1002);
    looped->loopStart = 200;
    looped->loopEnd = 400;
    auto plain = rampSample(1002); // no loop: loopStart = loopEnd = -1
    ReaderRig rig(looped, slotWith(0));
    ASSERT_TRUE(rig.reader.sampleLoop);
    // Puts the head at 300, inside the old loop, so the swap happens while the reader still relies
    // on it. About 700 frames then remain to the region's end.
    for (int i = 0; i < 300; ++i)
        rig.next();
    rig.reader.sample = plain.get();
    EXPECT_LT(rig.framesUntilDone(5000), 1000);
}

TEST(SlotReader, RegionLoops)
{
    ReaderRig loop(rampSample(10002), slotWith(0, 2));
    EXPECT_TRUE(loop.reader.loopOn);
    EXPECT_DOUBLE_EQ(loop.reader.loopXfade, 480.0); // 10 ms at 48 kHz, less than half the region

    ReaderRig autoLoop(rampSample(10002), slotWith(0, 3));
    // The loop starts at 45% of the 10000-frame region, and its crossfade is 35% of the remaining
    // 5500 frames: 0.35 x 5500 = 1925.
    EXPECT_DOUBLE_EQ(autoLoop.reader.loopStart, 4500.0);
    EXPECT_DOUBLE_EQ(autoLoop.reader.loopEnd, 10000.0);
    EXPECT_NEAR(autoLoop.reader.loopXfade, 1925.0, 1e-9);
    double p = 10000.5;
    int d = 1;
    autoLoop.reader.wrap(p, d);
    // The wrap lands past the crossfaded stretch, not on the loop start itself, and keeps the half
    // frame of overshoot so that the pitch stays even.
    EXPECT_NEAR(p, 4500.0 + 1925.0 + 0.5, 1e-9);
    EXPECT_EQ(autoLoop.framesUntilDone(30000), 30000);

    ReaderRig bounce(rampSample(202), slotWith(0, 2, 2));
    EXPECT_FALSE(bounce.reader.loopOn); // no region loop with "Avanti e indietro"
    float highest = 0.0f, lowestAfterTurn = 1e9f;
    for (int i = 0; i < 600; ++i)
    {
        const float v = bounce.next();
        highest = std::max(highest, v);
        // The head starts at 0, so the minimum is taken only after the turn at frame 200;
        // otherwise the first frame would satisfy the check without any return.
        if (i > 250)
            lowestAfterTurn = std::min(lowestAfterTurn, v);
    }
    EXPECT_FLOAT_EQ(highest, 200.0f);
    EXPECT_FLOAT_EQ(lowestAfterTurn, 0.0f);
    EXPECT_FALSE(bounce.reader.isDone());
}

TEST(SlotReader, FadesShapeTheRegion)
{
    sg::SlotP p = slotWith(0);
    // Fades are given in seconds, so dividing by the rate makes each 100 frames long. The checks
    // at 50 and 950 sit halfway through them, where the gain is 0.5.
    p.Fin = 100.0f / (float) kRate;
    p.Fout = 100.0f / (float) kRate;
    ReaderRig rig(rampSample(1002), p);
    std::vector<float> out;
    for (int i = 0; i < 1000; ++i)
        out.push_back(rig.next());
    EXPECT_FLOAT_EQ(out[50], 50.0f * 0.5f);
    EXPECT_FLOAT_EQ(out[500], 500.0f);
    EXPECT_FLOAT_EQ(out[950], 950.0f * 0.5f);
}

TEST(SlotReader, VeryShortSamplesPlayOnceWithoutBreaking)
{
    for (int frames : { 0, 1, 2, 3, 50, 65 })
        for (int m = 0; m <= 4; ++m)
            for (int lp = 0; lp <= 3; ++lp)
                for (int dr = 0; dr <= 2; ++dr)
                {
                    // A start of 0.98 leaves the narrowest region a slot can ask for, combined
                    // here with each mode, loop and direction.
                    ReaderRig rig(rampSample(std::max(frames, 0)), slotWith(m, lp, dr, 0.98f, 1.0f));
                    rig.params.gDens = 120.0f;
                    for (int i = 0; i < 3000; ++i)
                    {
                        const float v = rig.next();
                        ASSERT_TRUE(std::isfinite(v));
                        // The longest ramp here has 65 frames and ends at 64, so 70 leaves a
                        // little room and still catches a runaway sum of grains.
                        ASSERT_LE(std::abs(v), 70.0f);
                    }
                    // The region ends at frames - 2 at most, so below 66 frames it cannot reach
                    // the 64-frame minimum and loop modes 2 and 3 must stay off. That is why the
                    // Classico check below expects an end for them too.
                    if (frames < 66 && lp >= 2)
                    {
                        EXPECT_FALSE(rig.reader.loopOn) << frames;
                    }
                    if (m == 0 && dr != 2)
                    {
                        EXPECT_TRUE(rig.reader.isDone()) << frames << " loop " << lp << " dir " << dr;
                    }
                }
}

TEST(SlotReader, SliceByKeyWithoutTempo)
{
    struct Case
    {
        int noteOffset, slice;
    };
    // The eight slices are 1000 frames each, and the offset wraps round them in both directions:
    // -1 gives slice 7 and 9 gives slice 1.
    for (const Case c : { Case { 1, 1 }, Case { -1, 7 }, Case { 0, 0 }, Case { 9, 1 } })
    {
        auto s = rampSample(8002);
        ReaderRig rig(s);
        rig.params.slAuto = false;
        rig.reader.noteOffset = c.noteOffset;
        // The constructor has already set up a default slot; this second setup runs with the note
        // offset in place.
        rig.reader.setup(slotWith(3), kRate, rig.rng);
        rig.next();
        EXPECT_DOUBLE_EQ(rig.reader.sliceStart, 1000.0 * c.slice) << c.noteOffset;
        for (int i = 0; i < 5000; ++i)
            rig.next();
        EXPECT_DOUBLE_EQ(rig.reader.sliceStart, 1000.0 * c.slice) << "retriggered only at the voice start";
        EXPECT_TRUE(rig.reader.sliceDone);
    }
}

TEST(SlotReader, SliceOrders)
{
    auto sliceSequence = [](int order, int noteOffset) {
        ReaderRig rig(rampSample(4002));
        rig.params.slN = 4;
        rig.params.slOrder = order;
        rig.params.slDiv = 10; // one beat
        // One step per beat and 100 frames per beat make a new slice every 100 frames, so 900
        // frames show nine steps.
        rig.tempo.samplesPerBeat = 100.0;
        rig.reader.noteOffset = noteOffset;
        rig.reader.setup(slotWith(3), kRate, rig.rng);
        std::vector<int> slices;
        for (int i = 0; i < 900; ++i)
        {
            const bool newStep = i % 100 == 0;
            rig.next();
            if (newStep)
                slices.push_back((int) std::lround(rig.reader.sliceStart / 1000.0));
        }
        return slices;
    };
    // Back and forth over four slices is a cycle of six: 0 1 2 3 2 1. The note offset decides the
    // first step alone; step 1 then plays slice 1, step 4 slice 2 and step 6 slice 0.
    EXPECT_EQ(sliceSequence(2, 3), (std::vector<int> { 3, 1, 2, 3, 2, 1, 0, 1, 2 }));
    // In plain order the offset carries on through the sequence: step 1 plays slice (2 + 1) mod 4
    // = 3.
    EXPECT_EQ(sliceSequence(0, 2), (std::vector<int> { 2, 3, 0, 1, 2, 3, 0, 1, 2 }));
}

TEST(SlotReader, RitmoHitsTheMaskWithAccentsAndGate)
{
    ReaderRig rig(rampSample(20002));
    rig.params.rtPat = 1; // "Uno si e uno no"
    rig.params.rtDiv = 4; // 1/16
    rig.params.rtGate = 0.5f;
    rig.tempo.samplesPerBeat = 24000.0; // 120 bpm at 48 kHz
    rig.reader.setup(slotWith(4), kRate, rig.rng);
    std::vector<int> hitSteps;
    std::vector<float> accents;
    int64_t openFrames = 0;
    for (int i = 0; i < 6000 * 16; ++i)
    {
        rig.next();
        // A hit loads the gate with 0.5 x 6000 = 3000 frames and the same tick takes one off, so
        // 2999 is seen once per hit.
        if (rig.reader.gateLeft == 3000 - 1) // a hit this frame: the gate count restarted
        {
            hitSteps.push_back((int) rig.reader.lastTick);
            accents.push_back(rig.reader.accent);
        }
        if (i < 6000 && rig.reader.gateOpen)
            ++openFrames;
    }
    EXPECT_EQ(hitSteps, (std::vector<int> { 0, 2, 4, 6, 8, 10, 12, 14 }));
    // Hits on whole beats, steps 0, 4, 8 and 12, have full level; those between them get 0.78.
    EXPECT_EQ(accents, (std::vector<float> { 1.0f, 0.78f, 1.0f, 0.78f, 1.0f, 0.78f, 1.0f, 0.78f }));
    EXPECT_EQ(openFrames, 3000 - 1); // 0.5 x 0.25 beat x 24000; closes on the frame the count runs out
}

TEST(SlotReader, StretchHeadFollowsTheSampleNotThePitch)
{
    ReaderRig rig(rampSample(30002), slotWith(1), 4.0);
    rig.reader.baseRate = 1.0;
    rig.params.stSpeed = 0.5f;
    for (int i = 0; i < 10000; ++i)
        rig.next(2.0);
    // The head moves by stSpeed x baseRate = 0.5 per frame, giving 5000 after 10000 frames; the
    // rate of 4 and the pitch of 2 must not affect it.
    EXPECT_NEAR(rig.reader.head, 5000.0, 1e-6);
    // Grains start a quarter of their length apart, so about four overlap, give or take one at the
    // edges.
    EXPECT_LE(rig.reader.grainsOn, 5);
    EXPECT_GE(rig.reader.grainsOn, 3);
}

TEST(SlotReader, StretchWithEveryGrainBusyStillRestartsTheSpawnCount)
{
    ReaderRig rig(rampSample(30002), slotWith(1));
    rig.params.stSize = 300.0f;
    // Grains this long cannot end during the one tick below, so none is free for a new start. The
    // count of active grains belongs to the reader and is set by hand to agree.
    for (auto& g : rig.reader.grains)
        g.begin(100000);
    rig.reader.grainsOn = sg::SlotReader::kGrains;
    rig.next();
    EXPECT_EQ(rig.reader.grainsOn, sg::SlotReader::kGrains);
    // The wait until the next grain is a quarter of its size, 0.3 x 48000 / 4 = 3600 frames, and
    // must restart even when nothing could be started.
    EXPECT_EQ(rig.reader.spawnLeft, (int) (0.3 * kRate) / 4);
}

TEST(SlotReader, GrainWindowPhasorMatchesTheHannCosine)
{
    sg::Grain g;
    g.begin(1000);
    double worst = 0.0;
    for (int age = 0; age < 1000; ++age)
    {
        const double exact = 0.5 - 0.5 * std::cos(2.0 * M_PI * age / 1000.0);
        worst = std::max(worst, std::abs(exact - g.window()));
        // The window is stepped along and not computed afresh, so rounding errors build up;
        // checking all 1000 ages covers the grain's end, where they have had longest to grow.
        g.advanceWindow();
    }
    EXPECT_LT(worst, 1e-6);
}
