// Echo and delay: repeat times and levels at a known tempo, ping-pong sides, and repeats that
// stay put when the wow swings a long delay against the end of its line.
#include "FxTestUtil.h"
#include "sorvel/fx/Delay.h"
#include "sorvel/fx/Echo.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fxtest;

namespace
{
constexpr double sr = 48000.0;

template <typename Stage, typename Settings>
void settle(Stage& stage, const Settings& s, double bpm, size_t samples)
{
    Stereo silence(samples);
    runBlocks(silence, 512, [&](float* l, float* r, int n, size_t) { stage.process(l, r, n, s, { bpm, 0.0 }); });
}

sg::Delay::Settings plainDelay(int division, float ping, float feedback)
{
    sg::Delay::Settings s;
    s.on = true;
    s.division = division;
    s.ping = ping;
    s.feedback = feedback;
    s.wow = 0.0f;
    s.mix = 1.0f;
    return s;
}
} // namespace

TEST(Delay, RepeatsAfterTheDivisionAtTheTempo)
{
    struct Case
    {
        int division;
        double bpm;
        size_t expected; // samples
    };
    const Case cases[] {
        { 8, 120.0, 18000 },  // "1/8." = 0.75 beat = 375 ms
        { 10, 120.0, 24000 }, // "1/4"
        { 7, 90.0, 16000 },   // "1/8" at 90 BPM = 333.3 ms
        { 0, 400.0, 450 },    // "1/64" at the fastest tempo
    };
    for (const auto& c : cases)
    {
        sg::Delay d;
        d.prepare(sr);
        const auto s = plainDelay(c.division, 0.0f, 0.0f);
        settle(d, s, c.bpm, 96000);
        auto out = impulse(c.expected + 2000, 1.0f, 0.0f);
        runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { d.process(l, r, n, s, { c.bpm, 0.0 }); });
        EXPECT_NEAR((double) argmaxAbs(out.l, 1), (double) c.expected, 1.0) << c.division << " at " << c.bpm;
        EXPECT_NEAR(peak(out.l, 1), 1.0f, 0.01f);
        EXPECT_LT(peak(out.r), 1e-6f) << "without ping-pong the sides stay apart";
    }
}

TEST(Delay, PingPongAlternatesSidesWhicheverSideTheInputCameFrom)
{
    for (const bool fromRight : { false, true })
    {
        sg::Delay d;
        d.prepare(sr);
        const auto s = plainDelay(8, 1.0f, 0.9f);
        settle(d, s, 120.0, 96000);
        auto out = fromRight ? impulse(60000, 0.0f, 1.0f) : impulse(60000, 1.0f, 0.0f);
        runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { d.process(l, r, n, s, { 120.0, 0.0 }); });
        out.l[0] = out.r[0] = 0.0f;

        struct Repeat
        {
            size_t at;
            bool onLeft;
        };
        for (const Repeat rep : { Repeat { 18000, true }, Repeat { 36000, false }, Repeat { 54000, true } })
        {
            const float left = peak(out.l, rep.at - 200, rep.at + 400), right = peak(out.r, rep.at - 200, rep.at + 400);
            SCOPED_TRACE(testing::Message() << "repeat at " << rep.at << (fromRight ? " from right" : " from left"));
            EXPECT_GT(rep.onLeft ? left : right, 0.01f);
            EXPECT_LT(rep.onLeft ? right : left, 1e-4f);
        }
        // The first repeat carries the mono half of the input.
        EXPECT_NEAR(out.l[18000], 0.5f, 0.01f);
    }
}

// The instrument maps a NaN host tempo before it gets here, but the stages must not rely on it:
// a NaN tempo plays as the slowest one.
TEST(Delay, TempoThatIsNotANumberPlaysAsTheSlowest)
{
    sg::Delay slowest, nan;
    slowest.prepare(sr);
    nan.prepare(sr);
    const auto s = plainDelay(7, 0.5f, 0.5f);
    auto a = impulse(60000), b = impulse(60000);
    runBlocks(a, 512, [&](float* l, float* r, int n, size_t) { slowest.process(l, r, n, s, { 20.0, 0.0 }); });
    runBlocks(b, 512, [&](float* l, float* r, int n, size_t) { nan.process(l, r, n, s, { std::nan(""), 0.0 }); });
    EXPECT_EQ(a.l, b.l);
    EXPECT_EQ(a.r, b.r);
}

TEST(Delay, WowNeverFoldsALongRepeatBackOntoTheInput)
{
    // "4 bar" at 20 BPM asks for 48 s from a 4.2 s line: the time sits at the line's end, and
    // the wow's swing must not push the read past it.
    sg::Delay d;
    d.prepare(sr);
    auto s = plainDelay(16, 0.0f, 0.0f);
    s.wow = 1.0f;
    settle(d, s, 20.0, 100000); // the wow at its widest swing when the impulse arrives
    auto out = impulse((size_t) (4.3 * sr));
    runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { d.process(l, r, n, s, { 20.0, 0.0 }); });
    EXPECT_LT(peak(out.l, 1, (size_t) (4.0 * sr)), 1e-6f);
    EXPECT_GT(peak(out.l, (size_t) (4.0 * sr)), 0.5f);
}

TEST(Echo, RepeatsAfterItsTimeInMillisecondsOrSynchronised)
{
    struct Case
    {
        bool sync;
        int division;
        float ms;
        double bpm;
        double expected; // samples
    };
    const Case cases[] {
        { false, 0, 300.0f, 120.0, 14400.0 },
        { false, 0, 20.0f, 120.0, 960.0 },
        { true, 8, 0.0f, 120.0, 18000.0 }, // "1/8." at 120 BPM: 375 ms
        { true, 10, 0.0f, 100.0, 28800.0 },
    };
    for (const auto& c : cases)
    {
        sg::Echo e;
        e.prepare(sr);
        sg::Echo::Settings s;
        s.on = true;
        s.sync = c.sync;
        s.division = c.division;
        s.timeMs = c.ms;
        s.wow = 0.0f;
        s.feedback = 0.0f;
        s.mix = 1.0f;
        s.tone = 1.0f;
        settle(e, s, c.bpm, 240000); // the time glides for a while after a change
        auto out = impulse((size_t) c.expected + 4000);
        runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { e.process(l, r, n, s, { c.bpm, 0.0 }); });
        // The glide stalls a few samples short, where its float steps fall below one ulp.
        EXPECT_NEAR((double) argmaxAbs(out.l, 1), c.expected, 8.0) << c.expected;
        EXPECT_NEAR((double) argmaxAbs(out.r, 1), c.expected, 8.0) << c.expected;
    }
}

TEST(Echo, FeedbackAboveOneStaysBoundedAndMixZeroLeavesTheSignal)
{
    sg::Echo e;
    e.prepare(sr);
    sg::Echo::Settings s;
    s.on = true;
    s.feedback = 1.05f;
    s.saturation = 1.0f;
    s.mix = 0.0f;
    auto in = sine(10 * 48000, 330.0, sr, 0.8f);
    auto out = in;
    runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { e.process(l, r, n, s, { 120.0, 0.0 }); });
    EXPECT_EQ(out.l, in.l);

    s.mix = 1.0f;
    Stereo silence(10 * 48000);
    runBlocks(silence, 512, [&](float* l, float* r, int n, size_t) { e.process(l, r, n, s, { 120.0, 0.0 }); });
    EXPECT_LT(peak(silence.l), 2.0f);
    EXPECT_GT(peak(silence.l, 9 * 48000), 0.05f) << "the tape keeps repeating what it recorded while muted";
}

TEST(Echo, TimeGlidesInsteadOfJumping)
{
    sg::Echo e;
    e.prepare(sr);
    sg::Echo::Settings s;
    s.on = true;
    s.timeMs = 300.0f;
    s.wow = 0.0f;
    settle(e, s, 120.0, 240000);
    EXPECT_NEAR(e.currentDelay(), 14400.0f, 4.0f);
    s.timeMs = 600.0f;
    settle(e, s, 120.0, 5000);
    // One time constant of 5000 samples: about 63 % of the way.
    EXPECT_NEAR(e.currentDelay(), 14400.0f + 14400.0f * 0.632f, 150.0f);
}

TEST(Echo, WowNeverFoldsALongRepeatBackOntoTheInput)
{
    sg::Echo e;
    e.prepare(sr);
    sg::Echo::Settings s;
    s.on = true;
    s.sync = true;
    s.division = 16; // 48 s at 20 BPM, limited to the 2.6 s tape
    s.wow = 1.0f;
    s.feedback = 0.0f;
    s.mix = 1.0f;
    settle(e, s, 20.0, (size_t) (0.6 * sr)); // most of a wow period: the swing is at its widest soon
    settle(e, s, 20.0, (size_t) (2.0 * sr));
    auto out = impulse((size_t) (2.7 * sr));
    runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { e.process(l, r, n, s, { 20.0, 0.0 }); });
    EXPECT_LT(peak(out.l, 1, (size_t) (2.5 * sr)), 1e-4f);
    EXPECT_GT(peak(out.l, (size_t) (2.5 * sr)), 0.05f);
}
