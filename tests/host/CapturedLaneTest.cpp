// A lane heard through its capture obeys its mute, the other lane's solo, its switch and its level
// on the notes already sounding, as a live lane does, and smoothly.
#include "HostRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using qzhost::HostRig;

constexpr int block = 240; // 5 ms at 48 kHz
constexpr float silence = 1.0e-4f; // -80 dBFS

float peakOfBlock(const juce::AudioBuffer<float>& out)
{
    return std::max(out.getMagnitude(0, 0, out.getNumSamples()), out.getMagnitude(1, 0, out.getNumSamples()));
}

// The loudest sample of the next `seconds`.
float peakOver(HostRig& rig, double seconds)
{
    float peak = 0.0f;
    for (int b = 0; b < (int) std::ceil(seconds * rig.rate / rig.size); ++b)
        peak = std::max(peak, peakOfBlock(rig.block()));
    return peak;
}

// Largest step between neighbouring samples of the next `seconds`: a jump in level shows as one.
float largestStep(HostRig& rig, double seconds)
{
    float step = 0.0f, last = rig.out.getSample(0, rig.size - 1);
    for (int b = 0; b < (int) std::ceil(seconds * rig.rate / rig.size); ++b)
    {
        const auto& out = rig.block();
        for (int j = 0; j < rig.size; ++j)
        {
            step = std::max(step, std::abs(out.getSample(0, j) - last));
            last = out.getSample(0, j);
        }
    }
    return step;
}

using Settings = std::vector<std::pair<const char*, float>>;

// The instrument's own delay and reverb ring on after any source stops, a live lane's too, and
// its generator adds notes of its own: the tests listen to the played notes alone.
void dry(HostRig& rig)
{
    rig.set("meqOn", 0.0f);
    for (const char* id : { "dlyOn", "revOn", "genOn" })
        rig.setSorvel(id, 0.0f);
}

TEST(CapturedLane, AHeldNoteFollowsMuteSoloOnAndGain)
{
    struct Case
    {
        const char* name;
        Settings silences, undoes;
        bool comesBack; // switching a lane off ends its notes, as it does a live lane's
    };
    const Case cases[] = {
        { "Mute", { { "aMute", 1.0f } }, { { "aMute", 0.0f } }, true },
        { "Solo of the other lane", { { "bSolo", 1.0f } }, { { "bSolo", 0.0f } }, true },
        { "Gain -60 dB", { { "aGain", -60.0f } }, { { "aGain", 0.0f } }, true },
        { "On off", { { "aOn", 0.0f } }, { { "aOn", 1.0f } }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostRig rig(48000.0, block);
        dry(rig);
        rig.captureTones(0);
        rig.set("bOn", 0.0f);
        rig.run(0.05);
        juce::MidiBuffer note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        rig.block(note);
        const float held = peakOver(rig, 0.3);
        ASSERT_GT(held, 0.01f) << "the capture plays";

        for (const auto& [id, value] : c.silences)
            rig.set(id, value);
        EXPECT_LT(largestStep(rig, 0.03), 0.5f * held) << "the level glides, it does not jump";
        EXPECT_LT(peakOver(rig, 0.2), silence) << "silent within 30 ms";

        for (const auto& [id, value] : c.undoes)
            rig.set(id, value);
        const float back = peakOver(rig, 0.3);
        if (c.comesBack)
            EXPECT_GT(back, 0.5f * held) << "the held note sounds again";
        else
            EXPECT_FALSE(rig.host().sorvel->engine.keyHeld[60]) << "the lane's note was ended";
    }
}

TEST(CapturedLane, WithBothLanesCapturedEachLaneSilencesOnlyItsOwnShareOfANote)
{
    HostRig rig(48000.0, block);
    dry(rig);
    rig.captureTones(0);
    rig.captureTones(1);
    rig.run(0.05);
    juce::MidiBuffer note;
    note.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    rig.block(note);
    const float both = peakOver(rig, 0.3);
    ASSERT_GT(both, 0.01f);

    rig.set("bMute", 1.0f);
    rig.run(0.03);
    const float onlyA = peakOver(rig, 0.2);
    EXPECT_GT(onlyA, 0.01f) << "lane A's share still sounds";
    EXPECT_LT(onlyA, 0.9f * both);

    rig.set("aGain", -60.0f);
    rig.run(0.03);
    EXPECT_LT(peakOver(rig, 0.2), silence);

    rig.set("bMute", 0.0f);
    rig.run(0.03);
    const float onlyB = peakOver(rig, 0.2);
    EXPECT_GT(onlyB, 0.01f) << "lane B's share sounds again";
}
} // namespace
