// One thread renders the slot as the host's audio path does (trying the lock, never waiting)
// while the message thread loads, swaps, prepares and unloads. Run it under the sanitizers:
// a swap that let the audio thread reach a deleted instance shows up there.
#include "HostingSupport.h"
#include "support/MessageLoop.h"
#include "hosting/InstrumentSlot.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Plays the part of the host's audio callback. The MIDI buffer and counters belong to the audio
// thread while it runs, so the counters need no atomics but may be read only after join().
struct AudioPath
{
    explicit AudioPath(qzd::InstrumentSlot& s) : slot(s) { midi.ensureSize(1024); }

    void renderOneBlock()
    {
        // Held until the function returns, so a swap made under the same lock cannot replace the
        // instance while processBlock() runs on it.
        const juce::ScopedTryLock tryLock(slot.lock);
        if (!tryLock.isLocked() || slot.busy.load() || slot.instance == nullptr)
        {
            ++skipped;
            return;
        }
        auto& p = *slot.instance;
        // Processing is in place, so the view needs room for the larger of inputs and outputs. If
        // the scratch buffer has too few channels for the instrument, the block is skipped.
        const int channels = juce::jmax(2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        const int frames = slot.scratch.getNumSamples();
        if (channels > slot.scratch.getNumChannels() || frames == 0)
        {
            ++skipped;
            return;
        }
        juce::AudioBuffer<float> view(slot.scratch.getArrayOfWritePointers(), channels, frames);
        view.clear();
        // Every eighth rendered block starts a note: block 0 gives 60, block 8 gives 68, block 16
        // gives 60 again.
        if ((rendered & 7) == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60 + (rendered & 15), (juce::uint8) 100), 0);
        p.processBlock(view, midi);
        midi.clear();
        ++rendered;
    }

    qzd::InstrumentSlot& slot;
    juce::MidiBuffer midi;
    int rendered = 0, skipped = 0;
};
} // namespace

TEST(SlotConcurrency, AudioPathNeverWaitsWhileInstrumentsComeAndGo)
{
    const auto synth = qzhosting::describe(qzhosting::synthBundle());
    const auto mono = qzhosting::describe(qzhosting::monoBundle());
    qzd::InstrumentSlot slot;
    slot.prepare(48000.0, 128);

    AudioPath audio(slot);
    std::atomic<bool> stop { false };
    std::thread audioThread([&]
    {
        while (!stop.load())
            audio.renderOneBlock();
    });

    auto loadAndWait = [&](const juce::PluginDescription& d)
    {
        bool arrived = false;
        slot.load(d, {}, [&](bool, const juce::String&) { arrived = true; });
        return qztest::pumpUntil([&] { return arrived; }, 10000);
    };

    for (int round = 0; round < 12; ++round)
    {
        ASSERT_TRUE(loadAndWait(round % 2 == 0 ? synth : mono));
        qztest::pumpFor(5);
        // Rounds 0 to 3 prepare 64, 96, 128 and 160 frames, and every third round uses the other
        // rate, while the audio thread keeps trying to render.
        slot.prepare(round % 3 == 0 ? 44100.0 : 48000.0, 64 + 32 * (round % 4));
        ASSERT_TRUE(loadAndWait(round % 2 == 0 ? mono : synth)); // swap one for the other
        // The test does not hold the lock here, so busy alone has to keep the audio thread from
        // rendering.
        slot.busy = true;
        qztest::pumpFor(2);
        slot.busy = false;
        slot.unload();
    }
    ASSERT_TRUE(loadAndWait(synth));
    qztest::pumpFor(20);

    stop = true;
    audioThread.join();
    EXPECT_GT(audio.rendered, 0);
    EXPECT_GT(audio.skipped, 0);
    EXPECT_NE(slot.instance, nullptr);
}
