// Notes that must end: MIDI routed while a lane's instrument cannot be reached is delivered in the
// next block it can be, and a falling latency never lets the Sorvel instrument's note-off overtake
// its note-on.
#include "HostRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using qzhost::HostRig;

// Holds a slot's lock from another thread, as a state restore or a capture would.
class LockHolder
{
public:
    explicit LockHolder(juce::CriticalSection& lock)
        : thread([this, &lock] {
              const juce::ScopedLock sl(lock);
              held = true;
              while (!letGo)
                  std::this_thread::sleep_for(std::chrono::microseconds(100));
          })
    {
        while (!held)
            std::this_thread::yield();
    }
    ~LockHolder()
    {
        letGo = true;
        thread.join();
    }

private:
    std::atomic<bool> held { false }, letGo { false };
    std::thread thread;
};

float lanePeak(QZDornaProcessor& h, int lane)
{
    const auto& ring = h.analysisRing[(size_t) lane];
    float p = 0.0f;
    for (float v : ring.data)
        p = std::max(p, std::abs(v));
    return p;
}

juce::MidiBuffer one(const juce::MidiMessage& m)
{
    juce::MidiBuffer b;
    b.addEvent(m, 0);
    return b;
}

TEST(StuckNotes, MidiRoutedWhileTheSlotIsLockedArrivesWithTheNextGoodBlock)
{
    struct Case
    {
        const char* name;
        bool onWhileLocked;    // else the note-on went through before the lock was taken
        bool leaveLiveLocked;  // the lane leaves live play while locked, instead of a note-off
    };
    const Case cases[] = { { "note-on and note-off while locked", true, false },
                           { "note-off while locked", false, false },
                           { "leaving live while locked", false, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HostRig rig;
        ASSERT_TRUE(rig.load(0, qzhost::synthBundle()));
        rig.set("aLive", 1.0f);
        rig.set("bOn", 0.0f);
        rig.set("aeqOn", 0.0f);
        auto& h = rig.host();
        auto noteOn = one(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100));
        auto noteOff = one(juce::MidiMessage::noteOff(1, 60));
        if (!c.onWhileLocked)
            rig.block(noteOn);
        {
            LockHolder holder(h.slots[0].lock);
            if (c.onWhileLocked)
                rig.block(noteOn);
            if (c.leaveLiveLocked)
                rig.set("aLive", 0.0f);
            for (int b = 0; b < 3; ++b)
            {
                juce::MidiBuffer m;
                if (b == 0 && !c.leaveLiveLocked)
                    m = noteOff;
                rig.block(m);
            }
        }
        rig.block();
        const auto log = rig.midiLog(0).joinIntoString(", ");
        EXPECT_TRUE(log.contains("on 60 100 @0")) << log;
        EXPECT_TRUE(log.endsWith("off 60 @0")) << log;

        rig.set("aLive", 1.0f);
        rig.run(1.0);
        EXPECT_LT(lanePeak(h, 0), 1e-4f) << "a note still sounds";
    }
}

TEST(StuckNotes, AFallingLatencyLeavesNoSorvelNoteHeld)
{
    HostRig rig;
    rig.captureTones(0);
    rig.set("bOn", 0.0f);
    auto& h = rig.host();
    rig.run(0.1);
    auto first = one(juce::MidiMessage::noteOn(1, 48, (juce::uint8) 100));
    rig.block(first);
    rig.run(0.1);
    ASSERT_GT(h.sorvel->activeVoices.load(), 0) << "the capture plays";
    auto firstOff = one(juce::MidiMessage::noteOff(1, 48));
    rig.block(firstOff);
    rig.run(6.0);
    ASSERT_EQ(h.sorvel->activeVoices.load(), 0);

    // Note-on late in a block with 300 samples of latency, its note-off early in the next with none.
    h.midiDelaySamples.store(300);
    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 400);
    rig.block(on);
    h.midiDelaySamples.store(0);
    auto off = one(juce::MidiMessage::noteOff(1, 60));
    rig.block(off);
    rig.run(6.0);
    EXPECT_EQ(h.sorvel->activeVoices.load(), 0);
}
} // namespace
