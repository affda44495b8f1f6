/*
 * Delays MIDI by a number of samples, using a queue whose entries carry due times on a running
 * sample clock. Each block, process queues the incoming events, emits from the front those that
 * fall due and then advances the clock. Short messages are kept inside their entry, longer ones in
 * a byte ring that is freed in the order the entries leave. From capacity on, only releases are
 * accepted. prepare must run first, since it allocates all the room the block processing uses.
 */
#include "host/MidiDelay.h"

#include <algorithm>
#include <cstring>

namespace qzd
{
bool MidiDelay::isRelease(const uint8_t* d, int size) noexcept
{
    if (size < 3)
        return false;
    const int kind = d[0] & 0xf0;
    if (kind == 0x80 || (kind == 0x90 && d[2] == 0))
        return true;
    // The sustain pedal counts as up below 64, so a value of 63 is a release and 64 is not.
    if (kind == 0xb0)
        return (d[1] == 64 && d[2] < 64) || d[1] == 123 || d[1] == 120;
    return false;
}

bool MidiDelay::isNoteOn(const uint8_t* d, int size) noexcept
{
    return size >= 3 && (d[0] & 0xf0) == 0x90 && d[2] != 0;
}

void MidiDelay::prepare()
{
    pending.clear();
    pending.reserve(capacity + releaseReserve);
    longRing.assign((size_t) longBytes, 0);
    longHead = longTail = longUsed = 0;
    now = 0;
    lastDue = 0;
}

bool MidiDelay::storeBytes(Entry& e, const uint8_t* data, int size) noexcept
{
    if (longRing.size() != (size_t) longBytes || size > longBytes)
        return false;
    if (longUsed == 0)
        longHead = longTail = 0;
    int start = longTail, waste = 0;
    // With bytes in use, equal positions mean a full ring, not an empty one, so they count as
    // wrapped.
    const bool wrapped = longUsed > 0 && longTail <= longHead;
    if (wrapped)
    {
        if (longTail + size > longHead)
            return false;
    }
    else if (longTail + size > longBytes)
    {
        // Does not fit before the end: start again at the front, wasting the rest.
        if (longUsed > 0 && size > longHead)
            return false;
        // Each message stays in one piece. With the tail at 65000 and the head at 2000, 1000 bytes
        // go to the front: 536 are wasted, longAdvance is 1536 and the new tail is 1000. forget
        // gives the waste back with the message.
        waste = longBytes - longTail;
        start = 0;
    }
    std::memcpy(longRing.data() + start, data, (size_t) size);
    e.longStart = start;
    e.longAdvance = waste + size;
    longUsed += e.longAdvance;
    longTail = (start + size) % longBytes;
    return true;
}

const uint8_t* MidiDelay::bytesOf(const Entry& e) const noexcept
{
    return e.longStart >= 0 ? longRing.data() + e.longStart : e.bytes;
}

void MidiDelay::forget(const Entry& e) noexcept
{
    // Long messages only ever leave from the front, so their bytes free in ring order.
    if (e.longStart < 0)
        return;
    longUsed -= e.longAdvance;
    longHead = (e.longStart + e.size) % longBytes;
}

bool MidiDelay::makeRoomForRelease() noexcept
{
    // A dropped note-on costs a note; a dropped note-off would leave one sounding for good.
    auto oldest = std::find_if(pending.begin(), pending.end(),
                               [this](const Entry& e) { return isNoteOn(bytesOf(e), e.size); });
    if (oldest == pending.end() && pending.size() < (size_t) (capacity + releaseReserve))
        return true;
    // Long messages are passed over here, because removing one from the middle would break the
    // ring's order.
    if (oldest == pending.end())
        oldest = std::find_if(pending.begin(), pending.end(),
                              [this](const Entry& e) { return e.longStart < 0 && !isRelease(e.bytes, e.size); });
    if (oldest == pending.end())
        return false;
    pending.erase(oldest);
    return true;
}

void MidiDelay::enqueue(const uint8_t* data, int size, int64_t due) noexcept
{
    if (size <= 0)
        return;
    if (pending.size() >= (size_t) capacity)
        if (!isRelease(data, size) || !makeRoomForRelease())
            return;
    Entry e;
    e.due = due;
    e.size = size;
    if (size <= inlineBytes)
        std::memcpy(e.bytes, data, (size_t) size);
    else if (!storeBytes(e, data, size))
        return;
    pending.push_back(e);
    lastDue = due;
}

void MidiDelay::process(juce::MidiBuffer& midi, int n, int latency) noexcept
{
    const int64_t delay = std::max(latency, 0);
    if (delay > 0 || !pending.empty())
    {
        // When the latency falls, new events wait behind the old: at clock 1000 without delay,
        // position 10 would be due at 1010, but is held until 1500 if the last queued event is due
        // then.
        for (const auto meta : midi)
            enqueue(meta.data, meta.numBytes, std::max(now + meta.samplePosition + delay, lastDue));
        midi.clear();

        // Due times never fall along the queue, so what is due this block is always its front.
        size_t k = 0;
        for (; k < pending.size() && pending[k].due < now + n; ++k)
        {
            const auto& e = pending[k];
            midi.addEvent(bytesOf(e), e.size, (int) std::max<int64_t>(0, e.due - now));
            forget(e);
        }
        pending.erase(pending.begin(), pending.begin() + (std::ptrdiff_t) k);
    }
    // The clock also runs while the buffer passes through untouched, so due times stay right once
    // a delay begins.
    now += std::max(n, 0);
}
} // namespace qzd
