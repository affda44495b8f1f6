/*
 * Feeds made-up sample rings to the listening step that averages spectra over time, and checks its
 * timing, progress messages and result. A listening is started, then ticked; each fifth tick takes
 * a snapshot and returns a message, and after 24 counted snapshots it finishes. Silent or broken
 * input still gives messages but is never counted.
 */
#include "host_editor/SpectrumListening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
// Fills one ring with a sine. As the transform spans the ring, cyclesPerRing is also the bin where
// its peak should appear.
std::vector<float> sineRing(double amplitude, double cyclesPerRing)
{
    std::vector<float> ring(qzd::SpectrumListening::ringSize);
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = (float) (amplitude * std::sin(2.0 * juce::MathConstants<double>::pi * cyclesPerRing * i / ring.size()));
    return ring;
}

// Ticks until a snapshot was taken; returns its step.
qzd::SpectrumListening::Step nextSnapshot(qzd::SpectrumListening& l, const std::vector<float>& ring, int& ticks)
{
    // There is no limit here, so call it only while a listening is running: after a cancel no
    // message would come and the loop would not end.
    for (;;)
    {
        ++ticks;
        auto step = l.tick(ring.data(), 1234);
        if (step.hasMessage)
            return step;
    }
}

TEST(SpectrumListening, CountsSnapshotsEveryFifthTickAndReportsProgress)
{
    qzd::SpectrumListening l;
    l.start(2, 1);
    EXPECT_TRUE(l.analysing);
    EXPECT_EQ(l.analysisEq, 2);
    EXPECT_EQ(l.analysisTarget, 1);
    // A quarter cycle off a whole number puts the sine between two bins, so its power spreads over
    // neighbours.
    const auto ring = sineRing(0.5, 700.25);

    int ticks = 0;
    std::vector<juce::String> messages;
    qzd::SpectrumListening::Step step;
    do
    {
        step = nextSnapshot(l, ring, ticks);
        messages.push_back(step.message);
        EXPECT_EQ(ticks % 5, 0);
    } while (!step.finished);

    ASSERT_EQ(messages.size(), 24u);
    // Percentages are cut, not rounded: 1 of 24 is 4.17 and gives 4, 23 of 24 is 95.8 and gives
    // 95.
    EXPECT_EQ(messages[0], "ASCOLTO... 4%");
    EXPECT_EQ(messages[11], "ASCOLTO... 50%");
    EXPECT_EQ(messages[22], "ASCOLTO... 95%");
    EXPECT_EQ(messages[23], "ASCOLTO... 100%");
    EXPECT_EQ(ticks, 120);
    EXPECT_FALSE(l.analysing);

    // The averaged one-sided spectrum, scaled by the window's energy, holds the sine's power A^2 / 2 in total
    // and puts it where the sine is.
    const double total = std::accumulate(l.analysisSum.begin(), l.analysisSum.end(), 0.0);
    // An amplitude of 0.5 gives 0.5^2 / 2 = 0.125, with 2% allowed. Without averaging, 24
    // snapshots would add up to about 3.
    EXPECT_NEAR(total, 0.125, 0.125 * 0.02);
    const auto peak = std::max_element(l.analysisSum.begin(), l.analysisSum.end()) - l.analysisSum.begin();
    EXPECT_NEAR((double) peak, 700.25, 1.0);
}

TEST(SpectrumListening, SilenceAndNonNumbersNeverCountAndNeverEnd)
{
    std::vector<float> silent(qzd::SpectrumListening::ringSize, 0.0f);
    std::vector<float> broken(qzd::SpectrumListening::ringSize, std::nanf(""));
    // One infinity among the NaNs covers both kinds of value that would spoil the sum for good if
    // added once.
    broken[5] = INFINITY;
    for (const auto* ring : { &silent, &broken })
    {
        qzd::SpectrumListening l;
        l.start(0, 0);
        for (int t = 1; t <= 200; ++t)
        {
            const auto step = l.tick(ring->data(), 0);
            EXPECT_EQ(step.hasMessage, t % 5 == 0);
            if (step.hasMessage)
            {
                EXPECT_EQ(step.message, "ASCOLTO... suona qualcosa");
            }
            EXPECT_FALSE(step.finished);
        }
        EXPECT_TRUE(l.analysing);
        // With no frame counted, progress stays at the start however long the silence lasts, so
        // sound arriving later still gets a full listening.
        EXPECT_EQ(l.analysisFrames, 0);
        for (double v : l.analysisSum)
            ASSERT_EQ(v, 0.0);
    }
}

TEST(SpectrumListening, ACancelStopsAndARestartBeginsAfresh)
{
    qzd::SpectrumListening l;
    const auto ring = sineRing(0.3, 100.0);
    l.start(1, 0);
    int ticks = 0;
    nextSnapshot(l, ring, ticks);
    l.cancel();
    EXPECT_FALSE(l.analysing);
    EXPECT_FALSE(l.tick(ring.data(), 0).hasMessage) << "a stopped listening takes no snapshots";
    // The first listening left one snapshot and five ticks behind. Start must clear the sum, the
    // frames and the ticks, or the old sound would mix into the new average.
    l.start(0, 2);
    EXPECT_EQ(l.analysisFrames, 0);
    EXPECT_EQ(l.analysisTicks, 0u);
    EXPECT_EQ(std::accumulate(l.analysisSum.begin(), l.analysisSum.end(), 0.0), 0.0);
}
} // namespace
