// The Sorvel instrument's MIDI delay: events arrive late by the latency, never out of order when the
// latency falls, and the size limit gives up note-ons rather than note-offs.
#include "host/MidiDelay.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// An event as it leaves the delay, its place in the block turned into an absolute time so that
// events from different blocks can be compared.
struct Out
{
    int64_t time; // absolute sample
    juce::MidiMessage msg;
};

// Runs blocks of n samples with the given latency per block, feeding `in` by absolute time.
std::vector<Out> run(qzd::MidiDelay& d, const std::multimap<int64_t, juce::MidiMessage>& in, int n,
                     const std::vector<int>& latencyPerBlock)
{
    std::vector<Out> out;
    juce::MidiBuffer buf;
    buf.ensureSize(1 << 16);
    int64_t t = 0;
    for (int latency : latencyPerBlock)
    {
        buf.clear();
        // The window is half open: an event at exactly t + n belongs to the next block. With n =
        // 128, an event at 130 enters the second block at position 2.
        for (auto it = in.lower_bound(t); it != in.end() && it->first < t + n; ++it)
            buf.addEvent(it->second, (int) (it->first - t));
        // The buffer is both input and output: afterwards it holds what is due in this block.
        // Events still waiting after the last latency in the list are not returned, so a case
        // needs enough blocks to drain the queue.
        d.process(buf, n, latency);
        for (const auto meta : buf)
            out.push_back({ t + meta.samplePosition, meta.getMessage() });
        t += n;
    }
    return out;
}

TEST(MidiDelay, AnEventArrivesLateByTheLatency)
{
    qzd::MidiDelay d;
    d.prepare();
    const auto out = run(d, { { 10, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) } }, 128, { 300, 300, 300, 300 });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].time, 310); // position 54 of the third block
    // The clock counts the samples processed: four blocks of 128.
    EXPECT_EQ(d.clock(), 512);
    EXPECT_EQ(d.pendingCount(), 0);
}

TEST(MidiDelay, WithoutLatencyOrBacklogTheBlockPassesUnchanged)
{
    qzd::MidiDelay d;
    d.prepare();
    juce::MidiBuffer buf;
    buf.addEvent(juce::MidiMessage::noteOn(2, 61, (juce::uint8) 90), 5);
    // Shares position 5 with the note-on, so the order of simultaneous events is checked too.
    buf.addEvent(juce::MidiMessage::pitchWheel(2, 9000), 5);
    buf.addEvent(juce::MidiMessage::noteOff(2, 61), 40);
    // process() works in place, so the input has to be copied first.
    const juce::MidiBuffer before(buf);
    d.process(buf, 64, 0);
    // Stops the test on a mismatch, since the loop below advances both buffers together and must
    // not run past the end of one.
    ASSERT_EQ(buf.getNumEvents(), before.getNumEvents());
    auto a = buf.begin();
    for (const auto meta : before)
    {
        EXPECT_EQ((*a).samplePosition, meta.samplePosition);
        EXPECT_EQ((*a).getMessage().getDescription(), meta.getMessage().getDescription());
        ++a;
    }
    EXPECT_EQ(d.clock(), 64);
}

TEST(MidiDelay, FallingLatencyNeverPutsANoteOffBeforeItsNoteOn)
{
    // The note-on waits 300 samples; its note-off comes one block later when the latency has dropped.
    struct Case
    {
        const char* name;
        std::vector<int> latency;
    };
    // By latency alone the note-off at 130 would be due at 130 in the first case and at 194 in the
    // second, both before the note-on due at 300. In the third the note-on is due at 64, while the
    // note-off and controller enter under a latency of 400, due at 530 and 540, and are still
    // waiting when it falls to zero.
    const Case cases[] = { { "drop to zero", { 300, 0, 0, 0, 0, 0 } },
                           { "drop to 64", { 300, 64, 64, 64, 64, 64 } },
                           { "rise then fall", { 64, 400, 0, 0, 0, 0, 0 } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        qzd::MidiDelay d;
        d.prepare();
        const auto out = run(d,
                             { { 0, juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100) },
                               { 130, juce::MidiMessage::noteOff(1, 60) },
                               { 140, juce::MidiMessage::controllerEvent(1, 7, 3) } },
                             128, c.latency);
        ASSERT_EQ(out.size(), 3u);
        EXPECT_TRUE(out[0].msg.isNoteOn());
        EXPECT_TRUE(out[1].msg.isNoteOff());
        EXPECT_TRUE(out[2].msg.isController());
        // Equal times are allowed: an event held back for an earlier one may leave on the same
        // sample, as long as the order stays.
        EXPECT_LE(out[0].time, out[1].time);
        EXPECT_LE(out[1].time, out[2].time);
    }
}

TEST(MidiDelay, TheSizeLimitKeepsEveryNoteOff)
{
    struct Case
    {
        const char* name;
        // Decides whether the full queue holds note-ons that can be given up for a release.
        bool fillWithNotes; // else with controllers
    };
    for (const Case c : { Case { "full of note-ons", true }, Case { "full of controllers", false } })
    {
        SCOPED_TRACE(c.name);
        qzd::MidiDelay d;
        d.prepare();
        juce::MidiBuffer buf;
        buf.ensureSize(1 << 18);
        // A latency of many blocks, and more events than the limit.
        for (int i = 0; i < qzd::MidiDelay::capacity + 10; ++i)
            buf.addEvent(c.fillWithNotes ? juce::MidiMessage::noteOn(1 + i % 16, i % 128, (juce::uint8) 100)
                                         : juce::MidiMessage::controllerEvent(1, 1, i % 128),
                         0);
        // With 100000 samples of latency nothing comes due in the two blocks of 64, so the pending
        // count changes only through the limit.
        d.process(buf, 64, 100000);
        EXPECT_EQ(d.pendingCount(), qzd::MidiDelay::capacity); // the extra ten are dropped

        buf.clear();
        buf.addEvent(juce::MidiMessage::noteOff(1, 0), 1);
        // Pedal up (controller 64 at 0) counts as a release like the note-off and all-notes-off
        // around it, because losing it could leave notes sounding. That makes the three expected
        // below.
        buf.addEvent(juce::MidiMessage::controllerEvent(1, 64, 0), 2);
        buf.addEvent(juce::MidiMessage::allNotesOff(1), 3);
        buf.addEvent(juce::MidiMessage::controllerEvent(1, 10, 5), 4); // an ordinary event is still dropped
        d.process(buf, 64, 100000);
        const auto& q = d.pendingEvents();
        int releases = 0, noteOns = 0;
        for (const auto& e : q)
        {
            releases += qzd::MidiDelay::isRelease(e.bytes, e.size) ? 1 : 0;
            noteOns += qzd::MidiDelay::isNoteOn(e.bytes, e.size) ? 1 : 0;
        }
        EXPECT_EQ(releases, 3);
        // With note-ons to give up, three go for three releases and the count stays at capacity.
        // With only controllers queued nothing is given up, and the releases go over the limit by
        // three.
        if (c.fillWithNotes)
        {
            EXPECT_EQ(d.pendingCount(), qzd::MidiDelay::capacity);
            EXPECT_EQ(noteOns, qzd::MidiDelay::capacity - 3);
            // The oldest note-ons made the room: channel 1 key 0 (the first) is gone.
            EXPECT_NE(q.front().bytes[1], 0);
        }
        else
            EXPECT_EQ(d.pendingCount(), qzd::MidiDelay::capacity + 3);
    }
}

TEST(MidiDelay, LongMessagesPassThroughIntactAndNothingAllocates)
{
    qzd::MidiDelay d;
    d.prepare();
    // Values stay at 0 to 99 because data bytes inside a system-exclusive message must be below
    // 128.
    std::vector<uint8_t> sysex(200);
    for (size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = (uint8_t) (i % 100);
    const auto longMsg = juce::MidiMessage::createSysExMessage(sysex.data(), (int) sysex.size());

    juce::MidiBuffer buf, expectedLong;
    buf.ensureSize(1 << 16);
    int delivered = 0;
    // Counting starts once the delay is prepared and the buffers have their room, so only the
    // block loop is measured.
    qztest::AllocationCounter counter;
    for (int b = 0; b < 2000; ++b)
    {
        buf.clear();
        buf.addEvent(longMsg, 3);
        buf.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 4);
        // A message entering at position 3 is due 1003 samples after its block starts, seven
        // blocks later at position 107. The last seven blocks' messages are therefore still
        // waiting at the end, leaving 1993 of 2000 delivered.
        d.process(buf, 128, 1000);
        // Length alone tells the long message from the three-byte note-on.
        for (const auto meta : buf)
            if (meta.numBytes == longMsg.getRawDataSize())
            {
                EXPECT_EQ(0, std::memcmp(meta.data, longMsg.getRawData(), (size_t) meta.numBytes));
                ++delivered;
            }
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(delivered, 1900); // the ring of long bytes wraps many times
}
} // namespace
