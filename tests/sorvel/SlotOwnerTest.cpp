// Which source owns a slot, the user's files or a lane's capture: decided when a list is asked
// for or a captured map arrives, and kept by the saved state.
#include "SorvelFixture.h"
#include "support/MessageLoop.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace sorveltest;

namespace
{
juce::File toneFile(const juce::String& name)
{
    auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("qz-owner-" + name);
    juce::AudioBuffer<float> tone(1, 4800);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample(0, i, 0.4f * std::sin(0.06f * (float) i));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
    writer->writeFromAudioSampleBuffer(tone, 0, tone.getNumSamples());
    return file;
}

void waitForDelivery(QZSorvelProcessor& p, int slot)
{
    ASSERT_TRUE(qztest::pumpUntil([&] { return !p.userLoaders[(size_t) slot]->isBusy(); }, 20000));
}
} // namespace

TEST(SorvelSlotOwner, FollowsTheLastRequestNotTheLastDelivery)
{
    QZSorvelProcessor p;
    const juce::Array<juce::File> files { toneFile("a.wav"), toneFile("b.wav") };
    EXPECT_FALSE(p.holdsUserFiles(0));

    p.addUserFiles(0, files);
    EXPECT_TRUE(p.holdsUserFiles(0)); // asked for: owned before anything has loaded
    waitForDelivery(p, 0);
    EXPECT_TRUE(p.holdsUserFiles(0));
    EXPECT_FALSE(p.holdsUserFiles(1));

    const auto withFiles = p.extraState().createCopy();
    p.setExternalMap(0, makeMap(2));
    EXPECT_FALSE(p.holdsUserFiles(0));

    // a restored state decides at once, whatever its reload delivers later
    p.applyExtraState(withFiles);
    EXPECT_TRUE(p.holdsUserFiles(0));
    p.setExternalMap(0, makeMap(1)); // the user's capture button
    EXPECT_FALSE(p.holdsUserFiles(0));
    waitForDelivery(p, 0); // the abandoned reload installs nothing and changes no owner
    EXPECT_FALSE(p.holdsUserFiles(0));
    EXPECT_EQ(p.slotMaps[0]->samples.size(), 1u);

    p.applyExtraState(withFiles);
    waitForDelivery(p, 0);
    EXPECT_TRUE(p.holdsUserFiles(0));
    auto emptied = withFiles.createCopy();
    for (auto user : emptied)
        if (user.hasType("USER"))
            user.removeAllChildren(nullptr);
    p.applyExtraState(emptied);
    EXPECT_FALSE(p.holdsUserFiles(0));

    // the editor removing every file gives the slot back once that list is delivered
    p.addUserFiles(1, files);
    waitForDelivery(p, 1);
    p.userLoaders[1]->load({});
    waitForDelivery(p, 1);
    EXPECT_FALSE(p.holdsUserFiles(1));
}
