#include "sorvel/KeyboardState.h"

#include <algorithm>
#include <cmath>

namespace qzsg
{
namespace
{
uint8_t velocityByte(float v) noexcept
{
    return (uint8_t) juce::jlimit(0, 127, juce::roundToInt((std::isfinite(v) ? v : 0.0f) * 127.0f));
}

uint16_t channelBit(int midiChannel) noexcept
{
    return (uint16_t) (1u << (midiChannel - 1));
}
} // namespace

bool KeyboardState::valid(int midiChannel, int note) noexcept
{
    return midiChannel >= 1 && midiChannel <= 16 && note >= 0 && note < 128;
}

void KeyboardState::mark(int midiChannel, int note, bool isDown) noexcept
{
    auto& flags = down[(size_t) note];
    if (isDown)
        flags.fetch_or(channelBit(midiChannel), std::memory_order_relaxed);
    else
        flags.fetch_and((uint16_t) ~channelBit(midiChannel), std::memory_order_relaxed);
}

bool KeyboardState::push(uint8_t status, int note, float velocity) noexcept
{
    const uint32_t w = written.load(std::memory_order_relaxed);
    if (w - taken.load(std::memory_order_acquire) >= (uint32_t) queueSize)
        return false;
    auto& q = queue[w % queueSize];
    q.bytes[0] = status;
    q.bytes[1] = (uint8_t) note;
    q.bytes[2] = velocityByte(velocity);
    q.ms = juce::Time::getMillisecondCounter();
    written.store(w + 1, std::memory_order_release);
    return true;
}

void KeyboardState::noteOn(int midiChannel, int note, float velocity) noexcept
{
    if (!valid(midiChannel, note))
        return;
    if (push((uint8_t) (0x90 | (midiChannel - 1)), note, velocity))
        mark(midiChannel, note, true);
}

void KeyboardState::noteOff(int midiChannel, int note, float velocity) noexcept
{
    // Sent even when the key shows up already (an all-notes-off cleared it): a note-off too
    // many is harmless, one too few leaves a note sounding.
    if (!valid(midiChannel, note))
        return;
    mark(midiChannel, note, false);
    if (!push((uint8_t) (0x80 | (midiChannel - 1)), note, velocity))
    {
        // Released, so that whoever takes this bit also sees the note-on queued before it.
        owedReleases[(size_t) note].fetch_or(channelBit(midiChannel), std::memory_order_release);
        anyOwed.store(true, std::memory_order_release);
    }
}

bool KeyboardState::isNoteOn(int midiChannel, int note) const noexcept
{
    return valid(midiChannel, note) && (down[(size_t) note].load(std::memory_order_relaxed) & channelBit(midiChannel)) != 0;
}

bool KeyboardState::isNoteOnForChannels(int channelMask, int note) const noexcept
{
    return note >= 0 && note < 128 && (down[(size_t) note].load(std::memory_order_relaxed) & channelMask) != 0;
}

void KeyboardState::follow(const juce::MidiMessageMetadata& m) noexcept
{
    if (m.numBytes < 3)
        return;
    const int kind = m.data[0] & 0xf0, channel = (m.data[0] & 0x0f) + 1;
    const int d1 = m.data[1] & 0x7f, d2 = m.data[2] & 0x7f;
    if (kind == 0x90 || kind == 0x80)
        mark(channel, d1, kind == 0x90 && d2 > 0);
    else if (kind == 0xb0 && d1 == 123)
        for (int note = 0; note < 128; ++note)
            mark(channel, note, false);
}

void KeyboardState::inject(juce::MidiBuffer& midi, int numSamples) noexcept
{
    const uint32_t end = written.load(std::memory_order_acquire);
    uint32_t from = taken.load(std::memory_order_relaxed);
    const int last = std::max(0, numSamples - 1);
    if (from != end)
    {
        // Times in milliseconds, spread over the block as the notes were spread in time.
        const uint32_t first = queue[from % queueSize].ms;
        const uint32_t span = queue[(end - 1) % queueSize].ms - first + 1;
        const uint32_t now = juce::Time::getMillisecondCounter();
        for (; from != end; ++from)
        {
            const auto& q = queue[from % queueSize];
            if ((q.bytes[0] & 0xf0) == 0x90 && now - q.ms > staleMs)
                continue;
            const double share = (double) (q.ms - first) / (double) span;
            const int at = juce::jlimit(0, last, juce::roundToInt(share * numSamples));
            midi.addEvent(q.bytes, 3, at);
        }
        taken.store(end, std::memory_order_release);
    }

    releaseOwed(midi, end, last);
}

// A note-off that found the queue full goes out at the end of a block, but never ahead of its
// own note-on: that was queued before the note-off was owed, and may have arrived after this
// block took its share of the queue. Then the releases wait for the next block.
void KeyboardState::releaseOwed(juce::MidiBuffer& midi, uint32_t takenUpTo, int at) noexcept
{
    if (!anyOwed.exchange(false, std::memory_order_acq_rel))
        return;
    std::array<uint16_t, 128> owed {};
    for (int note = 0; note < 128; ++note)
        owed[(size_t) note] = owedReleases[(size_t) note].exchange(0, std::memory_order_acq_rel);
    if (written.load(std::memory_order_acquire) != takenUpTo)
    {
        for (int note = 0; note < 128; ++note)
            if (owed[(size_t) note] != 0)
                owedReleases[(size_t) note].fetch_or(owed[(size_t) note], std::memory_order_relaxed);
        anyOwed.store(true, std::memory_order_release);
        return;
    }
    for (int note = 0; note < 128; ++note)
        for (int c = 0; c < 16; ++c)
            if ((owed[(size_t) note] & (1u << c)) != 0)
            {
                const uint8_t bytes[3] = { (uint8_t) (0x80 | c), (uint8_t) note, 0 };
                midi.addEvent(bytes, 3, at);
            }
}

void KeyboardState::processNextMidiBuffer(juce::MidiBuffer& midi, int numSamples) noexcept
{
    for (const auto m : midi)
        follow(m);
    inject(midi, numSamples);
}
} // namespace qzsg
