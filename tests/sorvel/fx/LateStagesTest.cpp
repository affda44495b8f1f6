// Tone, lo-fi and tape stop, measured on synthetic input.
#include "FxTestUtil.h"
#include "sorvel/fx/LoFi.h"
#include "sorvel/fx/TapeStop.h"
#include "sorvel/fx/Tone.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace
{
constexpr double sr = 48000.0;

// Measures a fresh stage on the left channel, using only the second half second so the start-up is
// left out. The reference is a sine's RMS, its amplitude over the square root of two. That is
// exact only over whole cycles, which each frequency in the table gives: 60 Hz makes 30 cycles in
// 24000 samples.
double toneGainDb(float bassDb, float trebleDb, double hz)
{
    sg::Tone t;
    t.prepare(sr);
    const float amplitude = 0.05f; // small, where the sine and arcsine shaping are nearly linear
    auto out = sine(48000, hz, sr, amplitude);
    runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { t.process(l, r, n, { bassDb, trebleDb }); });
    return dB(rms(out.l, 24000, 48000) / (amplitude / std::sqrt(2.0)));
}

// Switched on with each effect amount at zero and the width neutral, so a test can raise one
// setting and measure it alone.
sg::LoFi::Settings cleanTape()
{
    sg::LoFi::Settings s;
    s.on = true;
    s.warm = s.tape = s.wow = s.flutter = s.hiss = s.degrade = 0.0f;
    s.width = 1.0f;
    return s;
}
} // namespace

TEST(Tone, BassAndTrebleShelves)
{
    struct Case
    {
        float bass, treble;
        double hz, low, high; // expected gain range in dB
    };
    // Each shelf is measured in its own band and far from it: 12 dB of bass must lift 60 Hz by 9
    // to 13 dB yet leave 12 kHz within 2 dB.
    const Case cases[] {
        { 12.0f, 0.0f, 60.0, 9.0, 13.0 },   { 12.0f, 0.0f, 12000.0, -2.0, 2.0 },
        { -12.0f, 0.0f, 60.0, -13.0, -8.0 }, { 0.0f, 12.0f, 14000.0, 8.0, 13.0 },
        { 0.0f, 12.0f, 80.0, -2.0, 2.0 },   { 0.0f, -12.0f, 14000.0, -13.0, -7.0 },
        { 0.1f, 0.0f, 1000.0, -1.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        const double g = toneGainDb(c.bass, c.treble, c.hz);
        EXPECT_GE(g, c.low) << "bass " << c.bass << " treble " << c.treble << " at " << c.hz;
        EXPECT_LE(g, c.high) << "bass " << c.bass << " treble " << c.treble << " at " << c.hz;
    }
}

TEST(Tone, FlatWithinAToleranceIsBitIdenticalAndLoudInputStaysWithinHalfPi)
{
    sg::Tone t;
    t.prepare(sr);
    auto in = sine(4800, 440.0, sr);
    auto out = in;
    // The bass is small but not zero, and the comparison is exact for each sample, so even
    // rounding in a filter would fail it.
    t.process(out.l.data(), out.r.data(), (int) out.size(), { 0.05f, 0.0f });
    EXPECT_EQ(out.l, in.l);

    auto loud = sine(4800, 3000.0, sr, 4.0f);
    t.process(loud.l.data(), loud.r.data(), (int) loud.size(), { 12.0f, 12.0f });
    // The bound is half pi as a float, the largest value an arcsine returns.
    EXPECT_LE(peak(loud.l), 1.5707964f);
}

TEST(LoFi, CleanSettingsPassATone)
{
    sg::LoFi f;
    f.prepare(sr);
    auto out = sine(9600, 200.0, sr);
    const auto in = out;
    f.process(out.l.data(), out.r.data(), (int) out.size(), cleanTape());
    // 200 Hz has 240 samples a cycle, so the window holds 20 whole cycles and a plain delay does
    // not change its RMS.
    EXPECT_NEAR(rms(out.l, 4800, 9600) / rms(in.l, 4800, 9600), 1.0, 0.01);
}

TEST(LoFi, LeftTapeRunsAtNinetySevenPercentOfTheRightsDelay)
{
    // Wow and flutter just on: the tape delay is about 5 ms, a bit shorter on the left.
    sg::LoFi f;
    f.prepare(sr);
    auto s = cleanTape();
    s.flutter = 0.002f;
    auto out = impulse(1000);
    f.process(out.l.data(), out.r.data(), (int) out.size(), s);
    EXPECT_NEAR((double) argmaxAbs(out.r), 240.0, 1.0);
    // 0.97 * 240 is 232.8, so the left peak may fall on sample 232 or 233.
    EXPECT_NEAR((double) argmaxAbs(out.l), 0.97 * 240.0, 1.0);
}

TEST(LoFi, WidthFoldsToMonoOrWidens)
{
    for (const float width : { 0.0f, 1.5f })
    {
        sg::LoFi f;
        f.prepare(sr);
        auto s = cleanTape();
        s.width = width;
        Stereo out(4800);
        for (size_t i = 0; i < out.size(); ++i)
        {
            out.l[i] = 0.5f * (float) std::sin(0.01 * (double) i);
            out.r[i] = 0.1f * (float) std::sin(0.03 * (double) i);
        }
        f.process(out.l.data(), out.r.data(), (int) out.size(), s);
        double side = 0.0;
        for (size_t i = 2400; i < out.size(); ++i)
            side += std::abs(out.l[i] - out.r[i]);
        // Zero width must make the channels identical bit for bit, hence a sum of exactly zero;
        // the wide case checks the mean difference per sample.
        if (width == 0.0f)
            EXPECT_EQ(side, 0.0);
        else
            EXPECT_GT(side / 2400.0, 0.2);
    }
}

TEST(LoFi, DegradeHoldsAndQuantises)
{
    struct Case
    {
        float degrade;
        int hold;
    };
    for (const Case c : { Case { 0.0f, 1 }, Case { 0.5f, 2 }, Case { 1.0f, 21 } })
        EXPECT_EQ(sg::LoFi::holdLength(c.degrade), c.hold) << c.degrade;

    // Full degrade on a slow ramp: 256 levels per unit, each held for 21 samples, so the
    // output moves in steps of 1/256 at most every 21 samples.
    sg::LoFi f;
    f.prepare(sr);
    auto s = cleanTape();
    s.degrade = 1.0f;
    Stereo out(4200);
    for (size_t i = 0; i < out.size(); ++i)
        out.l[i] = out.r[i] = (float) i * 2e-4f;
    f.process(out.l.data(), out.r.data(), (int) out.size(), s);
    // Past the smoothing, the output's slope averages the input's.
    EXPECT_NEAR((out.l[4000] - out.l[2000]) / 2000.0f, 2e-4f, 2e-5f);
}

TEST(LoFi, HissIsQuietButPresent)
{
    sg::LoFi f;
    f.prepare(sr);
    auto s = cleanTape();
    s.hiss = 1.0f; // -56 dB
    Stereo out(48000);
    // The input is silent, so all that is measured comes from the stage itself.
    f.process(out.l.data(), out.r.data(), (int) out.size(), s);
    const double level = dB(rms(out.l, 0, out.size()));
    EXPECT_GT(level, -75.0);
    EXPECT_LT(level, -50.0);
}

TEST(TapeStop, StopsOverItsTimeRestartsInHalfAndReturnsToLive)
{
    // "tapeStopT" 4 at 48 kHz: 4 s down, 2 s up, then the 30 ms crossfade.
    sg::TapeStop t;
    t.prepare(sr);
    sg::TapeStop::Settings s { true, 4.0f };
    // Returns the input and the output. It captures s by reference, so a later change to s.stop
    // reaches the next run, and the stage carries its state on from run to run.
    const auto run = [&](double seconds) {
        auto block = sine((size_t) (seconds * sr), 300.0, sr);
        const auto in = block;
        runBlocks(block, 480, [&](float* l, float* r, int n, size_t) { t.process(l, r, n, s); });
        return std::make_pair(in, block);
    };

    run(2.0);
    // The speed falls in a straight line: 2 s of 4 s leaves half.
    EXPECT_NEAR(t.speed(), 0.5, 1e-3);
    run(2.1);
    EXPECT_EQ(t.speed(), 0.0);
    const auto stopped = run(1.0);
    EXPECT_EQ(peak(stopped.second.l), 0.0f) << "stopped: silent while the input is recorded";

    s.stop = false;
    run(1.0);
    EXPECT_NEAR(t.speed(), 0.5, 1e-3);
    // 2.02 s after the restart the 2 s climb is over but the 30 ms crossfade is not, so only the
    // speed is checked here. The next 0.05 s goes past the crossfade's end.
    run(1.0 + 0.02);
    EXPECT_EQ(t.speed(), 1.0);
    run(0.05);
    EXPECT_EQ(t.lag(), 0.0) << "the return crossfade ends on the live signal";
    const auto live = run(0.5);
    EXPECT_EQ(live.second.l, live.first.l);
}

TEST(TapeStop, LagNeverPassesTheTapeLength)
{
    sg::TapeStop t;
    t.prepare(sr);
    sg::TapeStop::Settings s { true, 0.1f };
    Stereo block(480);
    for (int i = 0; i < (int) (13.0 * sr / 480.0); ++i)
        t.process(block.l.data(), block.r.data(), 480, s);
    // 1300 blocks make 13 s, and the tape stands still after the first 0.1 s. The lag must end
    // exactly eight samples short of the length.
    EXPECT_EQ(t.lag(), (double) t.length() - 8.0);
}
