#pragma once
// Holds the Sorvel instrument's MIDI back by the host latency so it lines up with the delayed live
// lanes. Events leave in the order they came, and a note-off is never lost to the size limit.
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace qzd
{
class MidiDelay
{
public:
    static constexpr int capacity = 8192;     // events waiting, as a rule
    static constexpr int releaseReserve = 1024; // extra room only releases may use
    static constexpr int inlineBytes = 16;
    static constexpr int longBytes = 1 << 16; // room for longer (system-exclusive) messages
    // The most a block that releases everything waiting puts in a MIDI buffer: every entry
    // with its position and size, the short ones' bytes and all the long bytes.
    static constexpr int maxReleaseBytes = (capacity + releaseReserve) * (6 + inlineBytes) + longBytes;

    struct Entry
    {
        int64_t due = 0;
        int size = 0;
        int longStart = -1, longAdvance = 0; // where a long message's bytes sit in the long-byte ring
        uint8_t bytes[inlineBytes] {};
    };

    // Not on the audio thread: drops what waits, reserves all room, restarts the clock.
    void prepare();

    // Audio thread, once per block of n samples: the events of `midi` join the queue, due at
    // clock + position + latency (never earlier than an event already waiting), and `midi` is
    // replaced by the events that fall due in this block. With no latency and nothing waiting the
    // buffer passes unchanged. The clock advances by n. Allocates nothing.
    void process(juce::MidiBuffer& midi, int n, int latency) noexcept;

    int64_t clock() const noexcept { return now; }
    int pendingCount() const noexcept { return (int) pending.size(); }
    const std::vector<Entry>& pendingEvents() const noexcept { return pending; }

    // A note-off, a note-on of velocity 0, sustain released, all notes off or all sound off.
    static bool isRelease(const uint8_t* data, int size) noexcept;
    static bool isNoteOn(const uint8_t* data, int size) noexcept;

private:
    void enqueue(const uint8_t* data, int size, int64_t due) noexcept;
    bool makeRoomForRelease() noexcept;
    bool storeBytes(Entry& e, const uint8_t* data, int size) noexcept;
    const uint8_t* bytesOf(const Entry& e) const noexcept;
    void forget(const Entry& e) noexcept;

    std::vector<Entry> pending; // in due order, which is also arrival order
    std::vector<uint8_t> longRing;
    int longHead = 0, longTail = 0, longUsed = 0;
    int64_t now = 0;
    int64_t lastDue = 0;
};
} // namespace qzd
