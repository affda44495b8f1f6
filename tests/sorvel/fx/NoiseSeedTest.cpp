// The stages that hide silence under tiny noise draw their seeds when they reset, which also
// happens on the audio thread after a non-finite state: the seeds come from the project's own
// generator, never from the C library's rand(), which takes a lock.
#include "FxTestUtil.h"
#include "sorvel/fx/FxCommon.h"
#include "sorvel/fx/StereoChorus.h"
#include "sorvel/fx/Tone.h"
#include "sorvel/fx/Verbity2.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{
std::atomic<int> randCalls { 0 };
} // namespace

// Replaces the C library's rand() in this test program, so any call is counted.
extern "C" int rand() noexcept
{
    static std::atomic<unsigned> state { 1 };
    randCalls.fetch_add(1);
    return (int) ((state = state * 1103515245u + 12345u) >> 1);
}

TEST(NoiseSeeds, ResettingStagesDrawNeitherFromRandNorFromTheHeap)
{
    auto reverb = std::make_unique<aw::Verbity2>();
    auto chorus = std::make_unique<aw::StereoChorus>();
    auto tone = std::make_unique<sg::Tone>();
    reverb->prepare(48000.0);
    chorus->prepare(48000.0);
    tone->prepare(48000.0);
    randCalls = 0;
    {
        qztest::AllocationCounter counter;
        for (int i = 0; i < 100; ++i)
        {
            reverb->reset();
            chorus->reset();
            tone->reset();
        }
        EXPECT_EQ(counter.count(), 0);
    }
    EXPECT_EQ(randCalls.load(), 0);
}

TEST(NoiseSeeds, SeedsStayLargeAndRepeatFromTheSameStart)
{
    sg::restartNoiseSeeds(17);
    std::vector<uint32_t> first;
    for (int i = 0; i < 1000; ++i)
        first.push_back(sg::drawNoiseSeed());
    sg::restartNoiseSeeds(17);
    for (int i = 0; i < 1000; ++i)
    {
        const uint32_t seed = sg::drawNoiseSeed();
        ASSERT_EQ(seed, first[(size_t) i]);
        ASSERT_GE(seed, 16386u);
    }
    EXPECT_NE(first[0], first[1]);
}
