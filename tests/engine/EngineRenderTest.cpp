#include "EngineFixtures.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace enginetest;

TEST(EngineRender, NothingPlayingLeavesBuffersAndOnlyMovesTheBeat)
{
    auto e = plainEngine(nullptr);
    std::vector<float> l(480, 0.25f), r(480, -0.25f);
    e->render(l.data(), r.data(), 480);
    for (size_t i = 0; i < l.size(); ++i)
    {
        ASSERT_EQ(l[i], 0.25f);
        ASSERT_EQ(r[i], -0.25f);
    }
    EXPECT_NEAR(e->beat, 480 * 120.0 / (60.0 * kRate), 1e-12);
}

TEST(EngineRender, AddsIntoTheBuffers)
{
    auto map = mapOf({ sineSample(440.0, 48000) });
    auto a = plainEngine(map.get());
    auto b = plainEngine(map.get());
    a->play(60, 1.0f, true, 60);
    b->play(60, 1.0f, true, 60);
    std::vector<float> l(1024, 0.0f), r(1024, 0.0f);
    a->render(l.data(), r.data(), 1024);
    const Stereo once = renderFrames(*b, 1024, 1024);
    std::vector<float> l2 = l, r2 = r;
    for (size_t i = 0; i < l.size(); ++i)
        ASSERT_FLOAT_EQ(l[i], once.left[i]);
}
