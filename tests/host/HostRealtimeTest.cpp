// The host's block on the audio thread allocates nothing: both fixture lanes live, the Sorvel
// instrument playing, all three equalisers on with dynamic bands, MIDI every block, a delayed
// Sorvel feed, a lane whose slot is locked elsewhere, and the host's MIDI left empty.
#include "HostRig.h"

#include "host/HostParameters.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using qzhost::HostRig;

void equalisersOn(HostRig& rig)
{
    for (int eq = 0; eq < 3; ++eq)
    {
        rig.set(eq == 0 ? "aeqOn" : eq == 1 ? "beqOn" : "meqOn", 1.0f);
        for (int b = 0; b < 8; ++b)
        {
            rig.set(qzd::bandId(eq, b, "On"), 1.0f);
            rig.set(qzd::bandId(eq, b, "Gain"), b % 2 == 0 ? 4.0f : -3.0f);
            rig.set(qzd::bandId(eq, b, "Dyn"), b < 2 ? 1.0f : 0.0f);
        }
    }
}

// Notes every block, some ending, on a few channels; pitch bend and a controller too.
void fill(juce::MidiBuffer& midi, int block)
{
    midi.clear();
    const int key = 48 + (block * 7) % 36;
    midi.addEvent(juce::MidiMessage::noteOn(1, key, (juce::uint8) 90), (block * 13) % 500);
    midi.addEvent(juce::MidiMessage::noteOff(1, 48 + ((block - 3) * 7 + 36) % 36), 5);
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 8192 + block % 100), 100);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, block % 128), 200);
}

int64_t allocationsOver(HostRig& rig, int blocks, int firstBlock, bool& midiLeftEmpty)
{
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    qztest::AllocationCounter counter;
    for (int b = 0; b < blocks; ++b)
    {
        fill(midi, firstBlock + b);
        rig.block(midi);
        midiLeftEmpty = midiLeftEmpty && midi.isEmpty();
    }
    return counter.count();
}

TEST(HostRealtime, TheBlockAllocatesNothing)
{
    HostRig rig(48000.0, 512);
    ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
    ASSERT_TRUE(rig.load(1, qzhost::synthBundle()));
    rig.set("aLive", 1.0f);
    rig.set("bLive", 1.0f);
    rig.setFixture(0, "Latency", 128.0f / 8192.0f);
    equalisersOn(rig);
    rig.setSorvel("grain", 0.6f);
    rig.setSorvel("gPitch", 12.0f);
    auto& h = rig.host();
    rig.block();
    rig.prepare(44100.0, 512);
    rig.prepare(48000.0, 512);
    h.alignLatency();
    ASSERT_EQ(h.midiDelaySamples.load(), 128);

    bool empty = true;
    allocationsOver(rig, 200, 0, empty); // the instances and the engines settle
    EXPECT_EQ(allocationsOver(rig, 300, 200, empty), 0) << "both lanes live";

    // Lane B plays its capture: the Sorvel instrument sounds many voices, fed through the delay.
    rig.captureTones(1);
    rig.set("bLive", 0.0f);
    juce::MidiBuffer chord;
    for (int k = 0; k < 48; ++k)
        chord.addEvent(juce::MidiMessage::noteOn(3, 36 + k, (juce::uint8) 100), k);
    rig.block(chord);
    rig.run(0.2);
    ASSERT_GT(h.sorvel->activeVoices.load(), 40);
    allocationsOver(rig, 50, 500, empty);
    EXPECT_EQ(allocationsOver(rig, 300, 550, empty), 0) << "lane A live, the Sorvel instrument playing lane B";

    // Lane A's slot held elsewhere: its MIDI is carried, not allocated for. The block that hands
    // the carried burst over is counted the second time: JUCE's VST3 event list (and the
    // instrument's own buffer) grow once to the largest burst they have been given.
    for (int round = 0; round < 2; ++round)
    {
        std::atomic<bool> held { false }, letGo { false };
        std::thread holder([&] {
            const juce::ScopedLock sl(h.slots[0].lock);
            held = true;
            while (!letGo)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
        while (!held)
            std::this_thread::yield();
        EXPECT_EQ(allocationsOver(rig, 100, 850 + 200 * round, empty), 0) << "lane A locked";
        letGo = true;
        holder.join();
        const auto delivered = allocationsOver(rig, 20, 950 + 200 * round, empty);
        if (round == 1)
        {
            EXPECT_EQ(delivered, 0) << "the carried MIDI delivered";
        }
    }
    EXPECT_TRUE(empty);
}
} // namespace
