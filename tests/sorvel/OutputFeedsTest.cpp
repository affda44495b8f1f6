// What the instrument leaves for its editor to draw: the output meter and ring.
#include "sorvel/SorvelProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>

// The editor looks about every 33 ms, which at small blocks is many blocks: a click in one of
// them still shows, though the last block alone is quiet.
TEST(SorvelOutputFeeds, TheMeterKeepsTheLoudestBlockSinceTheEditorLooked)
{
    QZSorvelProcessor p;
    p.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> live(2, 64), buffer(2, 64);
    p.liveInput = &live;
    juce::MidiBuffer none;
    float loudest[2] {};
    for (int block = 0; block < 24; ++block)
    {
        live.clear();
        if (block == 3)
        {
            live.setSample(0, 10, 0.6f);
            live.setSample(1, 20, -0.3f);
        }
        buffer.clear();
        p.processBlock(buffer, none);
        for (int ch = 0; ch < 2; ++ch)
            loudest[ch] = std::max(loudest[ch], p.outPeak[ch].load());
    }
    p.liveInput = nullptr;
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GT(loudest[ch], 0.1f) << ch; // the click reached the output
        EXPECT_LT(p.outPeak[ch].load(), loudest[ch] * 0.5f) << ch;
        EXPECT_EQ(p.outMeter[ch].take(), loudest[ch]) << ch;
        EXPECT_EQ(p.outMeter[ch].take(), 0.0f) << ch;
    }
    EXPECT_EQ(p.outRing.write.load(), 24 * 64);
}
