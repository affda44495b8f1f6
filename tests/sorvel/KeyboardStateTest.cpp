// The instrument's keyboard state: the on-screen keyboard's notes reach the next block in the
// order they were played, the block's own notes mark the keys, a full queue never loses a
// note-off, a note that waited too long is not played late, and the audio side neither waits
// nor allocates, also while the editor plays at the same time.
#include "sorvel/KeyboardState.h"

#include "support/AllocationCounter.h"
#include "support/WaitCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

namespace
{
juce::String describe(const juce::MidiMessageMetadata& m)
{
    juce::String s = juce::String::toHexString(m.data, m.numBytes);
    return s + " @" + juce::String(m.samplePosition);
}

juce::StringArray drain(qzsg::KeyboardState& k, juce::MidiBuffer& midi, int n = 512)
{
    k.processNextMidiBuffer(midi, n);
    juce::StringArray out;
    for (const auto m : midi)
        out.add(describe(m));
    midi.clear();
    return out;
}

void add(juce::MidiBuffer& midi, std::initializer_list<int> bytes, int at)
{
    juce::uint8 data[3] {};
    int i = 0;
    for (int b : bytes)
        data[i++] = (juce::uint8) b;
    midi.addEvent(data, i, at);
}
} // namespace

TEST(SorvelKeyboard, PlayedNotesReachTheNextBlockInOrder)
{
    qzsg::KeyboardState k;
    k.noteOn(1, 60, 1.0f);
    EXPECT_TRUE(k.isNoteOn(1, 60)); // lit at once, before any block
    k.noteOff(1, 60, 0.0f);
    k.noteOn(3, 64, 0.5f);
    EXPECT_FALSE(k.isNoteOn(1, 60));
    EXPECT_TRUE(k.isNoteOnForChannels(0xffff, 64));
    EXPECT_FALSE(k.isNoteOnForChannels(0x0001, 64));

    juce::MidiBuffer midi;
    const auto out = drain(k, midi);
    ASSERT_EQ(out.size(), 3);
    EXPECT_TRUE(out[0].startsWith("90 3c 7f @"));
    EXPECT_TRUE(out[1].startsWith("80 3c 00 @"));
    EXPECT_TRUE(out[2].startsWith("92 40 40 @"));
    for (const auto& line : out)
        EXPECT_LE(line.fromLastOccurrenceOf("@", false, false).getIntValue(), 511) << line;
    EXPECT_TRUE(drain(k, midi).isEmpty()); // taken once

    // Out-of-range channels and notes are ignored.
    k.noteOn(0, 60, 1.0f);
    k.noteOn(17, 60, 1.0f);
    k.noteOn(1, 128, 1.0f);
    k.noteOn(1, -1, 1.0f);
    EXPECT_TRUE(drain(k, midi).isEmpty());
}

TEST(SorvelKeyboard, TheBlocksNotesMarkTheKeys)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> bytes;
        int channel, note;
        bool down;
    };
    const Case cases[] {
        { "a note-on", { 0x90, 60, 100 }, 1, 60, true },
        { "a note-on on channel 10", { 0x99, 36, 1 }, 10, 36, true },
        { "a note-off", { 0x80, 60, 0 }, 1, 60, false },
        { "a note-on of velocity 0", { 0x99, 36, 0 }, 10, 36, false },
        { "a message cut short", { 0x90, 61 }, 1, 61, false },
    };
    qzsg::KeyboardState k;
    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        add(midi, c.bytes, 7);
        k.processNextMidiBuffer(midi, 64);
        EXPECT_EQ(k.isNoteOn(c.channel, c.note), c.down) << c.what;
        EXPECT_EQ(midi.getNumEvents(), 1) << c.what; // nothing added
    }

    // All notes off clears its own channel only.
    juce::MidiBuffer midi;
    add(midi, { 0x90, 60, 100 }, 0);
    add(midi, { 0x91, 62, 100 }, 0);
    add(midi, { 0xb0, 123, 0 }, 1);
    k.processNextMidiBuffer(midi, 64);
    EXPECT_FALSE(k.isNoteOn(1, 60));
    EXPECT_TRUE(k.isNoteOn(2, 62));
}

// A queue that fills (no block ran for a long while) drops note-ons, never a note-off.
TEST(SorvelKeyboard, AFullQueueKeepsEveryNoteOff)
{
    qzsg::KeyboardState k;
    for (int i = 0; i < qzsg::KeyboardState::queueSize; ++i)
        k.noteOn(1 + i % 16, i % 128, 0.8f);
    k.noteOn(1, 100, 0.8f); // no room: dropped, and not shown
    EXPECT_FALSE(k.isNoteOn(1, 100));
    k.noteOff(1, 0, 0.0f);
    k.noteOff(16, 127, 0.0f);
    k.noteOff(16, 127, 0.0f); // owed twice is sent once

    juce::MidiBuffer midi;
    midi.ensureSize((size_t) qzsg::KeyboardState::maxEventsPerBlock * 9);
    const auto out = drain(k, midi);
    ASSERT_EQ(out.size(), qzsg::KeyboardState::queueSize + 2);
    EXPECT_TRUE(out.contains("80 00 00 @511"));
    EXPECT_TRUE(out.contains("8f 7f 00 @511"));
    EXPECT_FALSE(k.isNoteOn(1, 0));
    EXPECT_TRUE(drain(k, midi).isEmpty());
}

TEST(SorvelKeyboard, ANoteThatWaitedTooLongIsNotPlayedLate)
{
    qzsg::KeyboardState k;
    k.noteOn(1, 60, 1.0f);
    k.noteOff(1, 60, 0.0f);
    const auto queuedAt = juce::Time::getMillisecondCounter();
    while (juce::Time::getMillisecondCounter() - queuedAt <= qzsg::KeyboardState::staleMs + 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    k.noteOn(1, 62, 1.0f);
    juce::MidiBuffer midi;
    const auto out = drain(k, midi);
    ASSERT_EQ(out.size(), 2); // the old note-off stays: harmless, and it may end a held note
    EXPECT_TRUE(out[0].startsWith("80 3c"));
    EXPECT_TRUE(out[1].startsWith("90 3e"));
}

// The editor plays on its own thread while blocks run: no note is left sounding (note-offs
// owed for the same key at once go out as one), no note-on arrives twice, and a block waits
// for nothing and allocates nothing.
TEST(SorvelKeyboard, BlocksNeitherWaitNorAllocateWhileTheEditorPlays)
{
    qzsg::KeyboardState k;
    constexpr int notes = 5000;
    std::array<int, 128> played {};
    std::atomic<bool> done { false };
    std::thread editor([&] {
        for (int i = 0; i < notes; ++i)
        {
            const int note = 24 + i % 73;
            ++played[(size_t) note];
            k.noteOn(1, note, 0.7f);
            k.noteOff(1, note, 0.0f);
            if (i % 64 == 0)
                std::this_thread::yield();
        }
        done = true;
    });

    juce::MidiBuffer midi;
    midi.ensureSize((size_t) qzsg::KeyboardState::maxEventsPerBlock * 9);
    std::array<int, 128> ons {};
    std::array<bool, 128> sounding {};
    int64_t allocations = 0, waits = 0;
    for (bool last = false; !last;)
    {
        last = done.load();
        {
            const qztest::AllocationCounter allocated;
            const qztest::WaitCounter waited;
            k.processNextMidiBuffer(midi, 128);
            allocations += allocated.count();
            waits += waited.count();
        }
        for (const auto m : midi)
        {
            const bool on = (m.data[0] & 0xf0) == 0x90;
            ons[m.data[1]] += on ? 1 : 0;
            sounding[m.data[1]] = on;
        }
        midi.clear();
    }
    editor.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(waits, 0);
    int heard = 0;
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_FALSE(sounding[(size_t) note]) << note;
        EXPECT_LE(ons[(size_t) note], played[(size_t) note]) << note; // a note-on may find the queue full
        heard += ons[(size_t) note];
    }
    EXPECT_GT(heard, 0);
}
