// Glitch, distortion, tremolo and chorus, each measured on synthetic input.
#include "FxTestUtil.h"
#include "sorvel/fx/Distortion.h"
#include "sorvel/fx/Glitch.h"
#include "sorvel/fx/StereoChorus.h"
#include "sorvel/fx/Tremolo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace fxtest;

namespace
{
constexpr double sr = 48000.0;

// A ramp makes every replayed sample tell where it came from.
Stereo ramp(size_t n)
{
    Stereo s(n);
    for (size_t i = 0; i < n; ++i)
        s.l[i] = s.r[i] = (float) i * 1e-5f;
    return s;
}
} // namespace

TEST(Glitch, WithoutProbabilityTheSignalPassesUntouched)
{
    sg::Glitch g;
    g.prepare(sr);
    sg::Glitch::Settings s;
    s.on = true;
    s.probability = 0.0f;
    auto in = sine(48000, 440.0, sr);
    auto out = in;
    runBlocks(out, 512, [&](float* l, float* r, int n, size_t start) { g.process(l, r, n, s, { 120.0, (double) start / 24000.0 }); });
    EXPECT_EQ(out.l, in.l);
    EXPECT_EQ(out.r, in.r);
}

TEST(Glitch, ReplaysTheSliceJustPlayedForwardsBackwardsOrSlowingToAHalt)
{
    // 120 BPM at 48 kHz: a 1/16 grid step and slice are 6000 samples each. Each case gives
    // the source of the sample p into a step that started at sample 'step'.
    struct Case
    {
        const char* what;
        float reverse, stop;
        std::function<double(double step, double p)> source;
    };
    const Case cases[] {
        { "forwards", 0.0f, 0.0f, [](double step, double p) { return step - 6000.0 + p; } },
        { "reversed", 1.0f, 0.0f, [](double step, double p) { return step - 1.0 - p; } },
        // The rate falls linearly from 1 to 0 over the step: offset p - p(p - 1) / 2T.
        { "tape stop", 0.0f, 1.0f, [](double step, double p) { return step - 6000.0 + p - p * (p - 1.0) / 12000.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sg::Glitch g;
        g.prepare(sr);
        sg::Glitch::Settings s;
        s.on = true;
        s.probability = 1.0f;
        s.stutter = s.pitch = 0.0f;
        s.reverse = c.reverse;
        s.stop = c.stop;
        s.mix = 1.0f;
        auto out = ramp(30000);
        const auto in = out;
        runBlocks(out, 256, [&](float* l, float* r, int n, size_t start) { g.process(l, r, n, s, { 120.0, (double) start / 24000.0 }); });

        // Mid-step, with the mix envelope settled and away from the 2 ms edge fades.
        for (size_t i : { 15000u, 16000u, 20000u })
        {
            const size_t step = i / 6000 * 6000;
            const double source = c.source((double) step, (double) (i - step));
            EXPECT_NEAR(out.l[i], (float) source * 1e-5f, 2e-5f) << i;
        }
    }
}

TEST(Glitch, StutterSegmentsAreHalvesQuartersOrEighthsButNeverBelow64Samples)
{
    // "1/64" at 400 BPM and 48 kHz is a 450-sample slice: its eighth would be 56.25.
    sg::Glitch g;
    g.prepare(sr);
    sg::Glitch::Settings s;
    s.on = true;
    s.probability = 1.0f;
    s.stutter = 1.0f;
    s.gridDivision = 0;
    s.sliceDivision = 0;
    std::set<double> seen;
    Stereo buf(64);
    const double beatsPerSample = 400.0 / 60.0 / sr;
    for (int block = 0; block < 400; ++block)
    {
        g.process(buf.l.data(), buf.r.data(), 64, s, { 400.0, block * 64 * beatsPerSample });
        seen.insert(g.segmentLength());
    }
    EXPECT_EQ(seen, (std::set<double> { 64.0, 112.5, 225.0 }));
}

TEST(Distortion, CurvesAtKnownPoints)
{
    struct Case
    {
        int mode;
        float y, expected;
    };
    const Case cases[] {
        { sg::Distortion::tapeMode, 1.0f, 0.6094212f },   { sg::Distortion::tapeMode, -2.0f, -0.8782356f },
        { sg::Distortion::valveMode, 1.0f, 0.6321206f },  { sg::Distortion::valveMode, -1.0f, -0.5595909f },
        { sg::Distortion::fuzzMode, 0.2f, 0.6196055f },   { sg::Distortion::fuzzMode, 1.0f, 1.0598994f },
        { sg::Distortion::foldMode, 1.0f, 0.5226872f },   { sg::Distortion::foldMode, 30.0f, 0.5920735f },
        { sg::Distortion::bitMode, 0.5f, 0.4621172f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(sg::Distortion::shape(c.mode, c.y), c.expected, 2e-6f) << "mode " << c.mode << " at " << c.y;
}

TEST(Distortion, MixZeroLeavesTheSignalAndFullDriveStaysBounded)
{
    for (int mode = 0; mode <= 4; ++mode)
    {
        sg::Distortion d;
        d.prepare(sr);
        sg::Distortion::Settings s;
        s.on = true;
        s.mode = mode;
        s.mix = 0.0f;
        auto in = sine(4800, 220.0, sr, 0.9f);
        auto out = in;
        d.process(out.l.data(), out.r.data(), (int) out.size(), s);
        EXPECT_EQ(out.l, in.l) << mode;

        s.mix = 1.0f;
        s.drive = 1.0f;
        d.process(out.l.data(), out.r.data(), (int) out.size(), s);
        EXPECT_LT(peak(out.l), 1.5f) << mode;
        EXPECT_GT(peak(out.l), 0.05f) << mode;
    }
}

TEST(Distortion, BitModeHoldsEachCapturedValueForDriveTimesTwelvePlusOneSamples)
{
    // On a ramp each capture is a step up; between captures the open tone filter only settles,
    // its changes shrinking sample by sample.
    sg::Distortion d;
    d.prepare(sr);
    sg::Distortion::Settings s;
    s.on = true;
    s.mode = sg::Distortion::bitMode;
    s.drive = 0.5f; // H = 6: a new value every 7 samples
    s.tone = 1.0f;
    Stereo out(700);
    for (size_t i = 0; i < out.size(); ++i)
        out.l[i] = out.r[i] = (float) i * 3e-4f;
    d.process(out.l.data(), out.r.data(), (int) out.size(), s);
    int jumps = 0;
    for (size_t i = 101; i < 700; ++i)
    {
        const float step = out.l[i] - out.l[i - 1], before = out.l[i - 1] - out.l[i - 2];
        if (step > 1e-6f && step > 2.0f * std::abs(before))
            ++jumps;
    }
    EXPECT_NEAR(jumps, 599 / 7, 2);
}

TEST(Tremolo, DepthRateShapeAndStereoPhase)
{
    // 120 BPM, "1/4" (one beat): a 24000-sample period at 48 kHz, on a constant input of 1.
    struct Case
    {
        int shape;
        float depth, stereo;
        size_t at;
        float left, right;
    };
    const Case cases[] {
        { sg::Tremolo::sineShape, 1.0f, 0.0f, 0, 1.0f, 1.0f },
        { sg::Tremolo::sineShape, 1.0f, 0.0f, 12000, 0.0f, 0.0f },
        { sg::Tremolo::sineShape, 1.0f, 1.0f, 12000, 0.0f, 1.0f },
        { sg::Tremolo::sineShape, 0.5f, 0.0f, 12000, 0.5f, 0.5f },
        { sg::Tremolo::sineShape, 1.0f, 0.0f, 6000, 0.5f, 0.5f },
        { sg::Tremolo::sineShape, 1.0f, 0.0f, 36000, 0.0f, 0.0f },
        { sg::Tremolo::rampShape, 1.0f, 0.0f, 6000, 0.75f, 0.75f },
        { sg::Tremolo::rampShape, 1.0f, 0.5f, 6000, 0.75f, 0.5f },
        { sg::Tremolo::squareShape, 1.0f, 0.0f, 11000, 1.0f, 1.0f },
        { sg::Tremolo::squareShape, 1.0f, 0.0f, 23000, 0.0f, 0.0f },
        { sg::Tremolo::sineShape, 0.0f, 1.0f, 12000, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        sg::Tremolo t;
        sg::Tremolo::Settings s;
        s.on = true;
        s.division = 10;
        s.shape = c.shape;
        s.depth = c.depth;
        s.stereo = c.stereo;
        Stereo out(48000, 1.0f);
        runBlocks(out, 480, [&](float* l, float* r, int n, size_t start) { t.process(l, r, n, s, { 120.0, (double) start / 24000.0 }, sr); });
        EXPECT_NEAR(out.l[c.at], c.left, 1e-3f) << "shape " << c.shape << " at " << c.at;
        EXPECT_NEAR(out.r[c.at], c.right, 1e-3f) << "shape " << c.shape << " at " << c.at;
    }
}

TEST(Chorus, MixZeroIsExactlyDryAndDepthZeroPassesLowTones)
{
    auto chorus = std::make_unique<aw::StereoChorus>();
    chorus->prepare(sr);
    aw::StereoChorus::Settings s;
    s.on = true;
    s.mix = 0.0f;
    auto in = sine(9600, 150.0, sr);
    auto out = in;
    chorus->process(out.l.data(), out.r.data(), (int) out.size(), s);
    EXPECT_EQ(out.l, in.l);

    s.mix = 1.0f;
    s.depth = 0.0f;
    out = in;
    chorus->process(out.l.data(), out.r.data(), (int) out.size(), s);
    EXPECT_NEAR(rms(out.l, 4800, 9600) / rms(in.l, 4800, 9600), 1.0, 0.03);
}

TEST(Chorus, DepthSweepsTheDelay)
{
    // The same tone through a still and a swept chorus: the sweep moves the phase by many samples.
    const auto run = [](float depth) {
        auto chorus = std::make_unique<aw::StereoChorus>();
        chorus->prepare(sr);
        aw::StereoChorus::Settings s;
        s.on = true;
        s.mix = 1.0f;
        s.depth = depth;
        s.speed = 1.0f;
        auto out = sine(48000, 300.0, sr);
        chorus->process(out.l.data(), out.r.data(), (int) out.size(), s);
        return out;
    };
    const auto still = run(0.0f), swept = run(1.0f);
    double difference = 0.0;
    for (size_t i = 24000; i < 48000; ++i)
        difference += std::abs(still.l[i] - swept.l[i]);
    EXPECT_GT(difference / 24000.0, 0.05);
}

TEST(Chorus, InBetweenPointsRiseInOrderAtEveryDecimation)
{
    // A slow rising ramp must come out rising: in-between points in the wrong order would
    // make the output step back once per network step.
    for (double rate : { 96000.0, 132300.0, 176400.0 })
    {
        auto chorus = std::make_unique<aw::StereoChorus>();
        chorus->prepare(rate);
        aw::StereoChorus::Settings s;
        s.on = true;
        s.mix = 1.0f;
        s.depth = 0.0f;
        auto out = ramp(6000);
        chorus->process(out.l.data(), out.r.data(), (int) out.size(), s);
        int backwards = 0;
        for (size_t i = 1000; i < 6000; ++i)
            if (out.l[i] < out.l[i - 1])
                ++backwards;
        EXPECT_EQ(backwards, 0) << rate;
    }
}
