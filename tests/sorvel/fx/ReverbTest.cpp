// The two reverbs: the wet-only reverb network and the long Abyss, with the Abyss's
// shimmer loop kept below unity gain.
#include "FxTestUtil.h"
#include "sorvel/fx/Abyss.h"
#include "sorvel/fx/Verbity2.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace fxtest;

namespace
{
constexpr double sr = 48000.0;

aw::Verbity2::Settings reverbOn(float size, float sustain, float mix)
{
    aw::Verbity2::Settings s;
    s.on = true;
    s.size = size;
    s.sustain = sustain;
    s.mix = mix;
    return s;
}

sg::Abyss::Settings abyssOn()
{
    sg::Abyss::Settings s;
    s.on = true;
    s.mix = 1.0f;
    return s;
}

// Level of a tone burst's tail in the wet output, window by window.
struct Tail
{
    std::vector<double> windowRms;
};

Tail abyssTail(sg::Abyss& a, sg::Abyss::Settings s, double seconds, double window = 0.25)
{
    auto burst = sine((size_t) (0.5 * sr), 220.0, sr, 0.5f);
    runBlocks(burst, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });
    Stereo tail((size_t) (seconds * sr));
    runBlocks(tail, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });
    Tail t;
    const auto w = (size_t) (window * sr);
    for (size_t start = 0; start + w <= tail.size(); start += w)
        t.windowRms.push_back(std::max(rms(tail.l, start, start + w), rms(tail.r, start, start + w)));
    return t;
}
} // namespace

TEST(Verbity2, AddsOnlyTheWetSignalAndMixZeroLeavesTheBlock)
{
    auto reverb = std::make_unique<aw::Verbity2>();
    reverb->prepare(sr);
    auto in = sine(24000, 440.0, sr);
    auto out = in;
    reverb->process(out.l.data(), out.r.data(), (int) out.size(), reverbOn(0.6f, 0.5f, 0.0f));
    EXPECT_EQ(out.l, in.l);

    // The reverb kept running while unheard: its tail now shows on silence.
    Stereo silence(4800);
    reverb->process(silence.l.data(), silence.r.data(), (int) silence.size(), reverbOn(0.6f, 0.5f, 1.0f));
    EXPECT_GT(peak(silence.l), 1e-3f);
}

TEST(Verbity2, SustainZeroEndsAfterOnePassAndSustainLengthensTheTail)
{
    // At 48 kHz every sample is one network step: with no regeneration the tail is gone after
    // the five groups' longest lines (24423 steps at full size) and the output low-pass.
    struct Case
    {
        float sustain;
        double lateRms; // bound or floor of the level 1 to 1.5 s after the impulse
        bool below;
    };
    for (const Case c : { Case { 0.0f, 1e-6, true }, Case { 1.0f, 1e-4, false } })
    {
        auto reverb = std::make_unique<aw::Verbity2>();
        reverb->prepare(sr);
        auto out = impulse((size_t) (1.5 * sr));
        reverb->process(out.l.data(), out.r.data(), (int) out.size(), reverbOn(1.0f, c.sustain, 1.0f));
        out.l[0] = out.r[0] = 0.0f;
        EXPECT_GT(peak(out.l, 0, 24423), 1e-3f) << c.sustain;
        const double late = rms(out.l, (size_t) sr, out.size());
        if (c.below)
            EXPECT_LT(late, c.lateRms) << c.sustain;
        else
            EXPECT_GT(late, c.lateRms) << c.sustain;
    }
}

TEST(Verbity2, SizeScalesTheLineLengths)
{
    auto reverb = std::make_unique<aw::Verbity2>();
    reverb->prepare(sr);
    Stereo block(16);
    reverb->process(block.l.data(), block.r.data(), 16, reverbOn(0.0f, 0.5f, 0.2f));
    EXPECT_EQ(reverb->lineLength(4, 4), 28);
    EXPECT_EQ(reverb->lineLength(0, 0), 500);
    reverb->process(block.l.data(), block.r.data(), 16, reverbOn(1.0f, 0.5f, 0.2f));
    EXPECT_EQ(reverb->lineLength(4, 4), 281);
    EXPECT_EQ(reverb->lineLength(0, 0), 5003);
    // Beyond the range the lines end where their storage does.
    reverb->process(block.l.data(), block.r.data(), 16, reverbOn(1.5f, 0.5f, 0.2f));
    EXPECT_EQ(reverb->lineLength(4, 4), 281);
    EXPECT_EQ(reverb->lineLength(0, 0), 5003);
}

TEST(Abyss, MixZeroPassesTheBlockAndMixOneHalvesTheDry)
{
    for (const float mix : { 0.0f, 1.0f })
    {
        sg::Abyss a;
        a.prepare(sr);
        auto s = abyssOn();
        s.mix = mix;
        auto in = sine(512, 440.0, sr);
        auto out = in;
        a.process(out.l.data(), out.r.data(), (int) out.size(), s);
        // The first 512 samples are shorter than every line: no wet yet.
        for (size_t i = 0; i < out.size(); i += 37)
            EXPECT_FLOAT_EQ(out.l[i], in.l[i] * (1.0f - 0.5f * mix)) << i;
    }
}

TEST(Abyss, DecayGivesTheReverberationTime)
{
    // Open damping and no modulation: the tail falls 60 dB in the decay's time.
    struct Case
    {
        float decay;
        double seconds;
    };
    for (const Case c : { Case { 0.0f, 1.5 }, Case { 0.5f, 9.4868 } })
    {
        sg::Abyss a;
        a.prepare(sr);
        EXPECT_NEAR(a.reverbSeconds(c.decay), c.seconds, 1e-3);
        auto s = abyssOn();
        s.decay = c.decay;
        s.damping = 0.0f;
        s.modulation = 0.0f;
        const auto tail = abyssTail(a, s, 3.0, 0.5);
        // Level drop between the windows at 0.5..1 s and 2..2.5 s, in dB per second.
        const double perSecond = (dB(tail.windowRms[1]) - dB(tail.windowRms[4])) / 1.5;
        EXPECT_NEAR(perSecond, 60.0 / c.seconds, 0.25 * 60.0 / c.seconds) << c.decay;
    }
}

TEST(Abyss, FreezeHoldsTheTailAndShutsTheInput)
{
    sg::Abyss a;
    a.prepare(sr);
    auto s = abyssOn();
    s.decay = 0.0f;
    auto burst = sine((size_t) sr, 220.0, sr);
    runBlocks(burst, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });

    s.freeze = true;
    s.mix = 0.0f; // wet unheard: what comes out is the dry input; the tail keeps its level
    auto loud = sine((size_t) (4 * sr), 1000.0, sr, 0.9f);
    runBlocks(loud, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });

    s.mix = 1.0f;
    const auto tail = abyssTail(a, s, 8.0, 2.0);
    // The 1 kHz tone never entered the frozen lines, and the 220 Hz tail does not decay.
    EXPECT_NEAR(dB(tail.windowRms.back() / tail.windowRms[0]), 0.0, 1.0);
    EXPECT_GT(tail.windowRms.back(), 1e-3);
}

TEST(Abyss, ShimmerTailsDieAwayAndFreezeWithShimmerNeverGrows)
{
    // The settings of the factory shimmer sound, and the corners of the shimmer and freeze.
    struct Case
    {
        const char* what;
        float size, decay, damping, shimmer, modulation;
        bool freeze;
    };
    const Case cases[] {
        { "factory shimmer", 0.8f, 0.9f, 0.4f, 0.5f, 0.4f, false },
        { "longest, brightest shimmer", 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, false },
        { "smallest shimmer", 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, false },
        { "frozen shimmer", 0.8f, 0.9f, 0.4f, 0.3f, 0.4f, true },
        { "frozen full shimmer", 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        sg::Abyss a;
        a.prepare(sr);
        auto s = abyssOn();
        s.size = c.size;
        s.decay = c.decay;
        s.damping = c.damping;
        s.shimmer = c.shimmer;
        s.modulation = c.modulation;
        TestLoad load(sr);
        Stereo feed((size_t) (2 * sr));
        load.fill(feed.l.data(), feed.r.data(), (int) feed.size());
        runBlocks(feed, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });

        s.freeze = c.freeze;
        const auto tail = abyssTail(a, s, 40.0, 1.0);
        double loudest = 0.0;
        for (double w : tail.windowRms)
        {
            ASSERT_TRUE(std::isfinite(w));
            loudest = std::max(loudest, w);
        }
        EXPECT_LT(loudest, 1.0);
        EXPECT_LE(tail.windowRms.back(), tail.windowRms[2] * 1.12) << "the tail grew";
    }
}

TEST(Abyss, ShimmerAtItsThresholdChangesNothing)
{
    const auto run = [](float shimmer) {
        sg::Abyss a;
        a.prepare(sr);
        auto s = abyssOn();
        s.shimmer = shimmer;
        auto out = sine((size_t) sr, 330.0, sr);
        runBlocks(out, 512, [&](float* l, float* r, int n, size_t) { a.process(l, r, n, s); });
        return out;
    };
    EXPECT_EQ(run(0.001f).l, run(0.0f).l);
    EXPECT_NE(run(0.01f).l, run(0.0f).l);
}

// Loud held noise at the longest, fullest settings: the network's feedback once ran away from
// about level 2 on, and a reset then cut the tail. Now it stays finite and bounded for ten
// seconds at any level, and the tail still rings when the noise stops.
TEST(Verbity2, LoudHeldNoiseStaysBoundedAndKeepsItsTail)
{
    const struct
    {
        float level;
        double rate;
    } cases[] = { { 3.0f, sr }, { 3.0f, 96000.0 }, { 100.0f, sr }, { 1e12f, 44100.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.rate);
        auto reverb = std::make_unique<aw::Verbity2>();
        reverb->prepare(c.rate);
        const auto s = reverbOn(1.0f, 1.0f, 1.0f);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        Stereo noise((size_t) (10.0 * c.rate));
        for (size_t i = 0; i < noise.size(); ++i)
        {
            noise.l[i] = c.level * unit(random);
            noise.r[i] = c.level * unit(random);
        }
        const auto dry = noise;
        runBlocks(noise, 512, [&](float* l, float* r, int n, size_t) { reverb->process(l, r, n, s); });
        float loudestWet = 0.0f;
        for (size_t i = 0; i < noise.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(noise.l[i]) && std::isfinite(noise.r[i])) << "sample " << i;
            loudestWet = std::max({ loudestWet, std::abs(noise.l[i] - dry.l[i]), std::abs(noise.r[i] - dry.r[i]) });
        }
        EXPECT_LT(loudestWet, 50.0f * c.level);

        Stereo tail((size_t) (0.2 * c.rate));
        reverb->process(tail.l.data(), tail.r.data(), (int) tail.size(), s);
        EXPECT_GT(rms(tail.l, tail.size() / 2, tail.size()), 1e-3 * c.level) << "the tail was cut";
    }
}
