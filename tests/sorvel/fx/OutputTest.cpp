// The anti-hiss expander and the output stage: gains below the threshold, the limiter's
// ceiling and knee, master gain, width, mono fold and what the editor reads.
#include "FxTestUtil.h"
#include "sorvel/fx/AntiHiss.h"
#include "sorvel/fx/OutputStage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fxtest;

namespace
{
constexpr double sr = 48000.0;

// Feeds 3 s of a constant, whose absolute value is its level: -66 dB is about 0.0005. It returns
// the stage's gain rather than the output, so the tiny signal needs no division.
float settledAntiHissGain(float inputDb, float thresholdDb)
{
    sg::AntiHiss h;
    h.prepare(sr);
    Stereo dc(3 * 48000, std::pow(10.0f, inputDb / 20.0f));
    h.process(dc.l.data(), dc.r.data(), (int) dc.size(), { true, thresholdDb });
    return h.currentGain();
}

// Prepares the stage with the settings a test starts from, so the gain begins settled. run takes
// its input by value and leaves the caller's signal intact, while the stage keeps its state
// between runs.
struct Output
{
    std::unique_ptr<qzsg::OutputStage> stage = std::make_unique<qzsg::OutputStage>();
    explicit Output(qzsg::OutputStage::Settings s = {}) { stage->prepare(sr, s); }
    Stereo run(Stereo in, const qzsg::OutputStage::Settings& s, bool mono = false)
    {
        stage->process(in.l.data(), in.r.data(), (int) in.size(), s, mono);
        return in;
    }
};
} // namespace

TEST(AntiHiss, GainBelowTheThreshold)
{
    // With a steady level the envelope settles on it: (level / threshold)^3, floored at -60 dB.
    struct Case
    {
        float belowDb, gain;
    };
    // The cube turns each dB below the threshold into 3 dB of cut: 5 dB below gives -15 dB or
    // 0.178, and 20 dB below already reaches the floor. At or above the threshold the gain is 1.
    for (const Case c : { Case { -10.0f, 0.0316228f }, Case { -20.0f, 0.001f }, Case { -40.0f, 0.001f },
                          Case { -5.0f, 0.177828f }, Case { 0.0f, 1.0f }, Case { 6.0f, 1.0f } })
        EXPECT_NEAR(settledAntiHissGain(-66.0f + c.belowDb, -66.0f), c.gain, c.gain * 0.01f) << c.belowDb;
}

TEST(AntiHiss, OffKeepsItsStateAndLoudSoundOpensQuickly)
{
    sg::AntiHiss h;
    h.prepare(sr);
    // 1e-5 is -100 dB, 34 dB under the threshold, deep enough to close the gain to its floor.
    Stereo quiet(48000, 1e-5f);
    h.process(quiet.l.data(), quiet.r.data(), (int) quiet.size(), { true, -66.0f });
    const float closed = h.currentGain();
    EXPECT_LT(closed, 0.01f);

    Stereo loud(480, 0.5f);
    h.process(loud.l.data(), loud.r.data(), (int) loud.size(), { false, -66.0f });
    // While off, the stage must neither move its gain nor touch the samples, so the same loud
    // block can be used again below.
    EXPECT_EQ(h.currentGain(), closed);
    EXPECT_EQ(loud.l[479], 0.5f);

    // Gain opening has a 1.5 ms time constant: after 10 ms it is nearly open.
    h.process(loud.l.data(), loud.r.data(), (int) loud.size(), { true, -66.0f });
    EXPECT_GT(h.currentGain(), 0.99f);
}

TEST(OutputStage, LimiterCeilingAndKnee)
{
    struct Case
    {
        float limitDb, in, out;
    };
    const float tanh1 = std::tanh(1.0f);
    // Up to 0.89 of the ceiling a sample passes unchanged; above it the excess bends through a
    // tanh scaled by 0.11. An input of 1.0 is 0.11 over, so it gives 0.89 + 0.11 * tanh(1), about
    // 0.974. The knee scales with the ceiling: at -6 dB it sits near 0.446, so 0.2 still passes.
    const Case cases[] {
        { 0.0f, 1.0f, 0.89f + 0.11f * tanh1 },  { 0.0f, -1.0f, -(0.89f + 0.11f * tanh1) },
        { 0.0f, 0.8f, 0.8f },                   { 0.0f, 0.89f, 0.89f },
        { 0.0f, 100.0f, 1.0f },             { -6.0f, 0.2f, 0.2f },
        { -6.0f, 0.5011872f, 0.5011872f * (0.89f + 0.11f * tanh1) },
    };
    for (const auto& c : cases)
    {
        qzsg::OutputStage::Settings s;
        s.limitDb = c.limitDb;
        Output o(s);
        const auto out = o.run(Stereo(8, c.in), s);
        EXPECT_NEAR(out.l[7], c.out, 1e-5f) << c.limitDb << " dB, " << c.in;
        EXPECT_LE(std::abs(out.l[7]), qzsg::OutputStage::gainOfDb(c.limitDb)) << "never beyond the ceiling";
    }
}

TEST(OutputStage, MasterGainRampsOverFiftyMilliseconds)
{
    qzsg::OutputStage::Settings s;
    s.limitDb = 0.0f;
    s.masterDb = -36.0f;
    Output o(s);
    auto out = o.run(Stereo(16, 1.0f), s);
    EXPECT_NEAR(out.l[0], std::pow(10.0f, -1.8f), 1e-6f) << "prepared at the gain: no ramp";

    s.masterDb = -6.0f;
    // The low input keeps the output far under the limiter's knee, so output over input is the
    // master gain alone.
    out = o.run(Stereo(4800, 0.01f), s);
    const float from = std::pow(10.0f, -1.8f), to = std::pow(10.0f, -0.3f);
    // 50 ms is 2400 samples, so index 1199 ends the first half. The ramp is linear in gain, not in
    // dB: halfway from 0.0158 to 0.501 is about 0.259, where a ramp in dB would stand near 0.089.
    EXPECT_NEAR(out.l[1199] / 0.01f, from + (to - from) * 0.5f, 1e-3f);
    EXPECT_NEAR(out.l[2399] / 0.01f, to, 1e-5f);
    EXPECT_NEAR(out.l[4799] / 0.01f, to, 1e-5f);
}

TEST(OutputStage, WidthMonoFoldPeaksAndRing)
{
    struct Case
    {
        float width;
        bool mono;
        float left, right; // output for an input of (0.4, 0.0)
    };
    // Width scales the side around the mid. An input of (0.4, 0) has mid 0.2 and side 0.2, so
    // width 2 gives 0.2 + 0.4 and 0.2 - 0.4. The mono row's right value is not checked.
    for (const Case c : { Case { 1.0f, false, 0.4f, 0.0f }, Case { 0.0f, false, 0.2f, 0.2f },
                          Case { 2.0f, false, 0.6f, -0.2f }, Case { 1.0f, true, 0.2f, 0.0f } })
    {
        qzsg::OutputStage::Settings s;
        s.limitDb = 0.0f;
        s.width = c.width;
        Output o(s);
        Stereo in(100);
        std::fill(in.l.begin(), in.l.end(), 0.4f);
        const auto out = o.run(in, s, c.mono);
        EXPECT_NEAR(out.l[50], c.left, 1e-6f) << c.width << (c.mono ? " mono" : "");
        if (! c.mono)
        {
            EXPECT_NEAR(out.r[50], c.right, 1e-6f) << c.width;
        }
        // Peaks and ring are taken before the mono fold.
        EXPECT_NEAR(o.stage->outPeak[0].load(), c.mono ? 0.4f : std::abs(c.left), 1e-6f);
        EXPECT_EQ(o.stage->outRingWrite.load(), 100);
        // The ring stores the average of both channels, one value per frame. Width leaves that
        // average at 0.2, as (0.6 - 0.2) / 2 shows.
        EXPECT_NEAR(o.stage->outRing[99], c.mono ? 0.2f : (c.left + c.right) * 0.5f, 1e-6f);
    }
}

TEST(OutputStage, EmptyBlockClearsPeaksAndLeavesTheRing)
{
    Output o;
    o.run(Stereo(10, 0.5f), {});
    EXPECT_GT(o.stage->outPeak[0].load(), 0.4f);
    o.run(Stereo(0), {});
    // With no frames to measure, the peak must drop to zero instead of holding the last block's
    // value.
    EXPECT_EQ(o.stage->outPeak[0].load(), 0.0f);
    EXPECT_EQ(o.stage->outRingWrite.load(), 10);
}

// Samples that are not finite (from any stage before) leave as silence at every width, and the
// finite samples around them pass as they would alone.
TEST(OutputStage, SamplesThatAreNotFiniteLeaveAsSilence)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Covers one bad channel, two bad ones and opposite infinities, whose sum would be NaN.
    const struct
    {
        float l, r;
    } bad[] = { { inf, 0.2f }, { -inf, inf }, { nan, nan }, { 0.2f, -inf }, { nan, 0.3f } };
    for (const float width : { 0.0f, 1.0f, 2.0f })
        for (const auto& b : bad)
        {
            SCOPED_TRACE(testing::Message() << "width " << width << ", " << b.l << " / " << b.r);
            qzsg::OutputStage::Settings s;
            s.width = width;
            // Both stages start alike and differ in one input frame, so a bad value that lingered
            // in the state would show in the frames after it.
            Output clean(s), damaged(s);
            Stereo in(64, 0.25f);
            auto hit = in;
            hit.l[10] = b.l;
            hit.r[10] = b.r;
            const auto expected = clean.run(in, s);
            const auto out = damaged.run(hit, s);
            for (size_t i = 0; i < out.size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(out.l[i]) && std::isfinite(out.r[i])) << "sample " << i;
                if (i != 10)
                {
                    EXPECT_EQ(out.l[i], expected.l[i]);
                    EXPECT_EQ(out.r[i], expected.r[i]);
                }
            }
            // Only the bad channel counts as zero, and it does so before the width is applied:
            // (inf, 0.2) must leave exactly as (0, 0.2) would.
            const float finiteL = std::isfinite(b.l) ? b.l : 0.0f, finiteR = std::isfinite(b.r) ? b.r : 0.0f;
            Output alone(s);
            Stereo one(1);
            one.l[0] = finiteL;
            one.r[0] = finiteR;
            // A fresh stage's first frame can stand for frame 10 because the stage is prepared at
            // these settings and no gain ramp is running.
            const auto single = alone.run(one, s);
            EXPECT_EQ(out.l[10], single.l[0]);
            EXPECT_EQ(out.r[10], single.r[0]);
        }
}
