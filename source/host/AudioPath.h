#pragma once
// The steps of the host's block processing, as functions over the processor's members, and the
// little state a block hands to the next that the processor's own member list does not hold.
#include "eq/Band.h"
#include "sorvel/HostClock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

class QZDornaProcessor;

namespace qzd
{
// What one block carries to the next, reserved at construction so the audio thread never grows it.
struct AudioPathState
{
    static constexpr int carryEvents = 2048;
    static constexpr int carryBytes = 16; // longer messages are not carried
    static constexpr int chunkBytes = 1 << 16;
    // What a MIDI buffer spends on one event besides its bytes (its position and its size).
    static constexpr int eventOverhead = 6;
    // The MIDI of one incoming block that the buffers are reserved for; more may grow one once.
    static constexpr int inputBytes = 1 << 15;
    // A lane's release: a note-off for every key of every channel, then sustain off and all
    // notes off on each channel, 16 x 130 three-byte events.
    static constexpr int releaseBytes = 16 * 130 * (eventOverhead + 3);
    // A lane's routed MIDI (routing may put a note-off before each note-on), or its release.
    static constexpr int laneBytes = releaseBytes + 2 * inputBytes;
    // The carry and the instrument's MIDI (the carry, then the lane's own): they trade storage
    // when the carry is thinned out, so both have room for the larger.
    static constexpr int renderBytes = carryEvents * (eventOverhead + carryBytes) + laneBytes;

    AudioPathState();

    // Routed MIDI of a lane whose instrument could not be reached, delivered first next time.
    juce::MidiBuffer carry[2];
    int carryCount[2] {};
    // The carried MIDI followed by the block's own, as handed to the instrument.
    juce::MidiBuffer renderMidi;
    // One piece of a block longer than the prepared size.
    juce::MidiBuffer chunkMidi;
    // Each equaliser's last record without a non-finite value.
    qeq::Settings lastFiniteEq[3];
    // The host's play head as the lanes' instruments see it: the same sane clock as the
    // instrument's. An instance reads it only inside its block processing (the framework's VST3
    // wrapper), never while it is destroyed, so the slots may outlive it.
    qzsg::SanePlayHead lanePlayHead;
    // Blocks in which a lane's instrument gave invalid output (a sample not finite or beyond
    // +36 dBFS), each silenced whole; and the ramp that brings the lane back in afterwards.
    std::atomic<int> invalidBlocks[2] { { 0 }, { 0 } };
    float saneRamp[2] { 1.0f, 1.0f };
};

namespace audio
{
// The lane settings of one block, read once from the cached parameters.
struct LaneFlags
{
    bool on[2] {}, live[2] {}, audible[2] {}, phase[2] {}, feeds[2] {};
    int low[2] {}, high[2] {}, transpose[2] {};
    float gainDb[2] {}, pan[2] {};
};

LaneFlags readLaneFlags(const QZDornaProcessor& p) noexcept;

// dB to a linear gain; -59.9 dB and below, and a value that is not a number, is silence.
float gainOf(float db) noexcept;

// The value, or the fallback when the value is not a finite number.
inline float finiteOr(float value, float fallback) noexcept
{
    return std::isfinite(value) ? value : fallback;
}

// Routing of the block's MIDI to the lanes and the Sorvel instrument's feed; `midi` ends empty.
void routeMidi(QZDornaProcessor& p, juce::MidiBuffer& midi, int n, const LaneFlags& f) noexcept;

// The first block in which a lane that played live no longer does: note-offs for what it holds.
void releaseLane(QZDornaProcessor& p, int lane) noexcept;

// The lane loop for one lane; true when the lane's output in buffers[lane] is to be heard.
// The caller holds the slot's lock when `locked`.
bool runLane(QZDornaProcessor& p, int lane, bool locked, int n, const LaneFlags& f) noexcept;

// Latency alignment of a lane; a lane not rendered in a block leaves a gap in its line.
void delayLane(QZDornaProcessor& p, int lane, int n, bool rendered) noexcept;

// Level, pan, phase, equaliser, rings and meter of a lane.
void levelLane(QZDornaProcessor& p, int lane, int n, bool rendered, const LaneFlags& f) noexcept;

// The two lanes into buffers[0], balanced by the Sorvel instrument's morph when both sound.
void mixLive(QZDornaProcessor& p, int n, const bool rendered[2]) noexcept;

// The Sorvel instrument's block: source flags, lane gains, delayed MIDI, live input, render.
void renderSorvel(QZDornaProcessor& p, int n, bool anyRendered, const LaneFlags& f) noexcept;

// The master equaliser, gain and meter, then the output channels from `offset`.
void finishMaster(QZDornaProcessor& p, juce::AudioBuffer<float>& out, int offset, int n) noexcept;

// An equaliser's settings with every non-finite value replaced by the last finite one.
const qeq::Settings& finiteEqSettings(QZDornaProcessor& p, int eq) noexcept;
} // namespace audio
} // namespace qzd
