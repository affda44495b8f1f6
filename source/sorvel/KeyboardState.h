#pragma once
// The instrument's keyboard state: which keys are down on each channel (the editor's keyboard
// and key marks show them) and the notes the on-screen keyboard plays, handed to the block
// processing without a lock. Key flags are atomics; the editor's notes wait in a queue of fixed
// size with one writer (the message thread) and one reader (the audio thread), so the audio
// thread neither waits for the editor nor builds a message object of its own.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace qzsg
{
class KeyboardState
{
public:
    static constexpr int queueSize = 256;
    // A note-on that waited longer than this (no block ran meanwhile) is not played.
    static constexpr uint32_t staleMs = 500;
    // The most events one block can take from here: the queue, then the note-offs owed.
    static constexpr int maxEventsPerBlock = queueSize + 16 * 128;

    // Message thread (one writer): the key is marked at once and the note queued for the next
    // block. Channels 1..16, notes 0..127; anything else is ignored. A note-on that finds the
    // queue full is dropped; a note-off never is (it is owed and sent with the next block).
    void noteOn(int midiChannel, int note, float velocity) noexcept;
    void noteOff(int midiChannel, int note, float velocity) noexcept;

    // Any thread.
    bool isNoteOn(int midiChannel, int note) const noexcept;
    bool isNoteOnForChannels(int channelMask, int note) const noexcept;

    // Audio thread (one reader): the notes of `midi` mark and clear keys (an all-notes-off
    // clears its channel), then the queued notes join `midi`, their times spread over
    // 0 .. numSamples - 1 in the order they were played. Allocates nothing when `midi` has room
    // for maxEventsPerBlock three-byte events.
    void processNextMidiBuffer(juce::MidiBuffer& midi, int numSamples) noexcept;

private:
    struct Queued
    {
        uint8_t bytes[3] {};
        uint32_t ms = 0;
    };

    static bool valid(int midiChannel, int note) noexcept;
    bool push(uint8_t status, int note, float velocity) noexcept;
    void mark(int midiChannel, int note, bool down) noexcept;
    void follow(const juce::MidiMessageMetadata& m) noexcept;
    void inject(juce::MidiBuffer& midi, int numSamples) noexcept;
    void releaseOwed(juce::MidiBuffer& midi, uint32_t takenUpTo, int at) noexcept;

    std::array<std::atomic<uint16_t>, 128> down {};        // bit c: channel c + 1 holds the key
    std::array<std::atomic<uint16_t>, 128> owedReleases {}; // note-offs that found the queue full
    std::atomic<bool> anyOwed { false };
    std::array<Queued, queueSize> queue {};
    std::atomic<uint32_t> written { 0 }, taken { 0 };
};
} // namespace qzsg
