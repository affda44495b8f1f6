// The project's fixture instrument is a real VST3 bundle that JUCE's VST3 format loads and plays.
#include "support/FixtureState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace
{
// Drives the fixture bundles through JUCE's own scan and create path, without the project's
// hosting classes. One helper turns the path of a shared object into its bundle folder, the next
// scans that folder and instantiates the first description found, and the tests then inspect the
// instance. The main test follows the host order of prepare, process and release, and checks the
// rendered audio as well as the MIDI log kept in the plug-in's state.
juce::File bundleOf(const char* soPath)
{
    // Three steps up: from X.vst3/Contents/<architecture>/X.so to X.vst3.
    return juce::File(soPath).getParentDirectory().getParentDirectory().getParentDirectory();
}

std::unique_ptr<juce::AudioPluginInstance> loadFixture(const char* soPath, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundleOf(soPath).getFullPathName());
    if (found.isEmpty())
    {
        error = "no plug-in found in the bundle";
        return {};
    }
    return format.createInstanceFromDescription(*found[0], 48000.0, 512, error);
}

float rmsOf(const juce::AudioBuffer<float>& b, int channel)
{
    return b.getRMSLevel(channel, 0, b.getNumSamples());
}
} // namespace

TEST(FixturePlugin, BundleIsAFolderWithTheBundleNamedLibrary)
{
    const auto bundle = bundleOf(QZ_FIXTURE_SYNTH_SO);
    EXPECT_TRUE(bundle.isDirectory());
    EXPECT_EQ(bundle.getFileExtension(), ".vst3");
    EXPECT_EQ(juce::File(QZ_FIXTURE_SYNTH_SO).getFileNameWithoutExtension(), bundle.getFileNameWithoutExtension());
}

TEST(FixturePlugin, LoadsAndSoundsANote)
{
    juce::String error;
    auto instance = loadFixture(QZ_FIXTURE_SYNTH_SO, error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ(instance->getName(), "QZ Fixture Synth");
    EXPECT_TRUE(instance->acceptsMidi());
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 2);

    instance->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    // Placed at sample 0 so that the note fills the whole block, which the RMS check below relies
    // on; note 69 is A4, 440 Hz.
    midi.addEvent(juce::MidiMessage::noteOn(1, 69, (juce::uint8) 127), 0);
    instance->processBlock(buffer, midi);

    // A sine of amplitude level (0.5) at full velocity has an RMS of 0.5 / sqrt 2.
    EXPECT_NEAR(rmsOf(buffer, 0), 0.5f / std::sqrt(2.0f), 0.02f);
    EXPECT_NEAR(rmsOf(buffer, 1), rmsOf(buffer, 0), 1e-6f);

    // A sample of exactly zero counts as not negative, so a sine starting at zero and rising adds
    // no crossing at its start.
    int crossings = 0;
    for (int i = 1; i < 512; ++i)
        crossings += (buffer.getSample(0, i - 1) < 0.0f) != (buffer.getSample(0, i) < 0.0f);
    // 440 Hz over 512 frames at 48 kHz: about 4.7 cycles, 9 or 10 sign changes.
    EXPECT_NEAR(crossings, 9, 1);

    auto xml = qztest::fixtureState(*instance);
    ASSERT_NE(xml, nullptr);
    ASSERT_NE(xml->getChildByName("MIDILOG"), nullptr);
    EXPECT_TRUE(xml->getChildByName("MIDILOG")->getAllSubText().contains("on 69 127 @0"));
    instance->releaseResources();
}

TEST(FixturePlugin, MonoVariantHasOneOutput)
{
    juce::String error;
    auto instance = loadFixture(QZ_FIXTURE_MONO_SO, error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ(instance->getTotalNumOutputChannels(), 1);
}
