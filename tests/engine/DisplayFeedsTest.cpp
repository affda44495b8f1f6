#include "engine/DisplayFeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

TEST(PeakMeter, HoldsTheLargestValueUntilTaken)
{
    struct Case
    {
        std::vector<float> raised;
        float taken;
    };
    const Case cases[] = {
        { {}, 0.0f },
        { { 0.2f, 0.7f, 0.4f }, 0.7f }, // a quieter block after a loud one keeps the loud one
        { { 0.5f, std::nanf(""), 0.1f }, 0.5f },
        { { std::nanf("") }, 0.0f },
        { { -1.0f, 0.0f }, 0.0f },
        { { 0.3f, INFINITY }, INFINITY },
    };
    for (const auto& c : cases)
    {
        sg::PeakMeter meter;
        for (float v : c.raised)
            meter.raise(v);
        EXPECT_EQ(meter.held(), c.taken);
        EXPECT_EQ(meter.take(), c.taken);
        EXPECT_EQ(meter.take(), 0.0f); // each peak is given once
    }
}

// Blocks raise the meter while the editor takes it: the loudest peak is always among what the
// editor took, even with two threads raising at once.
TEST(PeakMeter, NoPeakIsLostToATakeInBetween)
{
    constexpr int perWriter = 50000;
    for (int round = 0; round < 4; ++round)
    {
        sg::PeakMeter meter;
        std::atomic<int> writersLeft { 2 };
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&meter, &writersLeft, w]
            {
                // Each writer climbs to its own top; writer 1's top is the loudest of all.
                for (int i = 1; i <= perWriter; ++i)
                    meter.raise((float) (2 * i + w) / (float) (2 * perWriter + 1));
                --writersLeft;
            });
        float loudest = 0.0f;
        while (writersLeft.load() > 0)
            loudest = std::max(loudest, meter.take());
        for (auto& t : writers)
            t.join();
        loudest = std::max(loudest, meter.take());
        EXPECT_EQ(loudest, 1.0f) << round;
    }
}

TEST(DisplayRing, KeepsTheNewestSamplesBehindItsPosition)
{
    sg::DisplayRing<8> ring;
    const float l[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, r[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    ring.writeMono(l, r, 3);
    ring.writeSilence(2);
    ring.writeMono(l + 3, r + 3, 7); // wraps
    std::array<float, 8> out {};
    EXPECT_EQ(ring.copyTo(out.data()), 4);
    const std::array<float, 8> wanted { 7, 8, 9, 10, 0, 4, 5, 6 };
    EXPECT_EQ(out, wanted);

    // A copy of another ring's newest samples publishes that ring's own count, which runs on.
    std::array<float, 8> source { 10, 11, 12, 13, 14, 15, 16, 17 };
    sg::DisplayRing<8> copy;
    copy.copyNewest(source, 8 * 5 + 2, 3); // the samples at 7, 0 and 1
    EXPECT_EQ(copy.copyTo(out.data()), 42);
    const std::array<float, 8> copied { 10, 11, 0, 0, 0, 0, 0, 17 };
    EXPECT_EQ(out, copied);
    copy.copyNewest(source, 100, 20); // more than the ring: all of it
    copy.copyTo(out.data());
    EXPECT_EQ(out, source);
}
