#include "hosting/CaptureAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using qzd::CaptureTake;
namespace cap = qzd::capture;

namespace
{
constexpr double sr = 48000.0;

double nominalHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A sine take: envelope(t) gives the level at t seconds; the note-off sits at holdSeconds.
CaptureTake toneTake(int note, double hz, double seconds, double holdSeconds,
                     const std::function<double(double)>& envelope, int velocity = 100)
{
    CaptureTake take;
    take.note = note;
    take.velocity = velocity;
    const int frames = (int) (seconds * sr);
    take.left.resize((size_t) frames);
    take.right.resize((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sr;
        const auto v = (float) (envelope(t) * std::sin(2.0 * juce::MathConstants<double>::pi * hz * t));
        take.left[(size_t) i] = v;
        take.right[(size_t) i] = 0.5f * v;
    }
    take.noteOff = std::min(frames, (int) (holdSeconds * sr));
    return take;
}

std::function<double(double)> steady(double level, double releaseAt = 1.0e9)
{
    return [=](double t) { return t < releaseAt ? level : level * std::exp(-(t - releaseAt) / 0.03); };
}

std::function<double(double)> plucked(double level, double tau)
{
    return [=](double t) { return level * std::exp(-t / tau); };
}

cap::AnalysisInput inputFor(int plannedNotes, int dynamics = 1)
{
    cap::AnalysisInput in;
    in.sampleRate = sr;
    in.instrumentName = "Fixture";
    in.plannedNotes = plannedNotes;
    in.dynamicsAsked = dynamics;
    in.velocitiesUsed = (int) cap::velocityPlan(dynamics).size();
    return in;
}

qzd::CaptureResult analyseOne(CaptureTake take)
{
    std::vector<CaptureTake> takes;
    takes.push_back(std::move(take));
    return cap::analyseTakes(std::move(takes), inputFor(1));
}

int peakInt16(const sg::Sample& s)
{
    int peak = 0;
    for (auto v : s.data)
        peak = std::max(peak, std::abs((int) v));
    return peak;
}

int leftAt(const sg::Sample& s, int frame)
{
    return s.data[(size_t) frame * 2];
}
} // namespace

TEST(CapturePlans, NotesCoverTheRangeAndAlwaysItsTop)
{
    struct Case
    {
        int lo, hi, step;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        { 60, 60, 3, { 60 } },
        { 100, 40, 12, { 40, 52, 64, 76, 88, 100 } },
        { 24, 100, 12, { 24, 36, 48, 60, 72, 84, 96, 100 } },
        { 60, 63, 0, { 60, 61, 62, 63 } },
        { 60, 62, -4, { 60, 61, 62 } },
        { -10, 300, 64, { 0, 64, 127 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cap::notePlan(c.lo, c.hi, c.step), c.expected) << c.lo << ".." << c.hi << " by " << c.step;

    const auto standard = cap::notePlan(24, 96, 3);
    EXPECT_EQ(standard.size(), 25u);
    EXPECT_EQ(standard.back(), 96);
}

TEST(CapturePlans, VelocitiesAndTheRangesTheyStandFor)
{
    struct Case
    {
        int dynamics;
        std::vector<int> velocities;
        std::vector<std::pair<int, int>> ranges;
    };
    const std::vector<Case> cases = {
        { 0, { 100 }, { { 1, 127 } } },
        { 1, { 100 }, { { 1, 127 } } },
        { 2, { 64, 118 }, { { 1, 91 }, { 92, 127 } } },
        { 3, { 45, 90, 124 }, { { 1, 67 }, { 68, 107 }, { 108, 127 } } },
        { 7, { 45, 90, 124 }, { { 1, 67 }, { 68, 107 }, { 108, 127 } } },
    };
    for (const auto& c : cases)
    {
        const auto v = cap::velocityPlan(c.dynamics);
        ASSERT_EQ(v, c.velocities) << c.dynamics;
        for (size_t i = 0; i < v.size(); ++i)
        {
            const auto r = cap::velocityRange(v, (int) i);
            EXPECT_EQ(std::make_pair(r.lo, r.hi), c.ranges[i]) << c.dynamics << " dynamic " << i;
        }
    }
}

TEST(CapturePlans, SizeEstimateAndRefusalText)
{
    // All 128 notes, three dynamics, 12 s held and 8 s of tail.
    EXPECT_DOUBLE_EQ(cap::estimatedMegabytes(20 * 48000, 128 * 3), 1406.25);
    EXPECT_DOUBLE_EQ(cap::estimatedMegabytes(20 * 96000, 128 * 3), 2812.5);

    struct Case
    {
        double mb;
        const char* shown;
    };
    for (const auto& c : std::vector<Case> { { 2812.5, "2812" }, { 2813.5, "2814" }, { 1500.4, "1500" }, { 1600.6, "1601" } })
        EXPECT_EQ(cap::tooLargeMessage(c.mb),
                  juce::String("Cattura troppo grande (") + c.shown
                      + juce::String::fromUTF8(" MB): cattura meno note, meno dinamiche o note pi\xc3\xb9 corte"));
}

TEST(CaptureTexts, SummaryAndSampleNames)
{
    const auto mb = [](double m) { return (size_t) std::llround(m * 1048576.0); };
    struct Case
    {
        int notes, dynamics, used;
        size_t bytes;
        bool looped;
        const char* expected;
    };
    const std::vector<Case> cases = {
        { 25, 3, 3, mb(41.3), true, "25 note \xc3\x97 3 dinamiche  \xc2\xb7  41.3 MB  \xc2\xb7  suono tenuto (loop)" },
        { 25, 1, 1, mb(12.04), false, "25 note  \xc2\xb7  12.0 MB  \xc2\xb7  suono che si spegne" },
        { 1, 2, 2, 1000, false, "1 note \xc3\x97 2 dinamiche  \xc2\xb7  0.0 MB  \xc2\xb7  suono che si spegne" },
        { 6, 5, 3, mb(3.26), true, "6 note \xc3\x97 3 dinamiche  \xc2\xb7  3.3 MB  \xc2\xb7  suono tenuto (loop)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(cap::summaryText(c.notes, c.dynamics, c.used, c.bytes, c.looped), juce::String::fromUTF8(c.expected));

    const auto r = analyseOne(toneTake(36, nominalHz(36), 1.0, 0.3, steady(0.5, 0.3), 45));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map->samples[0]->name, "36  vel 45");
    EXPECT_EQ(r.map->name, "Fixture");
}

TEST(CaptureLevels, LoudestTakeLandsAtAThirdOfFullScaleWithinTheGainLimits)
{
    struct Case
    {
        double peak;
        int expectedInt16;
    };
    const std::vector<Case> cases = {
        { 0.5, 10485 },                            // 0.32 of full scale
        { 0.01, 10485 },
        { 8.0, (int) std::rint(8.0 * 0.05 * 32767) },   // gain limited to 0.05
        { 0.004, (int) std::rint(0.004 * 40 * 32767) }, // gain limited to 40
    };
    for (const auto& c : cases)
    {
        // A square-ish level so the peak is exactly the level asked for.
        auto take = toneTake(60, 250.0, 1.0, 0.3, steady(1.0, 0.3));
        for (auto* ch : { &take.left, &take.right })
            for (auto& v : *ch)
                v = v > 0.0f ? (float) c.peak : (v < 0.0f ? (float) -c.peak : 0.0f);
        const auto r = analyseOne(std::move(take));
        ASSERT_TRUE(r.ok) << c.peak;
        EXPECT_NEAR(peakInt16(*r.map->samples[0]), c.expectedInt16, 1) << c.peak;
        EXPECT_FLOAT_EQ(r.map->samples[0]->peak, (float) peakInt16(*r.map->samples[0]) / 32767.0f);
    }
}

TEST(CaptureLevels, TakesKeepTheirLoudnessRelativeToEachOther)
{
    std::vector<CaptureTake> takes;
    takes.push_back(toneTake(48, nominalHz(48), 1.0, 0.3, steady(0.2, 0.3), 45));
    takes.push_back(toneTake(48, nominalHz(48), 1.0, 0.3, steady(0.8, 0.3), 124));
    const auto r = cap::analyseTakes(std::move(takes), inputFor(1, 3));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.map->samples.size(), 2u);
    EXPECT_NEAR(peakInt16(*r.map->samples[1]), 10485, 2);
    EXPECT_NEAR(peakInt16(*r.map->samples[0]), 10485 / 4, 2);
    EXPECT_EQ(r.map->samples[0]->scale, 1.0f / 32767.0f);
}

TEST(CaptureTrim, LeadingSilenceIsCutToAMillisecondBeforeTheOnset)
{
    const int silence = 24000;
    auto take = toneTake(60, nominalHz(60), 1.0, 0.3, steady(0.5, 0.3));
    take.left.insert(take.left.begin(), silence, 0.0f);
    take.right.insert(take.right.begin(), silence, 0.0f);
    take.noteOff += silence;
    const auto r = analyseOne(std::move(take));
    ASSERT_TRUE(r.ok);
    const auto& s = *r.map->samples[0];
    // The sine's first sample is 0, so the onset is its second frame.
    const int onset = silence + 1;
    EXPECT_EQ(leftAt(s, 47), 0);
    EXPECT_NE(leftAt(s, 48), 0);
    EXPECT_LE(s.frames, 72000 - (onset - 48));
}

TEST(CaptureTrim, UnusableTakesAreSkippedButTheSummaryCountsEveryPlannedNote)
{
    std::vector<CaptureTake> takes;
    takes.emplace_back(); // nothing recorded
    takes.push_back(toneTake(40, nominalHz(40), 1.0, 0.5, steady(0.000005)));
    auto late = toneTake(52, nominalHz(52), 1.0, 0.5, steady(0.0));
    for (int i = 0; i < 15; ++i)
        late.left[late.left.size() - 1 - (size_t) i] = 0.3f; // with the millisecond before it, under 64 frames
    takes.push_back(std::move(late));
    takes.push_back(toneTake(64, nominalHz(64), 1.0, 0.3, steady(0.5, 0.3)));
    const auto r = cap::analyseTakes(std::move(takes), inputFor(4));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.noteCount, 4);
    EXPECT_EQ(r.sampleCount, 1);
    EXPECT_EQ(r.map->samples[0]->note, 64);
    EXPECT_TRUE(r.message.startsWith("4 note"));

    std::vector<CaptureTake> silent;
    silent.push_back(toneTake(40, nominalHz(40), 1.0, 0.5, steady(0.000005)));
    const auto none = cap::analyseTakes(std::move(silent), inputFor(1));
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.map, nullptr);
    EXPECT_EQ(none.message, "Lo strumento non ha suonato");
    EXPECT_EQ(none.noteCount, 0);
}

TEST(CaptureTrim, PluckedSoundIsNotLoopedAndIsCutAfterItsLastLoudWindow)
{
    // Decays by 20 dB well before the note-off at 1 s; the tail falls under -80 dB at 8.86 tau.
    const double tau = 0.2;
    const auto r = analyseOne(toneTake(57, nominalHz(57), 3.0, 1.0, plucked(0.7, tau)));
    ASSERT_TRUE(r.ok);
    const auto& s = *r.map->samples[0];
    EXPECT_EQ(s.loopStart, -1);
    EXPECT_EQ(s.loopEnd, -1);
    EXPECT_EQ(s.noteOff, -1);
    EXPECT_EQ(s.xfade, 0);

    // RMS of the left+right pair is 0.7 * e^(-t/tau) * sqrt(1.25 / 4); the threshold is 1e-4 of the peak.
    const double quietAt = tau * std::log(std::sqrt(1.25 / 4.0) / 1.0e-4) * sr;
    const int halfFade = (int) (0.12 * sr) / 2;
    EXPECT_GT(s.frames, quietAt + halfFade - 2048);
    EXPECT_LT(s.frames, quietAt + halfFade + 1024);
    EXPECT_EQ(leftAt(s, s.frames - 1), 0); // faded out, no click at the cut
    EXPECT_TRUE(r.message.endsWith(juce::String::fromUTF8("suono che si spegne")));
}

TEST(CaptureTrim, ShortHoldIsNeverLooped)
{
    const auto r = analyseOne(toneTake(69, 440.0, 2.4, 0.4, steady(0.5, 0.4)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map->samples[0]->loopStart, -1);
    EXPECT_EQ(r.map->samples[0]->noteOff, -1);
}

TEST(CaptureLoop, SustainedToneLoopsOverWholePeriodsNearTheEndOfTheHold)
{
    struct Case
    {
        int note;
        double detuneCents; // the instrument need not be exactly in tune
    };
    for (const auto& c : std::vector<Case> { { 69, 0.0 }, { 60, 0.0 }, { 45, 15.0 }, { 91, -30.0 } })
    {
        SCOPED_TRACE(c.note);
        const double hz = nominalHz(c.note) * std::pow(2.0, c.detuneCents / 1200.0);
        const auto r = analyseOne(toneTake(c.note, hz, 5.0, 3.0, steady(0.6, 3.0)));
        ASSERT_TRUE(r.ok);
        const auto& s = *r.map->samples[0];
        ASSERT_GE(s.loopStart, 0);
        const int S = s.noteOff;
        EXPECT_NEAR(S, 144000, 48); // the leading millisecond cut is at most 48 frames
        EXPECT_EQ(s.loopStart, (int) (0.35 * S));

        const double period = sr / nominalHz(c.note);
        const double periods = (s.loopEnd - s.loopStart) / period;
        EXPECT_NEAR((s.loopEnd - s.loopStart), std::round(periods) * period, 0.5);
        EXPECT_LE(s.loopEnd, S - 2);
        EXPECT_NEAR(s.loopEnd, 0.93 * S, period);
        EXPECT_EQ(s.xfade, 7200);
        EXPECT_LT(s.loopEnd, s.frames);
        EXPECT_TRUE(r.message.endsWith(juce::String::fromUTF8("suono tenuto (loop)")));

        // Played in a loop, the frame before the jump back should be the frame that precedes
        // the loop start: their difference is the click at the seam. In tune, the stretches
        // are alike and fade linearly to almost nothing; out of tune, the equal-power fade
        // leaves 1/sqrt(xfade) of the old stretch.
        const int peak = peakInt16(s);
        const int click = std::abs(leftAt(s, s.loopEnd - 1) - leftAt(s, s.loopStart - 1));
        EXPECT_LE(click, (c.detuneCents == 0.0 ? 0.002 : 0.025) * peak);
        int largestStep = 0;
        for (int i = s.loopStart + 1; i < s.loopEnd; ++i)
            largestStep = std::max(largestStep, std::abs(leftAt(s, i) - leftAt(s, i - 1)));
        const int seam = std::abs(leftAt(s, s.loopStart) - leftAt(s, s.loopEnd - 1));
        EXPECT_LE(seam, largestStep + 0.025 * peak);
    }
}

TEST(CaptureLoop, CrossfadeShapeFollowsTheLikenessOfTheJoinedStretches)
{
    const int frames = 144000;
    std::vector<float> l((size_t) frames), r((size_t) frames);
    const double period = sr / 440.0;
    for (int i = 0; i < frames; ++i)
        l[(size_t) i] = r[(size_t) i] = (float) std::sin(2.0 * juce::MathConstants<double>::pi * i / period);
    const auto alike = cap::findLoop(l.data(), r.data(), frames, 69, sr);
    ASSERT_GE(alike.start, 0);
    EXPECT_TRUE(alike.linear);

    // Random noise: the two stretches have nothing in common.
    juce::Random rng(7);
    for (int i = 0; i < frames; ++i)
        l[(size_t) i] = r[(size_t) i] = rng.nextFloat() * 2.0f - 1.0f;
    const auto unlike = cap::findLoop(l.data(), r.data(), frames, 69, sr);
    ASSERT_GE(unlike.start, 0);
    EXPECT_FALSE(unlike.linear);

    // Baking moves the frames before the loop end towards the frames before the loop start.
    const auto before = l;
    cap::bakeCrossfade(l.data(), r.data(), unlike);
    const int a = unlike.start - unlike.xfade, b = unlike.end - unlike.xfade;
    EXPECT_EQ(l[(size_t) b], before[(size_t) b]);
    const float t = (float) (unlike.xfade - 1) / (float) unlike.xfade;
    const int last = unlike.xfade - 1;
    EXPECT_FLOAT_EQ(l[(size_t) (b + last)],
                    before[(size_t) (b + last)] * std::sqrt(1.0f - t) + before[(size_t) (a + last)] * std::sqrt(t));
}

TEST(CaptureLoop, HeldPartThatFadesIsNotLooped)
{
    // Falls by more than 20 dB during a 3 s hold.
    const auto r = analyseOne(toneTake(69, 440.0, 5.0, 3.0, plucked(0.6, 0.8)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.map->samples[0]->loopStart, -1);
}

TEST(CaptureMap, SamplesAreSortedIndexedAndCarryTheirDynamics)
{
    std::vector<CaptureTake> takes;
    for (int note : { 64, 60 })
        for (int v = 0; v < 2; ++v)
        {
            auto t = toneTake(note, nominalHz(note), 1.0, 0.3, steady(0.3 + 0.2 * v, 0.3), v == 0 ? 64 : 118);
            const auto range = cap::velocityRange(cap::velocityPlan(2), v);
            t.velLo = range.lo;
            t.velHi = range.hi;
            t.rank = v;
            t.layers = 2;
            takes.push_back(std::move(t));
        }
    const auto r = cap::analyseTakes(std::move(takes), inputFor(2, 2));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.sampleCount, 4);
    const std::vector<std::string> names = { "60  vel 64", "60  vel 118", "64  vel 64", "64  vel 118" };
    for (int i = 0; i < 4; ++i)
    {
        const auto& s = *r.map->samples[(size_t) i];
        EXPECT_EQ(s.name, names[(size_t) i]);
        EXPECT_EQ(s.index, i);
        EXPECT_EQ(s.rank, i % 2);
        EXPECT_EQ(s.layers, 2);
        EXPECT_EQ(s.velLo, i % 2 == 0 ? 1 : 92);
        EXPECT_EQ(s.velHi, i % 2 == 0 ? 91 : 127);
        EXPECT_EQ(s.channels, 2);
        EXPECT_EQ((int) s.data.size(), s.frames * 2);
        EXPECT_GE(s.frames, 64);
        EXPECT_EQ(s.sampleRate, sr);
    }
    EXPECT_TRUE(r.message.startsWith(juce::String::fromUTF8("2 note \xc3\x97 2 dinamiche")));
}
