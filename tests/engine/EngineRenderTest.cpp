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

TEST(EngineRender, AddsIntoTheBuffersWhateverTheBlockSize)
{
    auto map = mapOf({ sineSample(440.0, 48000), sineSample(660.0, 48000, 67) });
    auto playChord = [&](sg::Engine& e) {
        e.params.grain = 0.4f;  // the cloud draws from the voices' generators
        e.params.l1Pitch = 0.3f; // and the LFOs move every sample
        e.params.l2Pan = 0.5f;
        e.params.fOn = true;
        e.play(60, 0.9f, true, 60);
        e.play(64, 0.7f, true, 64);
        e.echoes.push_back({ 0.1, sg::VoiceStart {} });
    };
    auto a = plainEngine(map.get());
    auto b = plainEngine(map.get());
    playChord(*a);
    playChord(*b);
    const Stereo whole = renderFrames(*a, 9600, 9600);
    const Stereo pieces = renderFrames(*b, 9600, 1);
    EXPECT_EQ(whole.left, pieces.left);
    EXPECT_EQ(whole.right, pieces.right);
    EXPECT_GT(rms(whole.left, 0, 9600), 0.05);

    // a second render over the same buffer adds its output to what is there
    auto c = plainEngine(map.get());
    playChord(*c);
    Stereo twice(9600);
    twice.left = whole.left;
    twice.right = whole.right;
    c->render(twice.left.data(), twice.right.data(), 9600);
    for (size_t i = 0; i < 9600; ++i)
        ASSERT_FLOAT_EQ(twice.left[i], 2.0f * whole.left[i]);
}
